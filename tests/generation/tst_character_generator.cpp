#include "generation/CharacterGenerator.h"
#include "support/FeedRandom.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Generate, Reroll Scores and the picks of a race or a class, on a small system made in code.
class TestCharacterGenerator final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void generatePicksTheDrawnRaceAndClass();
    void drawRoundsToNearestTiesToEven_data();
    void drawRoundsToNearestTiesToEven();
    void drawsFromTheEntriesTheListHolds_data();
    void drawsFromTheEntriesTheListHolds();
    void generateWithoutLists();
    void pickedRaceAdjustsTheBaseScores_data();
    void pickedRaceAdjustsTheBaseScores();
    void rerollLeavesTheRaceOut();
    void pickedClassBringsItsSkills_data();
    void pickedClassBringsItsSkills();
    void classSkillsKeptUntilTheSystemChanges();
};

namespace {
QList<int> scoresOf(const AbilityScores& scores)
{
    QList<int> numbers;
    for (int i = 0; i < AbilityScores::count; ++i)
        numbers.append(scores.score(i));
    return numbers;
}

// Two races and two classes; the race list holds a third entry, as a "Races" section read
// twice makes it, without a slot in the table.
GameSystem sampleSystem()
{
    GameSystem system;
    system.raceCount = 2;
    system.races.resize(2);
    system.raceAt(0).parseLine(u"Plain;+0,+0,+0,+0,+0,+0,"_s);
    system.raceAt(1).parseLine(u"Strong;+2,-2,+0,+0,+0,+1,Big\\Loud"_s);
    system.raceNames = {u"Plain"_s, u"Strong"_s, u"Again"_s};
    system.skillCount = 2;
    system.skills = {{u"Climb"_s, u"Str"_s}, {u"Lore"_s, u"Int"_s}};
    system.classCount = 2;
    system.classes.resize(3);
    system.classAt(0).parseLine(u"Soldier;d10;1:1;OMM;2;O-"_s, 2);
    system.classAt(1).parseLine(u"Scholar;d4;1:2;MMO;4;OO"_s, 2);
    system.classNames = {u"Soldier"_s, u"Scholar"_s, u"Unread"_s, u"Beyond"_s};
    return system;
}
} // namespace

void TestCharacterGenerator::generatePicksTheDrawnRaceAndClass()
{
    const GameSystem system = sampleSystem();
    FeedRandom random(FeedRandom::roll({4, 5, 3, 6, 2, 4}) +
                      QList<double>{FeedRandom::draw(1), FeedRandom::draw(0)});
    CharacterGenerator generator(system, random);
    const Character character = generator.generate(Method::Average, false);

    QCOMPARE(random.draws, 20);
    QCOMPARE(random.reseeds, 1);
    QCOMPARE(scoresOf(character.baseScores), (QList<int>{12, 15, 9, 18, 6, 12}));
    QCOMPARE(scoresOf(character.scores), (QList<int>{14, 13, 9, 18, 6, 13}));
    QCOMPARE(character.race.index, 1);
    QCOMPARE(character.race.name, u"Strong"_s);
    QCOMPARE(character.race.record->abilities(), u"\u00B7 Big\r\n\u00B7 Loud"_s);
    QCOMPARE(character.characterClass.index, 0);
    QCOMPARE(character.characterClass.name, u"Soldier"_s);
    QCOMPARE(character.characterClass.record->hitDie(), u"d10"_s);
    QCOMPARE(character.characterClass.skills.size(), 1);
    QCOMPARE(character.characterClass.skills[0].name, u"Climb"_s);
}

void TestCharacterGenerator::drawRoundsToNearestTiesToEven_data()
{
    QTest::addColumn<double>("draw"); // exact in binary, so x * 100000 is exact too
    QTest::addColumn<int>("index");   // of two entries

    QTest::newRow("390.625 rounds up to 391") << 1.0 / 256 << 1;
    QTest::newRow("1562.5 rounds down to the even 1562") << 1.0 / 64 << 0;
    QTest::newRow("4687.5 rounds up to the even 4688") << 3.0 / 64 << 0;
}

void TestCharacterGenerator::drawRoundsToNearestTiesToEven()
{
    QFETCH(double, draw);
    QFETCH(int, index);
    const GameSystem system = sampleSystem();
    FeedRandom random(FeedRandom::roll({3, 3, 3, 3, 3, 3}) + QList<double>{draw, draw});
    CharacterGenerator generator(system, random);
    const Character character = generator.generate(Method::Average, false);
    QCOMPARE(character.race.index, index);
    QCOMPARE(character.characterClass.index, index);
}

