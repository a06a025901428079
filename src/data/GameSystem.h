#pragma once

#include "clsClass.h"
#include "clsRace.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

// The tables that a system file fills, owned by the window for the whole run. A slot holds no
// record until it is first used. Tables and counts change only when a load reads their count
// line, so they carry over from one load to the next.
struct GameSystem {
    std::vector<std::optional<clsRace>> Races;
    qint16 RaceCount = 0;
    std::vector<std::optional<clsClass>> Classes;
    qint16 ClassCount = 0;
    std::vector<std::array<QString, 2>> Skills; // name, key ability
    qint16 SkillCount = 0;

    // The path of the system file to load.
    QString System;

    // The record in a slot, made empty first when the slot has none. The index must lie
    // inside the table.
    clsRace& raceAt(qsizetype slot);
    clsClass& classAt(qsizetype slot);
};
