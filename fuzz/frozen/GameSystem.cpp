/*
 * Hands out race and class records by slot, creating a record on first use; a slot outside the
 * table throws.
 */
#include "frozen/GameSystem.h"

namespace frozen {

Race& GameSystem::raceAt(qsizetype slot)
{
    auto& record = races.at(size_t(slot));
    if (!record)
        record.emplace();
    return *record;
}

CharacterClass& GameSystem::classAt(qsizetype slot)
{
    auto& record = classes.at(size_t(slot));
    if (!record)
        record.emplace();
    return *record;
}

} // namespace frozen
