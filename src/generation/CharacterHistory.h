#pragma once

#include "generation/AbilityScores.h"

#include <QList>
#include <QString>
#include <optional>

// The characters shown since the last load, stepped through as a browser's history: recording
// a character after stepping back drops the ones after the current one, and only the last
// hundred are kept.
class CharacterHistory {
public:
    // What brings a character back through the list selections: nothing is rolled again.
    struct Entry {
        QString scoreText;
        AbilityScores baseScores;
        int race = -1; // the selected entries of cmbRace and cmbClass, -1 for none
        int characterClass = -1;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    static constexpr qsizetype capacity = 100;

    // Makes entry the current one, after the current one. An entry equal to the current one
    // is not recorded twice.
    void record(const Entry& entry);
    // The entry before or after the current one, which becomes current; none at either end.
    std::optional<Entry> stepBack();
    std::optional<Entry> stepForward();
    void clear();

    bool isEmpty() const { return m_entries.isEmpty(); }
    bool canStepBack() const { return m_current > 0; }
    bool canStepForward() const { return m_current + 1 < m_entries.size(); }
    // The entries kept, oldest first, and the index of the current one (-1 when empty).
    const QList<Entry>& entries() const { return m_entries; }
    qsizetype current() const { return m_current; }

private:
    QList<Entry> m_entries;
    qsizetype m_current = -1;
};
