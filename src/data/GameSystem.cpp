#include "data/GameSystem.h"

#include <QHash>

Race& GameSystem::raceAt(qsizetype slot)
{
    // at() throws std::out_of_range for a slot outside the table; a negative slot turns into a
    // huge size_t and is caught too.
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
    if (link.size() <= 30)
        return QStringLiteral("Visit Link (") + link + u')';
    // A character outside the Basic Multilingual Plane is a surrogate pair, which is never cut:
    // the head takes the whole pair that its last unit begins, the tail the whole pair that its
    // first unit ends.
    qsizetype head = 20;
    if (link.at(head - 1).isHighSurrogate() && link.at(head).isLowSurrogate())
        ++head;
    qsizetype tail = 10;
    if (link.at(link.size() - tail).isLowSurrogate() &&
        link.at(link.size() - tail - 1).isHighSurrogate())
        ++tail;
    const QString shown = link.left(head) + QStringLiteral("...") + link.right(tail);
    return QStringLiteral("Visit Link (") + shown + u')';
}

std::vector<const NameList*> GameSystem::namesOfRaces() const
{
    // One look-up a race, so that a file of many names lines costs no more per race than one.
    QHash<QString, const NameList*> byRace;
    for (const NameList& list : names)
        if (!byRace.contains(list.race))
            byRace.insert(list.race, &list);
    // Null without a "*" line, and then a race without a line of its own gets null.
    const NameList* everyRace = byRace.value(QStringLiteral("*"));
    std::vector<const NameList*> ofRaces;
    ofRaces.reserve(size_t(raceNames.size()));
    for (const QString& race : raceNames)
        ofRaces.push_back(byRace.value(race, everyRace));
    return ofRaces;
}
