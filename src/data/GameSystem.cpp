#include "data/GameSystem.h"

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

GameSystem tablesOf(const GameSystem& system)
{
    GameSystem tables;
    tables.races = system.races;
    tables.raceCount = system.raceCount;
    tables.classes = system.classes;
    tables.classCount = system.classCount;
    tables.skills = system.skills;
    tables.skillCount = system.skillCount;
    return tables;
}

QString linkCaption(const QString& link)
{
    const QString shown =
        link.size() <= 30 ? link : link.left(20) + QStringLiteral("...") + link.right(10);
    return QStringLiteral("Visit Link (") + shown + u')';
}

const NameList* GameSystem::namesFor(const QString& raceName) const
{
    const NameList* everyRace = nullptr;
    for (const NameList& list : names) {
        if (list.race == raceName)
            return &list;
        if (!everyRace && list.race == u"*")
            everyRace = &list;
    }
    return everyRace;
}
