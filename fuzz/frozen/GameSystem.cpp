/*
 * Fills and reads the record tables of a loaded system. Race and class slots start empty and get
 * their record on first access, and the remaining functions copy the tables, shorten a link or
 * match name lists to races.
 */
#include "frozen/GameSystem.h"

#include <QHash>

namespace frozen {

Race& GameSystem::raceAt(qsizetype slot)
{
    // A slot outside the table, a negative one included since the cast makes it huge, throws here
    // instead of growing the table.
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
    // Members not copied below keep their defaults, names among them.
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
    // A 40-character link shows as 20 + 3 + 10 = 33 characters.
    const QString shown =
        link.size() <= 30 ? link : link.left(20) + QStringLiteral("...") + link.right(10);
    return QStringLiteral("Visit Link (") + shown + u')';
}

std::vector<const NameList*> GameSystem::namesOfRaces() const
{
    // One look-up a race, so that a file of many names lines costs no more per race than one.
    QHash<QString, const NameList*> byRace;
    // The first list of a race wins. The map holds pointers into names, so the result is good only
    // until names changes.
    for (const NameList& list : names)
        if (!byRace.contains(list.race))
            byRace.insert(list.race, &list);
    const NameList* everyRace = byRace.value(QStringLiteral("*"));
    std::vector<const NameList*> ofRaces;
    ofRaces.reserve(size_t(raceNames.size()));
    // A race without its own list gets the "*" list, or null when there is none.
    for (const QString& race : raceNames)
        ofRaces.push_back(byRace.value(race, everyRace));
    return ofRaces;
}

} // namespace frozen
