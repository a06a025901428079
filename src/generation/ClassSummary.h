#pragma once

#include "GameSystem.h"

#include <QString>

// The six texts that a selected class shows.
struct ClassSummary {
    QString hitDie;
    QString attackTable;
    QString goodSaves;
    QString moderateSaves;
    QString skillPoints;
    QString classSkills;
};

// The attack bonus table for levels 1 to 20: full for "1:1", three-quarter for "3:4", half for
// anything else.
const QString& attackTable(const QString& progression);
ClassSummary summarizeClass(const CharacterClass& record, const GameSystem& system);
// The modifier text of a shown score: "+2", "-1".
QString modifierText(qint16 score);
