#pragma once

#include "generation/AttackBonus.h"
#include "generation/Character.h"

#include <QString>
#include <optional>

// What a character is at a level: its hit points, attacks, saves and skill points, figured from
// its shown scores, its class's record (hit die, attack progression, save grades, skill points),
// the hit-point rolls it keeps and the save bases of the system its class was picked from. The
// one place these are figured; the window and every written form show what it gives.
//
// A class entry without a record is figured as an empty record: no hit die, the half
// progression, poor saves, 0 skill points; a character without a class the same, its hit points
// none for want of a class.

// The levels a character can be shown at: 1 to highestLevel.
constexpr int lowestLevel = 1;

struct LevelFigures {
    int level = 1;

    // The hit die's faces, 0 when the class's hit die is not a die; the hit points are then
    // none and hitDieProblem says so.
    int hitDieFaces = 0;
    // The Constitution modifier, added once a level.
    int constitution = 0;
    std::optional<int> hitPoints;
    // "3d8+3": the level, the die and the modifier of every level together (left out when 0);
    // "3d8+3 (17 hp)" with the hit points. Both empty without hit points.
    QString hitDice;
    QString hitDiceText;
    // Why there are no hit points: "hit die 'x' is not a die", or "no class"; empty otherwise.
    QString hitDieProblem;

    // The base attack bonus at the level, its attacks as the attack table writes them ("+6/+1"),
    // and each attack with the Strength modifier (melee) or the Dexterity modifier (ranged):
    // "+7/+2", "-1".
    int baseAttack = 0;
    AttackBonuses attacks; // the base bonus of each attack, best first
    int strength = 0;      // the modifiers of melee and ranged attacks
    int dexterity = 0;
    QString baseAttackText;
    int melee = 0;  // the first attack's bonus
    int ranged = 0; // the same
    QString meleeText;
    QString rangedText;
    // The Dexterity modifier.
    int initiative = 0;

    // Fortitude with the Constitution modifier, Reflex with Dexterity, Will with Wisdom; none
    // for a moderate save that has no base at the level (see SaveTable).
    SaveGrade fortitudeGrade = SaveGrade::Poor;
    SaveGrade reflexGrade = SaveGrade::Poor;
    SaveGrade willGrade = SaveGrade::Poor;
    std::optional<int> fortitude;
    std::optional<int> reflex;
    std::optional<int> will;

    // The class's points and the Intelligence modifier, at least 1, a level; the skill points are
    // that times (level + 3).
    int skillPointsPerLevel = 1;
    int skillPoints = 4;
};

// The figures of `character` at `level` (lowestLevel to highestLevel; outside, held to it).
LevelFigures levelFigures(const Character& character, int level);

// A bonus with its sign: "+2", "+0", "-1".
QString signedNumber(int value);
// A save as a stat block writes it: its number with its sign, or the grade's name ("moderate")
// where it has none.
QString saveText(const std::optional<int>& save, SaveGrade grade);
// "Fort +4, Ref +3, Will moderate".
QString savesText(const LevelFigures& figures);
// The stat block's line: "Level 3 · HD 3d8+3 (17 hp) · Init +0 · Base Atk +2 · Melee +1 ·
// Ranged +2 · Fort +4, Ref +3, Will +6 · Skill points 18". Without hit points the HD part says
// why: "HD: hit die 'x' is not a die".
QString levelLine(const LevelFigures& figures);
