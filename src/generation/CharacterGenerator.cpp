/*
 * Makes and changes characters from the tables of a game system with values from one random
 * source. A full generation runs in a fixed order: scores, race, class, name, traits, hit-point
 * rolls. Later steps read what earlier ones stored: race adjustments go onto the base scores, the
 * name depends on the race and the rolls on the class. The functions that take a character by
 * value change that copy through the same private steps. Skill and name lists looked up in the
 * system are kept between calls until the system is replaced.
 */
#include "generation/CharacterGenerator.h"

#include <algorithm>
#include <cmath>
#include <utility>

QList<Skill> classSkillsOf(const CharacterClass& record, const GameSystem& system)
{
    const qint16 skillCount = system.skillCount;
    const Skill unfilled;
    QList<Skill> skills;
    // The loop runs by the system's count, not by the size of its list: with a count of 5 and 3
    // skills held, a record that has slot 4 gets the unfilled skill for it. A count of 0 or less
    // gives an empty list.
    for (qint16 i = 0; i < skillCount; ++i)
        if (record.isClassSkill(i))
            skills.append(size_t(i) < system.skills.size() ? system.skills[size_t(i)] : unfilled);
    return skills;
}

// The reference points into the cache, and a later call may resize m_kept or overwrite m_last, so
// it has to be copied before the next lookup, as pickClass does.
const QList<Skill>& ClassSkillCache::skillsOf(qsizetype slot, const CharacterClass& record,
                                              const GameSystem& system)
{
    if (slot >= 0 && size_t(slot) < m_kept.size() && m_kept[size_t(slot)])
        return *m_kept[size_t(slot)];
    // m_lastSlot starts at -1, so without the test for a slot of at least 0 a lookup for -1 would
    // get whatever m_last holds.
    if (slot >= 0 && slot == m_lastSlot)
        return m_last;
    QList<Skill> skills = classSkillsOf(record, system);
    constexpr qsizetype mostKept = 1024;
    if (slot >= 0 && skills.size() <= mostKept) {
        // Slots passed over by the growth stay without a value: slot 5 in a vector of 3 makes it 6
        // long, with 3 and 4 still to be looked up.
        if (size_t(slot) >= m_kept.size())
            m_kept.resize(size_t(slot) + 1);
        return m_kept[size_t(slot)].emplace(std::move(skills));
    }
    m_last = std::move(skills);
    m_lastSlot = slot;
    return m_last;
}

CharacterGenerator::CharacterGenerator(std::shared_ptr<const GameSystem> system,
                                       RandomSource& random)
    : m_random(random), m_roller(random), m_system(std::move(system))
{
    Q_ASSERT(m_system);
}

void CharacterGenerator::setSystem(std::shared_ptr<const GameSystem> system)
{
    Q_ASSERT(system);
    // The kept skills are keyed by slot number, which stands for another class in another system,
    // and the name pointers lead into the old system, which may end with this assignment. Both are
    // dropped before anything reads them.
    m_system = std::move(system);
    m_classSkills = ClassSkillCache();
    m_namesOfRaces.reset();
}

int CharacterGenerator::drawIndex(qint16 count, qsizetype entries)
{
    // Taken before the list is looked at, so that an empty list uses up a value just as a filled
    // one does.
    const double drawn = m_random.next();
    // A list that holds fewer entries than its count (or a count below 1) is drawn from among
    // the entries it holds, so the pick never falls outside the list.
    const qsizetype divisor = (count >= 1 && entries >= count) ? count : entries;
    // The divisor is 3 with 3 counted and 5 held, 3 with 5 counted and 3 held, and 4 with 0
    // counted and 4 held.
    return divisor > 0 ? int(indexFromValue(drawn, divisor)) : -1;
}

Character CharacterGenerator::generate(Method method, bool elite)
{
    Character character;
    generate(character, method, elite);
    return character;
}

void CharacterGenerator::generate(Character& character, Method method, bool elite)
{
    generate(character, method, elite, KeptPicks());
}

Character CharacterGenerator::generate(Method method, bool elite, const KeptPicks& kept)
{
    Character character;
    generate(character, method, elite, kept);
    return character;
}

void CharacterGenerator::generate(Character& character, Method method, bool elite,
                                  const KeptPicks& kept)
{
    rollScores(character, method, elite);
    const int race = drawIndex(m_system->raceCount, m_system->raceNames.size());
    pickRace(character, kept.race >= 0 ? kept.race : race);
    const int characterClass = drawIndex(m_system->classCount, m_system->classNames.size());
    pickClass(character, kept.characterClass >= 0 ? kept.characterClass : characterClass);
    drawName(character);
    drawTraits(character);
    drawHitPointRolls(character);
}

Character CharacterGenerator::withTraitsDrawn(Character character)
{
    drawTraits(character);
    return character;
}

