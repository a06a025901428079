#pragma once

#include <QString>
#include <array>

// Turns a "\"-separated ability list into display lines that each begin with "· ", joined by
// CR LF. A text already in display form holds no "\" and comes back unchanged.
QString formatAbilities(const QString& abilityList);

// One race of the game system, read from one line of the "Races" section.
class Race {
public:
    const QString& name() const { return m_name; }
    // Every member alike, a member added later too.
    bool operator==(const Race& other) const = default;
    // The adjustment to score scoreIndex, in score order Strength to Charisma (0 to 5).
    qint16 adjustment(int scoreIndex) const { return m_adjustments.at(size_t(scoreIndex)); }
    // The abilities in display form.
    const QString& abilities() const { return m_abilities; }

    // Whether parseLine writes the abilities: a reader that looks at the names and the
    // adjustments alone leaves them as they were (the ability list never fails a line).
    enum class Abilities { Read, Skipped };

    // Reads "Name;+0,+0,+0,+0,+0,+0,ability\ability"; throws LoadError on a broken line, with
    // the members read before the failure already set and the later ones as they were. It may
    // take the line's memory for the abilities, leaving the line empty.
    void parseLine(QString& line, Abilities abilities = Abilities::Read);
    void parseLine(QString&& line) { parseLine(line); }

private:
    QString m_name;
    std::array<qint16, 6> m_adjustments{};
    QString m_abilities;
};
