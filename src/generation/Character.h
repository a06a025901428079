#pragma once

#include "data/CharacterClass.h"
#include "data/GameSystem.h"
#include "data/Race.h"
#include "data/SaveTable.h"
#include "generation/AbilityScores.h"
#include "generation/ScoreRoller.h"

#include <QList>
#include <QString>
#include <array>
#include <concepts>
#include <optional>

// The race of a character: an entry of the system's race list.
struct PickedRace {
    int index = -1; // in the race list, -1 when no race is picked
    QString name;   // the entry as the list shows it
    // The record in the entry's slot; none when the entry has no slot in the table (a list read
    // twice is longer than its table) or the slot no record.
    std::optional<Race> record;

    // Every member alike, a member added later too.
    bool operator==(const PickedRace& other) const = default;
};

// The class of a character: an entry of the system's class list.
struct PickedClass {
    int index = -1; // in the class list, -1 when no class is picked
    QString name;   // the entry as the list shows it
    // The record in the entry's slot; none as for a race. An entry without one shows what an
    // empty record shows.
    std::optional<CharacterClass> record;
    // The record's class skills, looked up in the system's skills when the class was picked.
    QList<Skill> skills;
    // The save bases of the system the class was picked from.
    SaveTable saves;

    // Every member alike, a member added later too.
    bool operator==(const PickedClass& other) const = default;
};

// One trait of a character: the label of its Traits line and the option drawn from it.
struct PickedTrait {
    QString label;
    QString option;

    bool operator==(const PickedTrait& other) const = default;
};

// The hit-point rolls of levels 2 to 20, one die of the class's hit die each, in level order;
// 0 where the hit die is not a die.
using HitPointRolls = std::array<qint16, 19>;

// One generated character, in numbers and the records it was made from. It needs no game
// system: the history, Copy and Save hold a character alone. What it shows as text is derived
// from it in CharacterTexts.
struct Character {
    AbilityScores baseScores; // as rolled, without the race
    // The scores shown: the base scores with the race's adjustments, applied when the race is
    // picked. Reroll Scores shows the new base scores without them, the race staying picked.
    AbilityScores scores;
    PickedRace race;
    PickedClass characterClass;
    // Drawn from the system's Names and Traits lines; empty for a system without them.
    QString name;
    QList<PickedTrait> traits;
    // Drawn after the traits, and again when a class is picked by hand: a level shows the same
    // hit points each time it comes back.
    HitPointRolls hitPointRolls{};
    // What the scores were rolled with, and the name of the system they were rolled in, for
    // the structured forms.
    Method method = Method::Average;
    bool elite = false;
    QString systemName;
};

// Whether two are the same character, as the history counts them: the same base scores, race
// entry, class entry, name, traits and hit-point rolls (a new name or new traits make a new
// character, and so do rolls drawn anew, which the history then shows as they were drawn).
inline bool isSameCharacter(const Character& one, const Character& other)
{
    return one.baseScores == other.baseScores && one.race.index == other.race.index &&
           one.characterClass.index == other.characterClass.index && one.name == other.name &&
           one.traits == other.traits && one.hitPointRolls == other.hitPointRolls;
}

// A defaulted comparison that a member cannot take part in is deleted without a word: these
// say that each compares.
static_assert(std::equality_comparable<PickedRace>);
static_assert(std::equality_comparable<PickedClass>);
