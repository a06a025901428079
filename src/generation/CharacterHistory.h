#pragma once

#include "generation/Character.h"

#include <QList>
#include <optional>

// The characters shown since the last load, stepped through as a browser's history: recording
// a character after stepping back drops the ones after the current one, and only the last
// hundred are kept. Stepping gives a character back as it was recorded: nothing is rolled.
class CharacterHistory {
public:
    static constexpr qsizetype capacity = 100;

    // Makes the character the current one, after the current one. The same character as the
    // current one (isSameCharacter) is not recorded twice.
    void record(const Character& character);
    // The character before or after the current one, which becomes current; none at either end.
    std::optional<Character> stepBack();
    std::optional<Character> stepForward();
    void clear();

    bool isEmpty() const { return m_entries.isEmpty(); }
    bool canStepBack() const { return m_current > 0; }
    bool canStepForward() const { return m_current + 1 < m_entries.size(); }
    // The characters kept, oldest first, and the index of the current one (-1 when empty).
    const QList<Character>& entries() const { return m_entries; }
    qsizetype current() const { return m_current; }

private:
    QList<Character> m_entries;
    qsizetype m_current = -1;
};
