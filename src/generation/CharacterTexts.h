#pragma once

#include "generation/AbilityScores.h"
#include "generation/Character.h"

#include <QString>
#include <QStringList>

// The texts that a character shows, derived here for the window and every written form.

// The base scores as one text of two digits and a "/" each: "14/09/12/16/11/08/".
QString scoreText(const AbilityScores& scores);
// A shown score as a number: "14", "-2".
QString scoreNumberText(qint16 score);
// The modifier of a shown score with its sign: "+2", "+0", "-1".
QString modifierText(qint16 score);

// Racial abilities as the window shows them: each on a line beginning with "· ", the lines
// joined by CR LF, so that an empty ability shows "· " alone; empty for an empty list.
QString formatAbilities(const QStringList& abilities);
// The race's abilities as its record holds them; empty without a race or its record.
const QStringList& racialAbilities(const Character& character);
// The race's abilities as the window shows them (formatAbilities of racialAbilities).
QString racialAbilitiesText(const Character& character);

// The class's texts are empty without a class. A class entry without a record shows what an
// empty record shows: no hit die, the half attack table, no saves, "0 + Int modifier".
QString hitDieText(const Character& character);
// The attack bonus table for levels 1 to 20: a row "level\tbonuses" each, joined by CR LF.
QString attackTableText(const Character& character);
QString goodSavesText(const Character& character);     // "Fortitude, Will"
QString moderateSavesText(const Character& character); // "Reflex"
QString skillPointsText(const Character& character);   // "4 + Int modifier"
QString classSkillsText(const Character& character);   // "Climb (Str)\r\nLore (Int)"