void CharacterGenerator::drawTraits(Character& character)
{
    // Counts the traits written, which falls behind the tables when one has no options. Three
    // tables with the second empty fill entries 0 and 1, and the resize at the end cuts off a
    // third left from an earlier draw.
    qsizetype drawn = 0;
    for (const TraitTable& table : m_system->traits) {
        if (table.options.isEmpty())
            continue;
        if (drawn < character.traits.size())
            character.traits[drawn] = {table.label, drawEntry(table.options)};
        else
            character.traits.append({table.label, drawEntry(table.options)});
        ++drawn;
    }
    character.traits.resize(drawn);
}

void CharacterGenerator::drawHitPointRolls(Character& character)
{
    const PickedClass& picked = character.characterClass;
    const int faces = picked.index >= 0 && picked.record ? picked.record->hitDieFaces() : 0;
    // Every roll is drawn, also where the die is none, so that what follows draws the same.
    for (qint16& roll : character.hitPointRolls) {
        const double drawn = m_random.next();
        // The index counts from 0, so the 1 added makes a die of 8 faces roll 1 to 8.
        roll = faces > 0 ? qint16(indexFromValue(drawn, faces) + 1) : qint16(0);
    }
}

const QString& CharacterGenerator::drawEntry(const QStringList& entries)
{
    static const QString none;
    if (entries.isEmpty())
        return none;
    // floor(x * n) reaches every entry of a list of any length; x < 1 keeps it inside.
    const auto drawn = qsizetype(std::floor(m_random.next() * double(entries.size())));
    return entries[std::clamp<qsizetype>(drawn, 0, entries.size() - 1)];
}

Character CharacterGenerator::withNameDrawn(Character character)
{
    drawName(character);
    return character;
}

void CharacterGenerator::drawName(Character& character)
{
    if (!m_namesOfRaces)
        m_namesOfRaces = m_system->namesOfRaces();
    const int race = character.race.index;
    const NameList* names = race >= 0 && size_t(race) < m_namesOfRaces->size()
                                ? (*m_namesOfRaces)[size_t(race)]
                                : nullptr;
    // The pointer is null without a race or for a race beyond the looked-up lists, and an entry
    // may itself be null. The name is cleared then, as the character may still carry one drawn for
    // another race.
    if (!names || names->given.isEmpty()) {
        character.name.clear();
        return;
    }
    const QString& given = drawEntry(names->given);
    if (names->family.isEmpty()) {
        character.name = given;
        return;
    }
    // Written into the room of the last name drawn, where it has room of its own.
    character.name.resize(0);
    character.name += given;
    character.name += u' ';
    character.name += drawEntry(names->family);
}

Character CharacterGenerator::withScoresRolled(Character character, Method method, bool elite)
{
    rollScores(character, method, elite);
    return character;
}

void CharacterGenerator::rollScores(Character& character, Method method, bool elite)
{
    character.baseScores = m_roller.roll(method, elite);
    character.scores = character.baseScores;
    character.method = method;
    character.elite = elite;
    character.systemName = m_system->name;
}

Character CharacterGenerator::withRace(Character character, int index) const
{
    pickRace(character, index);
    return character;
}

void CharacterGenerator::pickRace(Character& character, int index) const
{
    PickedRace& race = character.race;
    if (index >= 0 && index < m_system->raceNames.size()) {
        race.index = index;
        race.name = m_system->raceNames[index];
        if (size_t(index) < m_system->races.size())
            race.record = m_system->races[size_t(index)];
        else
            race.record.reset();
    } else {
        race = PickedRace();
    }
    for (int i = 0; i < AbilityScores::count; ++i) {
        const qint16 adjustment = race.record ? race.record->adjustment(i) : 0;
        // Starts from the base score, so that changing races does not add up: a base of 14 with +2
        // shows 16, and a race with -2 picked next shows 12.
        character.scores.setScore(i, qint16(character.baseScores.score(i) + adjustment));
    }
}

Character CharacterGenerator::withClass(Character character, int index)
{
    // The same class again is the same character, as the history keeps it: its rolls stay.
    const auto dieOf = [](const PickedClass& picked) {
        return std::pair(picked.index, picked.record ? picked.record->hitDieFaces() : 0);
    };
    const auto before = dieOf(character.characterClass);
    pickClass(character, index);
    // The entry number alone is not enough: after setSystem the same number may stand for a class
    // with another die, and the old rolls would not fit it.
    if (dieOf(character.characterClass) != before)
        drawHitPointRolls(character);
    return character;
}

void CharacterGenerator::pickClass(Character& character, int index)
{
    PickedClass& picked = character.characterClass;
    if (index < 0 || index >= m_system->classNames.size()) {
        picked = PickedClass();
        return;
    }
    picked.index = index;
    picked.name = m_system->classNames[index];
    picked.saves = m_system->saves;
    if (size_t(index) < m_system->classes.size())
        picked.record = m_system->classes[size_t(index)];
    else
        picked.record.reset();
    if (picked.record)
        picked.skills = m_classSkills.skillsOf(index, *picked.record, *m_system);
    else
        picked.skills.clear();
}