// The draw 11 taken modulo the count, or modulo the entries when the list holds fewer than
// the count says or the count is below 1.
void TestCharacterGenerator::drawsFromTheEntriesTheListHolds_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("index");

    QTest::newRow("as many entries as the count") << 2 << 2 << 1;
    QTest::newRow("a list shorter than its count") << 5 << 2 << 1;
    QTest::newRow("a list longer than its count") << 1 << 3 << 0;
    QTest::newRow("a count of 0") << 0 << 3 << 2;
    QTest::newRow("a count below 0") << -4 << 3 << 2;
    QTest::newRow("four of four") << 4 << 4 << 3;
    QTest::newRow("no entries") << 3 << 0 << -1;
}

void TestCharacterGenerator::drawsFromTheEntriesTheListHolds()
{
    QFETCH(int, count);
    QFETCH(int, entries);
    QFETCH(int, index);
    GameSystem system;
    system.raceCount = qint16(count);
    system.classCount = qint16(count);
    for (int i = 0; i < entries; ++i) {
        system.raceNames.append(u"Race %1"_s.arg(i));
        system.classNames.append(u"Class %1"_s.arg(i));
    }
    FeedRandom random(FeedRandom::roll({3, 3, 3, 3, 3, 3}) +
                      QList<double>{FeedRandom::draw(11), FeedRandom::draw(11)});
    CharacterGenerator generator(system, random);
    const Character character = generator.generate(Method::Average, false);
    QCOMPARE(character.race.index, index);
    QCOMPARE(character.characterClass.index, index);
    QCOMPARE(character.race.name, index >= 0 ? u"Race %1"_s.arg(index) : QString());
    QVERIFY(!character.race.record); // the system has no table
}

void TestCharacterGenerator::generateWithoutLists()
{
    // Organic with Elite: eight draws a score, the first 36 showing a 2 and the rest a 1.
    const GameSystem system;
    FeedRandom random(QList<double>(36, FeedRandom::face(2)));
    CharacterGenerator generator(system, random);
    const Character character = generator.generate(Method::Organic, true);
    QCOMPARE(random.draws, 48 + 2); // the two draws are made, though nothing is drawn
    QCOMPARE(character.race.index, -1);
    QCOMPARE(character.characterClass.index, -1);
    QCOMPARE(scoresOf(character.scores), (QList<int>{6, 6, 6, 6, 5, 3}));
    QCOMPARE(character.scores, character.baseScores);
}

void TestCharacterGenerator::pickedRaceAdjustsTheBaseScores_data()
{
    QTest::addColumn<QList<int>>("picks"); // in turn; the last one counts
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("record");
    QTest::addColumn<QList<int>>("scores");

    const QList<int> base{10, 11, 12, 13, 14, 15};
    const QList<int> strong{12, 9, 12, 13, 14, 16};
    QTest::newRow("a race with adjustments") << QList<int>{1} << 1 << u"Strong"_s << true << strong;
    QTest::newRow("picked twice, applied once")
        << QList<int>{1, 1} << 1 << u"Strong"_s << true << strong;
    QTest::newRow("another race after it") << QList<int>{1, 0} << 0 << u"Plain"_s << true << base;
    QTest::newRow("an entry without a slot")
        << QList<int>{1, 2} << 2 << u"Again"_s << false << base;
    QTest::newRow("past the list's end: none")
        << QList<int>{1, 3} << -1 << QString() << false << base;
    QTest::newRow("-1: none") << QList<int>{1, -1} << -1 << QString() << false << base;
}

void TestCharacterGenerator::pickedRaceAdjustsTheBaseScores()
{
    QFETCH(QList<int>, picks);
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(bool, record);
    QFETCH(QList<int>, scores);
    const GameSystem system = sampleSystem();
    FeedRandom random;
    CharacterGenerator generator(system, random);
    Character character;
    for (int i = 0; i < 6; ++i)
        character.baseScores.setScore(i, qint16(10 + i));
    for (int pick : picks)
        character = generator.withRace(character, pick);
    QCOMPARE(character.race.index, index);
    QCOMPARE(character.race.name, name);
    QCOMPARE(character.race.record.has_value(), record);
    QCOMPARE(scoresOf(character.scores), scores);
    QCOMPARE(scoresOf(character.baseScores), (QList<int>{10, 11, 12, 13, 14, 15}));
    QCOMPARE(random.draws, 0);
}

