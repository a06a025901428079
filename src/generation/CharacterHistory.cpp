/*
 * Moves an index through one list of characters, which recording first cuts after that index.
 */
#include "generation/CharacterHistory.h"

void CharacterHistory::record(const Character& character)
{
    // Index 2 of five entries keeps three.
    m_entries.resize(m_current + 1);
    if (!m_entries.isEmpty() && isSameCharacter(m_entries.last(), character))
        return;
    if (m_entries.size() == capacity)
        m_entries.removeFirst();
    m_entries.append(character);
    // Counted anew because removeFirst() shifts the entries: when full, it stays 99.
    m_current = m_entries.size() - 1;
}

std::optional<Character> CharacterHistory::stepBack()
{
    if (!canStepBack())
        return std::nullopt;
    return m_entries.at(--m_current);
}

std::optional<Character> CharacterHistory::stepForward()
{
    if (!canStepForward())
        return std::nullopt;
    return m_entries.at(++m_current);
}

void CharacterHistory::clear()
{
    m_entries.clear();
    // The next record() then resizes to 0.
    m_current = -1;
}
