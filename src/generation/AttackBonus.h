#pragma once

#include "data/CharacterClass.h"

#include <QString>
#include <array>

// The attack bonuses that a class's progression gives at a level: the one rule that the window,
// every written form of a character and the editors' help use.

// The highest level the attack table shows.
constexpr int highestLevel = 20;

// The base attack bonus at `level` (1 or more): the level itself for the full progression,
// three quarters of it rounded down for three-quarter, half of it rounded down for half.
int baseAttackBonus(AttackProgression progression, int level);

// The bonuses of the attacks at a level, best first: the base bonus, then each of it less 5,
// less 10 and less 15 that is at least 1. The base bonus is always there, also when it is 0.
struct AttackBonuses {
    std::array<int, 4> values{};
    int count = 0;

    const int* begin() const { return values.data(); }
    const int* end() const { return values.data() + count; }
};
AttackBonuses attackBonuses(AttackProgression progression, int level);

// The most bytes a text of bonuses takes.
constexpr int longestAttackBonusText = 4 * 13; // four of "/", a sign and 11 characters

// Each bonus with `modifier` added, signed and apart by "/", as "+7/+2" or "-1", written at
// `out`, which has room for longestAttackBonusText bytes; returns where it ends.
char* writeAttackBonuses(char* out, const AttackBonuses& bonuses, int modifier = 0);

// The bonuses as the attack table writes them: "+6/+1", "+0".
QString attackBonusText(AttackProgression progression, int level);
// The same text in ASCII, written at `out`, which has room for longestAttackBonusText bytes;
// returns where it ends.
char* writeAttackBonusText(char* out, AttackProgression progression, int level);

// The attack table of levels 1 to highestLevel: a row "level\tbonuses" each, joined by CR LF,
// without a line end after the last.
QString attackTable(AttackProgression progression);
