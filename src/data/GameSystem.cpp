#include "GameSystem.h"

clsRace& GameSystem::raceAt(qsizetype slot)
{
    auto& record = Races.at(size_t(slot));
    if (!record)
        record.emplace();
    return *record;
}

clsClass& GameSystem::classAt(qsizetype slot)
{
    auto& record = Classes.at(size_t(slot));
    if (!record)
        record.emplace();
    return *record;
}
