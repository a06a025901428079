#pragma once

#include "data/CharacterClass.h"
#include "data/Race.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

// Counts, scores, adjustments and positions within a line are 16-bit signed integers
// (qint16) throughout the program: the format's limits are those of 16 bits, so a count of
// 32768 is an overflow and an index outside a table an error, never a wrap-around.

// The tables that a system file fills, owned by the generator for the whole run. A slot holds
// no record until it is first used. Tables and counts change only when a load reads their
// count line, so they carry over from one load to the next.
struct GameSystem {
    std::vector<std::optional<Race>> races;
    qint16 raceCount = 0;
    std::vector<std::optional<CharacterClass>> classes;
    qint16 classCount = 0;
    std::vector<std::array<QString, 2>> skills; // name, key ability
    qint16 skillCount = 0;

    // The path of the system file to load.
    QString systemFile;

    // The record in a slot, made empty first when the slot has none. The index must lie
    // inside the table.
    Race& raceAt(qsizetype slot);
    CharacterClass& classAt(qsizetype slot);
};
