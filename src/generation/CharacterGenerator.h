#pragma once

#include "data/GameSystem.h"
#include "generation/Character.h"
#include "generation/RandomSource.h"
#include "generation/ScoreRoller.h"

#include <QList>
#include <memory>
#include <optional>
#include <vector>

// The class skills of one system's classes, each list looked up the first time its class is
// picked and kept while the generator holds that system. A list longer than any real system's,
// which only a hostile file holds, is kept only while its class is the one picked last, so
// that memory stays bounded.
class ClassSkillCache {
public:
    // The class skills of the record in slot `slot`; a slot outside the table (-1) is looked up
    // anew.
    const QList<Skill>& skillsOf(qsizetype slot, const CharacterClass& record,
                                 const GameSystem& system);

private:
    std::vector<std::optional<QList<Skill>>> m_kept;
    QList<Skill> m_last;
    qsizetype m_lastSlot = -1;
};

// The class skills of a record among the system's skills, in skill order. A skill row that no
// line filled is a skill of two empty texts.
QList<Skill> classSkillsOf(const CharacterClass& record, const GameSystem& system);

// What a Generate leaves as it is: the race or the class of list entry `race` or
// `characterClass`, or, for -1, none (that one is drawn).
struct KeptPicks {
    int race = -1;
    int characterClass = -1;
};

// Makes characters from a game system: Generate, Reroll Scores and the picks of a race or a
// class. It holds the system it generates from, shared with whoever else keeps it, and never
// changes it; what it looks up in the system lives as long as the system is held.
class CharacterGenerator {
public:
    CharacterGenerator(std::shared_ptr<const GameSystem> system, RandomSource& random);

    const GameSystem& system() const { return *m_system; }
    // Generates from `system` from now on (a load's): what was looked up in the system before
    // goes with it.
    void setSystem(std::shared_ptr<const GameSystem> system);

    // Generate: six scores rolled by the method (with Elite, the higher of two draws a die),
    // then a race and a class drawn from the lists and picked, then a name for the race and
    // one option of every trait line, then the hit-point rolls of levels 2 to 20 (always all of
    // them). A system without names or traits draws no name or trait.
    Character generate(Method method, bool elite);
    // The same into `character`, whose texts and lists are written over in their own room: a
    // batch that generates into one character makes no new one each time.
    void generate(Character& character, Method method, bool elite);
    // Generate with the race or the class kept: every draw is taken as without them, in the
    // same order, and the kept entry is picked in place of the one drawn, so that the other
    // draws of a seed stay where they were. The name is drawn for the race picked.
    Character generate(Method method, bool elite, const KeptPicks& kept);
    void generate(Character& character, Method method, bool elite, const KeptPicks& kept);
    // Reroll Scores: new base scores, shown without the race's adjustments; the race, the
    // class, the name and the traits stay. The character takes the method, Elite and the
    // system's name.
    Character withScoresRolled(Character character, Method method, bool elite);
    // The character with the race or class of list entry `index` picked; an index outside the
    // list picks none. The race's adjustments go onto the base scores; an entry without a
    // record adjusts nothing. Another class picked draws its hit-point rolls anew (its die
    // may differ); the class picked again (the same entry and die) keeps them, as a race
    // picked draws nothing.
    Character withRace(Character character, int index) const;
    Character withClass(Character character, int index);
    // The character with a new name drawn for its race (a race picked by hand gets one); the
    // name is empty when the system has no names for the race. The traits stay.
    Character withNameDrawn(Character character);
    // The character with one option of every trait line drawn anew; nothing else changes.
    Character withTraitsDrawn(Character character);

private:
    // A drawn index into a list of `entries` entries whose table has `count` slots, or -1 when
    // the list has no entry to draw.
    int drawIndex(qint16 count, qsizetype entries);
    // One entry of a list, every entry equally likely; an empty list draws nothing.
    const QString& drawEntry(const QStringList& entries);
    // The steps of the functions above, on the character in place.
    void rollScores(Character& character, Method method, bool elite);
    void pickRace(Character& character, int index) const;
    void pickClass(Character& character, int index);
    void drawName(Character& character);
    void drawTraits(Character& character);
    void drawHitPointRolls(Character& character);

    RandomSource& m_random;
    ScoreRoller m_roller;
    // The system and what is looked up in it, replaced together (see setSystem).
    std::shared_ptr<const GameSystem> m_system;
    ClassSkillCache m_classSkills;
    // The names of each race entry, pointers into m_system, looked up at the first name drawn.
    std::optional<std::vector<const NameList*>> m_namesOfRaces;
};
