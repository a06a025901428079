#pragma once

#include "data/CharacterClass.h"
#include "data/Race.h"
#include "data/SaveTable.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Counts, scores, adjustments and positions within a line are 16-bit signed integers
// (qint16) throughout the program: the format's limits are those of 16 bits, so a count of
// 32768 is an overflow and an index outside a table an error, never a wrap-around.

// One skill of the game system: its name and the ability it is keyed to ("Climb", "Str").
struct Skill {
    QString name;
    QString keyAbility;

    bool operator==(const Skill& other) const = default;
};

// The names of one race, from a line of the Names section: a name is a given name and, where
// the race has family names, a family name. The race is a race's name as the race list shows
// it, or "*" for every race without a line of its own.
struct NameList {
    QString race;
    QStringList given;
    QStringList family; // empty when the race's names have no family part
};

// One line of the Traits section: every character gets one of its options, shown as
// "Label: option".
struct TraitTable {
    QString label;
    QStringList options;
};

// A game system as a system file describes it.
//
// The name, the two lists, the notes, the link, the names, the traits and the saves are what the
// last load read: each load starts them afresh. The tables and their counts change only when a load
// reads their count line, so they carry over from one load to the next. A slot holds no record
// until it is first used.
struct GameSystem {
    QString name;
    // The entries of the race and class lists, in the order the load read them. Entry k stands
    // for slot k of its table; a section read twice makes a list longer than its table.
    QStringList raceNames;
    QStringList classNames;
    QString notes;               // each line ends in CR LF
    std::optional<QString> link; // none when the file names no link
    // The lines of the Names and Traits sections that the load kept, in file order: the first
    // line for a race or a label wins, and a line that does not fit is not kept.
    std::vector<NameList> names;
    std::vector<TraitTable> traits;
    // The save bases that the Saves lines gave; the first line for a grade wins.
    SaveTable saves;

    std::vector<std::optional<Race>> races;
    qint16 raceCount = 0;
    std::vector<std::optional<CharacterClass>> classes;
    qint16 classCount = 0;
    std::vector<Skill> skills;
    qint16 skillCount = 0;

    // The record in a slot, made empty first when the slot has none. The index must lie
    // inside the table.
    Race& raceAt(qsizetype slot);
    CharacterClass& classAt(qsizetype slot);

    // For each entry of the race list, the names a character of it is named from: the first
    // line for the race's name, else the first "*" line, else none. The pointers hold while the
    // names stay as they are.
    std::vector<const NameList*> namesOfRaces() const;
};

// The tables and their counts alone, the rest empty: what a load carries over from the system.
// The records' texts are shared with the system's, not copied.
GameSystem tablesOf(const GameSystem& system);

// The caption that offers the link: "Visit Link (" and the link, shortened to its first 20 and
// last 10 characters when longer than 30 (a surrogate pair cut by either end is kept whole), and
// ")". The window gives it the address as it opens (openedAddress).
QString linkCaption(const QString& link);
