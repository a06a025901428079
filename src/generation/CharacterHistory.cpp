#include "generation/CharacterHistory.h"

void CharacterHistory::record(const Entry& entry)
{
    m_entries.resize(m_current + 1);
    if (!m_entries.isEmpty() && m_entries.last() == entry)
        return;
    if (m_entries.size() == capacity)
        m_entries.removeFirst();
    m_entries.append(entry);
    m_current = m_entries.size() - 1;
}

std::optional<CharacterHistory::Entry> CharacterHistory::stepBack()
{
    if (!canStepBack())
        return std::nullopt;
    return m_entries.at(--m_current);
}

std::optional<CharacterHistory::Entry> CharacterHistory::stepForward()
{
    if (!canStepForward())
        return std::nullopt;
    return m_entries.at(++m_current);
}

void CharacterHistory::clear()
{
    m_entries.clear();
    m_current = -1;
}