void TestCharacterGenerator::rerollLeavesTheRaceOut()
{
    const GameSystem system = sampleSystem();
    FeedRandom random(FeedRandom::roll({4, 4, 4, 4, 4, 4}) +
                      QList<double>{FeedRandom::draw(1), FeedRandom::draw(1)} +
                      FeedRandom::roll({5, 5, 5, 5, 5, 5}));
    CharacterGenerator generator(system, random);
    const Character generated = generator.generate(Method::Average, false);
    QCOMPARE(scoresOf(generated.scores), (QList<int>{14, 10, 12, 12, 12, 13}));

    const Character rerolled = generator.withScoresRolled(generated, Method::Average, false);
    QCOMPARE(random.reseeds, 2);
    QCOMPARE(scoresOf(rerolled.baseScores), (QList<int>{15, 15, 15, 15, 15, 15}));
    QCOMPARE(rerolled.scores, rerolled.baseScores);
    QCOMPARE(rerolled.race.name, u"Strong"_s);
    QCOMPARE(rerolled.characterClass.name, u"Scholar"_s);
    // Picking the race again applies it.
    QCOMPARE(scoresOf(generator.withRace(rerolled, 1).scores),
             (QList<int>{17, 13, 15, 15, 15, 16}));
}

void TestCharacterGenerator::pickedClassBringsItsSkills_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("record");
    QTest::addColumn<QStringList>("skills"); // "name key"

    QTest::newRow("one class skill") << 0 << u"Soldier"_s << true << QStringList{u"Climb Str"_s};
    QTest::newRow("two in skill order")
        << 1 << u"Scholar"_s << true << QStringList{u"Climb Str"_s, u"Lore Int"_s};
    QTest::newRow("a slot that no line filled") << 2 << u"Unread"_s << false << QStringList{};
    QTest::newRow("an entry without a slot") << 3 << u"Beyond"_s << false << QStringList{};
    QTest::newRow("past the list's end: none") << 4 << QString() << false << QStringList{};
}

void TestCharacterGenerator::pickedClassBringsItsSkills()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(bool, record);
    QFETCH(QStringList, skills);
    const GameSystem system = sampleSystem();
    FeedRandom random;
    CharacterGenerator generator(system, random);
    const Character character = generator.withClass(generator.withClass(Character(), 1), index);
    QCOMPARE(character.characterClass.index, name.isEmpty() ? -1 : index);
    QCOMPARE(character.characterClass.name, name);
    QCOMPARE(character.characterClass.record.has_value(), record);
    QStringList picked;
    for (const Skill& skill : character.characterClass.skills)
        picked.append(skill.name + u' ' + skill.keyAbility);
    QCOMPARE(picked, skills);
    QVERIFY(!system.classes[2].has_value()); // a pick reads the system, never fills it
}

// The skills of a class are looked up once per system: a system read anew, and told so, is
// looked up again. A skill row that no line filled, or beyond the table, is two empty texts.
void TestCharacterGenerator::classSkillsKeptUntilTheSystemChanges()
{
    GameSystem system = sampleSystem();
    FeedRandom random;
    CharacterGenerator generator(system, random);
    QCOMPARE(generator.withClass(Character(), 1).characterClass.skills[1].name, u"Lore"_s);

    system.skills[1].name = u"History"_s;
    QCOMPARE(generator.withClass(Character(), 1).characterClass.skills[1].name, u"Lore"_s);
    generator.systemChanged();
    QCOMPARE(generator.withClass(Character(), 1).characterClass.skills[1].name, u"History"_s);

    system.skillCount = 3;
    system.skills.resize(1);
    system.classAt(1).parseLine(u"Scholar;d4;1:2;MMO;4;OOO"_s, 3);
    generator.systemChanged();
    const QList<Skill> skills = generator.withClass(Character(), 1).characterClass.skills;
    QCOMPARE(skills.size(), 3);
    QCOMPARE(skills[0].name, u"Climb"_s);
    QCOMPARE(skills[1].name + skills[1].keyAbility + skills[2].name + skills[2].keyAbility,
             QString());
}

QTEST_APPLESS_MAIN(TestCharacterGenerator)
#include "tst_character_generator.moc"
