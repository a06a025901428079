#pragma once

#include "generation/AbilityScores.h"
#include "generation/ClassSummary.h"

#include <QString>
#include <array>
#include <optional>

// One generated character as the window shows it: what Copy, Save and the command-line tool
// write out.
struct Character {
    QString scoreText;                // the roll, "14/09/12/16/11/08/"
    AbilityScores baseScores;         // without the race's adjustments
    std::array<QString, 6> scores;    // as shown, with the race's adjustments
    std::array<QString, 6> modifiers; // "+2", "-1"
    std::optional<QString> race;      // none when no race is selected
    QString racialAbilities;
    std::optional<QString> characterClass;
    ClassSummary summary; // of the selected class
};
