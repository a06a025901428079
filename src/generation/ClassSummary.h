#pragma once

#include "data/GameSystem.h"

#include <QString>
#include <optional>
#include <vector>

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

// The summaries of the loaded system's classes, each made the first time its class is shown and
// kept until clear() (after every load). One longer than a few pages of text, which only a
// hostile file holds, is kept only while its class is the one shown, so that memory stays
// bounded.
class ClassSummaryCache {
public:
    // The summary of the record in slot `slot`; a slot outside the table (-1) is made anew.
    const ClassSummary& summaryOf(qsizetype slot, const CharacterClass& record,
                                  const GameSystem& system);
    void clear();

private:
    std::vector<std::optional<ClassSummary>> kept;
    ClassSummary last;
    qsizetype lastSlot = -1;
};
