#include "generation/CharacterGenerator.h"
#include "support/FeedRandom.h"

#include <QSet>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <numeric>

using namespace Qt::StringLiterals;

// Generate, Reroll Scores and the picks of a race or a class, on a small system made in code.
class TestCharacterGenerator final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void generatePicksTheDrawnRaceAndClass();
    void drawTakesTheEntrysShare_data();
    void drawTakesTheEntrysShare();
    void longListDrawnFairly();
    void drawsFromTheEntriesTheListHolds_data();
    void drawsFromTheEntriesTheListHolds();
    void generateWithoutLists();
    void pickedRaceAdjustsTheBaseScores_data();
    void pickedRaceAdjustsTheBaseScores();
    void rerollLeavesTheRaceOut();
    void pickedClassBringsItsSkills_data();
    void pickedClassBringsItsSkills();
    void classSkillsKeptWithTheirSystem();
    void holdsItsSystem();
    void nameAndTraitsDrawnAfterTheClass();
    void everyEntryCanBeDrawn_data();
    void everyEntryCanBeDrawn();
    void namesOfTheRace_data();
    void namesOfTheRace();
    void picksKeepWhatTheyDoNotDraw();
    void keptPicksTakeTheirDraws_data();
    void keptPicksTakeTheirDraws();
    void newTraitsDrawOnlyTheTraits();
    void seededRunsRepeatTheirNames();
    void drawsComeInTheirOrder_data();
    void drawsComeInTheirOrder();
    void generateIntoACharacterMatchesAFreshOne_data();
    void generateIntoACharacterMatchesAFreshOne();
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
// The sample system with names for its races and two trait lines.
GameSystem namedSystem()
{
    GameSystem system = sampleSystem();
    system.name = u"Named Rules"_s;
    system.names = {{u"Strong"_s, {u"Brak"_s, u"Dunna"_s, u"Ogg"_s}, {u"Stone"_s, u"Hill"_s}},
                    {u"*"_s, {u"Ann"_s, u"Bo"_s}, {}}};
    system.traits = {{u"Mood"_s, {u"calm"_s, u"sour"_s, u"merry"_s, u"grim"_s}},
                     {u"Wants"_s, {u"gold"_s, u"fame"_s}}};
    return system;
}

// A value of a uniform draw that picks entry `index` of a list of `entries`.
double entryDraw(qsizetype index, qsizetype entries)
{
    return FeedRandom::draw(index, entries);
}
// The draw of race or class `index` of the sample system, whose counts are 2.
double sampleDraw(int index)
{
    return FeedRandom::draw(index, 2);
}
} // namespace

void TestCharacterGenerator::generatePicksTheDrawnRaceAndClass()
{
    const GameSystem system = sampleSystem();
    FeedRandom random(FeedRandom::roll({4, 5, 3, 6, 2, 4}) +
                      QList<double>{sampleDraw(1), sampleDraw(0)});
    CharacterGenerator generator(std::make_shared<const GameSystem>(system), random);
    const Character character = generator.generate(Method::Average, false);

    QCOMPARE(random.draws, 20 + 19);
    QCOMPARE(random.reseeds, 1);
    QCOMPARE(scoresOf(character.baseScores), (QList<int>{12, 15, 9, 18, 6, 12}));
    QCOMPARE(scoresOf(character.scores), (QList<int>{14, 13, 9, 18, 6, 13}));
    QCOMPARE(character.race.index, 1);
    QCOMPARE(character.race.name, u"Strong"_s);
    QCOMPARE(character.race.record->abilities(), (QStringList{u"Big"_s, u"Loud"_s}));
    QCOMPARE(character.characterClass.index, 0);
    QCOMPARE(character.characterClass.name, u"Soldier"_s);
    QCOMPARE(character.characterClass.record->hitDie(), u"d10"_s);
    QCOMPARE(character.characterClass.skills.size(), 1);
    QCOMPARE(character.characterClass.skills[0].name, u"Climb"_s);
}

// The race and the class drawn as floor(n * x): entry k takes the values from k / n up to the
// next entry's start, each an equal share, the last one up to the largest value below 1.
void TestCharacterGenerator::drawTakesTheEntrysShare_data()
{
    QTest::addColumn<int>("entries"); // and the count
    QTest::addColumn<double>("draw");
    QTest::addColumn<int>("index");

    const double belowOne = std::nextafter(1.0, 0.0);
    QTest::newRow("0: the first") << 2 << 0.0 << 0;
    QTest::newRow("just below one half: the first of two") << 2 << std::nextafter(0.5, 0.0) << 0;
    QTest::newRow("one half: the second of two") << 2 << 0.5 << 1;
    QTest::newRow("below 1: the last of two") << 2 << belowOne << 1;
    QTest::newRow("below 1: the last of three") << 3 << belowOne << 2;
    QTest::newRow("the only one") << 1 << belowOne << 0;
    // Where the draw's five digits taken modulo the count gave 0 and 1.
    QTest::newRow("0.00005: still the first of two") << 2 << 0.00005 << 0;
    QTest::newRow("0.00001: still the first of three") << 3 << 0.00001 << 0;
    QTest::newRow("0.7: the third of three, not the second") << 3 << 0.7 << 2;
    QTest::newRow("one half: entry 15,000 of 30,000") << 30000 << 0.5 << 15000;
    QTest::newRow("just below one half: entry 14,999")
        << 30000 << std::nextafter(0.5, 0.0) << 14999;
    QTest::newRow("entry 10,001 of 30,000") << 30000 << FeedRandom::draw(10001, 30000) << 10001;
    QTest::newRow("entry 10,000 of 30,000") << 30000 << FeedRandom::draw(10000, 30000) << 10000;
    QTest::newRow("below 1: the last of 30,000") << 30000 << belowOne << 29999;
    QTest::newRow("below 1: the last of 32,767") << 32767 << belowOne << 32766;
}

void TestCharacterGenerator::drawTakesTheEntrysShare()
{
    QFETCH(int, entries);
    QFETCH(double, draw);
    QFETCH(int, index);
    GameSystem system;
    system.raceCount = qint16(entries);
    system.classCount = qint16(entries);
    for (int i = 0; i < entries; ++i) {
        system.raceNames.append(QString::number(i));
        system.classNames.append(QString::number(i));
    }
    FeedRandom random(FeedRandom::roll({3, 3, 3, 3, 3, 3}) + QList<double>{draw, draw});
    CharacterGenerator generator(std::make_shared<const GameSystem>(system), random);
    const Character character = generator.generate(Method::Average, false);
    QCOMPARE(character.race.index, index);
    QCOMPARE(character.characterClass.index, index);
}

// Every entry of a long list equally likely: over a grid of 2^18 values, each of 30,000
// entries takes 8 or 9 of them (2^18 / 30,000 = 8.74), and the first 10,001 no more than their
// share (drawn as five digits modulo the count, they were 4/3 as likely as the rest).
void TestCharacterGenerator::longListDrawnFairly()
{
    constexpr int entries = 30000;
    constexpr int grid = 1 << 18;
    GameSystem system;
    system.raceCount = entries;
    system.classCount = 1;
    for (int i = 0; i < entries; ++i)
        system.raceNames.append(QString::number(i));
    system.classNames = {u"Only"_s};
    FeedRandom random(FeedRandom::roll({3, 3, 3, 3, 3, 3}) + QList<double>{0.0, 0.0});
    CharacterGenerator generator(std::make_shared<const GameSystem>(system), random);
    std::vector<int> drawn(entries);
    Character character;
    for (int k = 0; k < grid; ++k) {
        random.draws = 0;
        random.values[18] = random.values[19] = double(k) / grid;
        generator.generate(character, Method::Average, false);
        QCOMPARE(character.characterClass.index, 0);
        ++drawn[size_t(character.race.index)];
    }
    const auto [fewest, most] = std::minmax_element(drawn.begin(), drawn.end());
    QCOMPARE(*fewest, grid / entries);
    QCOMPARE(*most, grid / entries + 1);
    // The values k / 2^18 below 10,001 / 30,000: 87,390.07 of them, so 87,391 (k from 0).
    QCOMPARE(std::accumulate(drawn.begin(), drawn.begin() + 10001, 0), 87391);
}

// The draw taken over the count, or over the entries when the list holds fewer than the count
// says or the count is below 1: a draw of 0.99 picks the last entry of those it is taken over.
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
    FeedRandom random(FeedRandom::roll({3, 3, 3, 3, 3, 3}) + QList<double>{0.99, 0.99});
    CharacterGenerator generator(std::make_shared<const GameSystem>(system), random);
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
    CharacterGenerator generator(std::make_shared<const GameSystem>(system), random);
    const Character character = generator.generate(Method::Organic, true);
    // The two draws are made, though nothing is drawn, and the hit-point rolls.
    QCOMPARE(random.draws, 48 + 2 + 19);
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
    CharacterGenerator generator(std::make_shared<const GameSystem>(system), random);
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
                      QList<double>{sampleDraw(1), sampleDraw(1)} + QList<double>(19, 0.0) +
                      FeedRandom::roll({5, 5, 5, 5, 5, 5}));
    CharacterGenerator generator(std::make_shared<const GameSystem>(system), random);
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
    FeedRandom random;
    CharacterGenerator generator(std::make_shared<const GameSystem>(sampleSystem()), random);
    const Character character = generator.withClass(generator.withClass(Character(), 1), index);
    QCOMPARE(character.characterClass.index, name.isEmpty() ? -1 : index);
    QCOMPARE(character.characterClass.name, name);
    QCOMPARE(character.characterClass.record.has_value(), record);
    QStringList picked;
    for (const Skill& skill : character.characterClass.skills)
        picked.append(skill.name + u' ' + skill.keyAbility);
    QCOMPARE(picked, skills);
    QVERIFY(!generator.system().classes[2].has_value()); // a pick reads the system, never fills it
}

// The skills of a class are looked up once per system: another system given to the generator is
// looked up anew, never served what the one before gave. A skill row that no line filled, or
// beyond the table, is two empty texts.
void TestCharacterGenerator::classSkillsKeptWithTheirSystem()
{
    GameSystem system = sampleSystem();
    FeedRandom random;
    CharacterGenerator generator(std::make_shared<const GameSystem>(system), random);
    const QList<Skill> first = generator.withClass(Character(), 1).characterClass.skills;
    QCOMPARE(first[1].name, u"Lore"_s);
    // Kept: the same list again, not a new one looked up.
    QCOMPARE(generator.withClass(Character(), 1).characterClass.skills.constData(),
             first.constData());

    system.skills[1].name = u"History"_s;
    generator.setSystem(std::make_shared<const GameSystem>(system));
    QCOMPARE(generator.withClass(Character(), 1).characterClass.skills[1].name, u"History"_s);

    system.skillCount = 3;
    system.skills.resize(1);
    system.classAt(1).parseLine(u"Scholar;d4;1:2;MMO;4;OOO"_s, 3);
    generator.setSystem(std::make_shared<const GameSystem>(system));
    const QList<Skill> skills = generator.withClass(Character(), 1).characterClass.skills;
    QCOMPARE(skills.size(), 3);
    QCOMPARE(skills[0].name, u"Climb"_s);
    QCOMPARE(skills[1].name + skills[1].keyAbility + skills[2].name + skills[2].keyAbility,
             QString());
}

// The generator holds the system it generates from: the caller may let go of it, and only
// another system given in its place lets it go.
void TestCharacterGenerator::holdsItsSystem()
{
    FeedRandom random;
    auto system = std::make_shared<const GameSystem>(namedSystem());
    const std::weak_ptr<const GameSystem> watched = system;
    CharacterGenerator generator(std::move(system), random);
    QVERIFY(!watched.expired());
    const Character character = generator.generate(Method::Average, false);
    QCOMPARE(character.systemName, u"Named Rules"_s);
    QVERIFY(character.race.index >= 0);

    generator.setSystem(std::make_shared<const GameSystem>());
    QVERIFY(watched.expired());
    QCOMPARE(generator.generate(Method::Average, false).race.index, -1);
}

// Generate draws the name after the class, the given name before the family name, then one
// option of every trait line in file order, from the same source.
void TestCharacterGenerator::nameAndTraitsDrawnAfterTheClass()
{
    const GameSystem system = namedSystem();
    // Organic with Elite: eight draws a score.
    FeedRandom random(QList<double>(48, FeedRandom::face(3)) +
                      QList<double>{sampleDraw(1), sampleDraw(0), entryDraw(2, 3), entryDraw(0, 2),
                                    entryDraw(3, 4), entryDraw(1, 2)});
    CharacterGenerator generator(std::make_shared<const GameSystem>(system), random);
    const Character character = generator.generate(Method::Organic, true);
    QCOMPARE(random.draws, 48 + 2 + 4 + 19);
    QCOMPARE(character.race.name, u"Strong"_s);
    QCOMPARE(character.characterClass.name, u"Soldier"_s);
    QCOMPARE(character.name, u"Ogg Stone"_s);
    QCOMPARE(character.traits.size(), 2);
    QCOMPARE(character.traits[0].label, u"Mood"_s);
    QCOMPARE(character.traits[0].option, u"grim"_s);
    QCOMPARE(character.traits[1].label, u"Wants"_s);
    QCOMPARE(character.traits[1].option, u"fame"_s);
    QCOMPARE(character.method, Method::Organic);
    QVERIFY(character.elite);
    QCOMPARE(character.systemName, u"Named Rules"_s);
}

// Each draw from a names or traits list is uniform over the whole list: the first and the last
// entry, and entries past 100,000, which a draw through five digits would miss.
void TestCharacterGenerator::everyEntryCanBeDrawn_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("value"); // of the draw; NaN for the middle of the entry's share

    const double middle = std::nan("");
    QTest::newRow("one entry") << 1 << 0 << middle;
    QTest::newRow("first of seven") << 7 << 0 << 0.0;
    QTest::newRow("last of seven") << 7 << 6 << middle;
    QTest::newRow("last of seven, a draw just below 1") << 7 << 6 << 0.9999999999999999;
    QTest::newRow("the 100,001st") << 150000 << 100000 << middle;
    QTest::newRow("the 100,002nd, a hair above its share's start")
        << 150000 << 100001 << 100001.0 / 150000 + 1e-12;
    QTest::newRow("last of 150,000") << 150000 << 149999 << middle;
    QTest::newRow("one just below the next share") << 150000 << 123456 << 123457.0 / 150000 - 1e-12;
}

void TestCharacterGenerator::everyEntryCanBeDrawn()
{
    QFETCH(int, entries);
    QFETCH(int, index);
    QFETCH(double, value);
    if (std::isnan(value))
        value = entryDraw(index, entries);
    QStringList list;
    for (int i = 0; i < entries; ++i)
        list.append(QString::number(i));
    GameSystem system = sampleSystem();
    system.names = {{u"*"_s, list, {}}};
    system.traits = {{u"Entry"_s, list}};
    FeedRandom random(FeedRandom::roll({3, 3, 3, 3, 3, 3}) +
                      QList<double>{sampleDraw(0), sampleDraw(0), value, value});
    CharacterGenerator generator(std::make_shared<const GameSystem>(system), random);
    const Character character = generator.generate(Method::Average, false);
    QCOMPARE(random.draws, 18 + 2 + 2 + 19);
    QCOMPARE(character.name, QString::number(index));
    QCOMPARE(character.traits.value(0).option, QString::number(index));
}

// The names a race draws from: its own line wherever it stands, else the "*" line, else none
// (and no draw); a line without family names gives the given name alone.
void TestCharacterGenerator::namesOfTheRace_data()
{
    QTest::addColumn<int>("race");
    QTest::addColumn<QList<NameList>>("names");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("nameDraws");

    const NameList strong{u"Strong"_s, {u"Brak"_s}, {u"Stone"_s}};
    const NameList everyRace{u"*"_s, {u"Ann"_s}, {u"Reed"_s}};
    const NameList givenOnly{u"Plain"_s, {u"Tam"_s}, {}};
    QTest::newRow("its own line") << 1 << QList<NameList>{everyRace, strong} << u"Brak Stone"_s
                                  << 2;
    QTest::newRow("its own line after the \"*\" line")
        << 1 << QList<NameList>{strong, everyRace} << u"Brak Stone"_s << 2;
    QTest::newRow("no line of its own: the \"*\" line")
        << 0 << QList<NameList>{strong, everyRace} << u"Ann Reed"_s << 2;
    QTest::newRow("no line and no \"*\": no name")
        << 0 << QList<NameList>{strong} << QString() << 0;
    QTest::newRow("no family names") << 0 << QList<NameList>{givenOnly, everyRace} << u"Tam"_s << 1;
    QTest::newRow("no race picked: no name") << -1 << QList<NameList>{everyRace} << QString() << 0;
}

void TestCharacterGenerator::namesOfTheRace()
{
    QFETCH(int, race);
    QFETCH(QList<NameList>, names);
    QFETCH(QString, name);
    QFETCH(int, nameDraws);
    GameSystem system = sampleSystem();
    system.names.assign(names.begin(), names.end());
    if (race < 0)
        system.raceNames.clear();
    FeedRandom random(FeedRandom::roll({3, 3, 3, 3, 3, 3}) +
                      QList<double>{sampleDraw(std::max(race, 0)), sampleDraw(0)});
    CharacterGenerator generator(std::make_shared<const GameSystem>(system), random);
    const Character character = generator.generate(Method::Average, false);
    QCOMPARE(character.race.index, race);
    QCOMPARE(character.name, name);
    QCOMPARE(random.draws, 18 + 2 + nameDraws + 19);
    QVERIFY(character.traits.isEmpty());
}

// A race picked by hand draws a new name for that race and keeps the traits; picking a class,
// Reroll Scores and the race handler of a Generate keep both and draw nothing for them.
void TestCharacterGenerator::picksKeepWhatTheyDoNotDraw()
{
    const GameSystem system = namedSystem();
    FeedRandom random;
    random.afterwards = 0.0;
    CharacterGenerator generator(std::make_shared<const GameSystem>(system), random);
    const Character generated = generator.generate(Method::Average, false);
    QCOMPARE(generated.race.name, u"Plain"_s);
    QCOMPARE(generated.name, u"Ann"_s);
    const QList<PickedTrait> traits = generated.traits;
    QCOMPARE(traits.size(), 2);
    const auto keeps = [&](const Character& character, const QString& name) {
        QCOMPARE(character.name, name);
        QCOMPARE(character.traits.size(), traits.size());
        for (qsizetype i = 0; i < traits.size(); ++i) {
            QCOMPARE(character.traits[i].label, traits[i].label);
            QCOMPARE(character.traits[i].option, traits[i].option);
        }
    };

    qsizetype draws = random.draws;
    const Character strong = generator.withRace(generated, 1);
    keeps(strong, u"Ann"_s);
    QCOMPARE(random.draws, draws);
    const Character scholar = generator.withClass(strong, 1);
    keeps(scholar, u"Ann"_s);
    QCOMPARE(random.draws, draws + 19); // the hit-point rolls of its die
    QCOMPARE(scholar.baseScores, strong.baseScores);
    draws = random.draws;

    random.values =
        QList<double>(random.draws, 0.0) + QList<double>{entryDraw(1, 3), entryDraw(1, 2)};
    const Character renamed = generator.withNameDrawn(strong);
    QCOMPARE(random.draws, draws + 2);
    keeps(renamed, u"Dunna Hill"_s);
    QCOMPARE(renamed.hitPointRolls, strong.hitPointRolls);

    draws = random.draws;
    const Character rerolled = generator.withScoresRolled(renamed, Method::HighPower, true);
    QCOMPARE(random.draws, draws + 2 * 30);
    keeps(rerolled, u"Dunna Hill"_s);
    QCOMPARE(rerolled.hitPointRolls, strong.hitPointRolls);
    QCOMPARE(rerolled.method, Method::HighPower);
    QVERIFY(rerolled.elite);
    QCOMPARE(rerolled.systemName, u"Named Rules"_s);
}

// A Generate that keeps the race or the class takes the same draws in the same order as one
// that keeps neither: only the kept pick differs, and the name is drawn for the race picked.
void TestCharacterGenerator::keptPicksTakeTheirDraws_data()
{
    QTest::addColumn<int>("keptRace");
    QTest::addColumn<int>("keptClass");
    QTest::addColumn<QString>("race");
    QTest::addColumn<QString>("characterClass");
    QTest::addColumn<QString>("name");

    // The draws pick Strong and Scholar, and the names' third and second entries.
    QTest::newRow("nothing kept") << -1 << -1 << u"Strong"_s << u"Scholar"_s << u"Ogg Hill"_s;
    QTest::newRow("the race kept") << 0 << -1 << u"Plain"_s << u"Scholar"_s << u"Bo"_s;
    QTest::newRow("the drawn race kept") << 1 << -1 << u"Strong"_s << u"Scholar"_s << u"Ogg Hill"_s;
    QTest::newRow("the class kept") << -1 << 0 << u"Strong"_s << u"Soldier"_s << u"Ogg Hill"_s;
    QTest::newRow("an entry without a record kept")
        << 2 << 3 << u"Again"_s << u"Beyond"_s << u"Bo"_s;
    QTest::newRow("both kept") << 0 << 0 << u"Plain"_s << u"Soldier"_s << u"Bo"_s;
}

void TestCharacterGenerator::keptPicksTakeTheirDraws()
{
    QFETCH(int, keptRace);
    QFETCH(int, keptClass);
    QFETCH(QString, race);
    QFETCH(QString, characterClass);
    QFETCH(QString, name);
    const GameSystem system = namedSystem();
    const QList<double> draws = FeedRandom::roll({3, 4, 5, 6, 1, 2}) +
                                QList<double>{sampleDraw(1),   sampleDraw(1),   entryDraw(2, 3),
                                              entryDraw(1, 2), entryDraw(3, 4), entryDraw(1, 2)} +
                                FeedRandom::hitPointRolls(0.99);
    FeedRandom random(draws);
    CharacterGenerator generator(std::make_shared<const GameSystem>(system), random);
    const Character character =
        generator.generate(Method::Average, false, KeptPicks{keptRace, keptClass});
    QCOMPARE(character.race.name, race);
    QCOMPARE(character.characterClass.name, characterClass);
    QCOMPARE(character.name, name);
    // The "*" line has no family names: its name takes one draw where Strong's takes two, and
    // the traits and the hit-point rolls take the draws after the name's.
    const qsizetype nameDraws = race == u"Strong" ? 2 : 1;
    QCOMPARE(random.draws, 18 + 2 + nameDraws + 2 + 19);
    // The rolls are drawn anew, also for a kept class, on the die of the class picked.
    const int faces = characterClass == u"Soldier" ? 10 : characterClass == u"Scholar" ? 4 : 0;
    QCOMPARE(character.hitPointRolls.back(), faces);
    QCOMPARE(character.baseScores.score(0), 9);
    QCOMPARE(character.scores.score(0), race == u"Strong" ? 11 : 9);
    // Soldier has one class skill, Scholar two, an entry without a record none.
    const qsizetype skills = characterClass == u"Soldier"   ? 1
                             : characterClass == u"Scholar" ? 2
                                                            : 0;
    QCOMPARE(character.characterClass.skills.size(), skills);

    // Without a keep, the same draws give the drawn race and class.
    FeedRandom again(draws);
    CharacterGenerator plain(std::make_shared<const GameSystem>(system), again);
    const Character drawn = plain.generate(Method::Average, false);
    QCOMPARE(drawn.race.name, u"Strong"_s);
    QCOMPARE(drawn.characterClass.name, u"Scholar"_s);
    QCOMPARE(drawn.baseScores, character.baseScores);
}

// New Traits draws one option of every trait line and nothing else: the scores, the race, the
// class and the name stay, and only the traits' draws are taken.
void TestCharacterGenerator::newTraitsDrawOnlyTheTraits()
{
    const GameSystem system = namedSystem();
    FeedRandom random;
    random.afterwards = 0.0;
    CharacterGenerator generator(std::make_shared<const GameSystem>(system), random);
    const Character generated = generator.withRace(generator.generate(Method::Average, false), 1);
    const qsizetype draws = random.draws;
    random.values = QList<double>(draws, 0.0) + QList<double>{entryDraw(2, 4), entryDraw(1, 2)};
    const Character redrawn = generator.withTraitsDrawn(generated);
    QCOMPARE(random.draws, draws + 2);
    QCOMPARE(redrawn.traits.size(), 2);
    QCOMPARE(redrawn.traits[0].label, u"Mood"_s);
    QCOMPARE(redrawn.traits[0].option, u"merry"_s);
    QCOMPARE(redrawn.traits[1].option, u"fame"_s);
    QCOMPARE(redrawn.name, generated.name);
    QCOMPARE(redrawn.baseScores, generated.baseScores);
    QCOMPARE(redrawn.scores, generated.scores);
    QCOMPARE(redrawn.race, generated.race);
    QCOMPARE(redrawn.characterClass, generated.characterClass);
}

// The same seed gives the same names and traits, batch after batch; another seed others.
void TestCharacterGenerator::seededRunsRepeatTheirNames()
{
    const GameSystem system = namedSystem();
    const auto batch = [&](std::uint64_t seed) {
        SystemRandom random(seed);
        CharacterGenerator generator(std::make_shared<const GameSystem>(system), random);
        QStringList shown;
        for (int i = 0; i < 200; ++i) {
            const Character character = generator.generate(Method::Average, false);
            shown.append(character.name + u'|' + character.traits.value(0).option + u'|' +
                         character.traits.value(1).option);
        }
        return shown;
    };
    const QStringList first = batch(7);
    QCOMPARE(batch(7), first);
    QVERIFY(batch(8) != first);
    // Every name and every option comes up in a batch of this size.
    const QString all = first.join(u'\n');
    for (const QString& each :
         {u"Ann|"_s, u"Bo|"_s, u"Brak "_s, u"Dunna "_s, u"Ogg "_s, u" Stone|"_s, u" Hill|"_s,
          u"|calm|"_s, u"|sour|"_s, u"|merry|"_s, u"|grim|"_s, u"|gold"_s, u"|fame"_s})
        QVERIFY2(all.contains(each), qPrintable(each));
}

void TestCharacterGenerator::drawsComeInTheirOrder_data()
{
    QTest::addColumn<Method>("method");
    QTest::addColumn<bool>("elite");
    QTest::addColumn<bool>("withNames");
    QTest::addColumn<int>("dice"); // the draws of the dice

    QTest::newRow("average") << Method::Average << false << false << 18;
    QTest::newRow("organic") << Method::Organic << false << false << 24;
    QTest::newRow("high power, elite") << Method::HighPower << true << false << 60;
    QTest::newRow("average, names and traits") << Method::Average << false << true << 18;
    QTest::newRow("organic, elite, names and traits") << Method::Organic << true << true << 48;
}

// Each command's reseeds and draws, recorded in order ('s' a reseed, 'd' a draw): Generate
// reseeds once, then draws the dice, one a die (two with Elite), the race, the class, the name
// (the "*" line of race 0 has no family names), one option of each trait line and the hit-point
// rolls of levels 2 to 20; Reroll Scores reseeds and draws the dice; a race picked draws nothing,
// another class picked its hit-point rolls (the same one again
// nothing), a name drawn again only the name.
void TestCharacterGenerator::drawsComeInTheirOrder()
{
    QFETCH(Method, method);
    QFETCH(bool, elite);
    QFETCH(bool, withNames);
    QFETCH(int, dice);
    const GameSystem system = withNames ? namedSystem() : sampleSystem();
    FeedRandom random;
    CharacterGenerator generator(std::make_shared<const GameSystem>(system), random);
    const QByteArray roll = 's' + QByteArray(dice, 'd');
    const QByteArray person = withNames ? "d"
                                          "dd"
                                        : "";

    const QByteArray hitPoints(19, 'd');
    const Character generated = generator.generate(method, elite);
    QCOMPARE(random.calls, roll + "dd" + person + hitPoints);
    QCOMPARE(generated.race.index, 0);
    random.calls.clear();
    const Character rerolled = generator.withScoresRolled(generated, method, elite);
    QCOMPARE(random.calls, roll);
    random.calls.clear();
    const Character strong = generator.withRace(rerolled, 1);
    QCOMPARE(random.calls, ""_ba);
    const Character scholar = generator.withClass(strong, 1);
    QCOMPARE(random.calls, hitPoints);
    random.calls.clear();
    QCOMPARE(generator.withClass(scholar, 1).hitPointRolls, scholar.hitPointRolls);
    QCOMPARE(random.calls, ""_ba); // the same class again
    generator.withNameDrawn(scholar);
    QCOMPARE(random.calls, withNames ? "dd"_ba : ""_ba); // Strong's given and family names
}

QTEST_APPLESS_MAIN(TestCharacterGenerator)

void TestCharacterGenerator::generateIntoACharacterMatchesAFreshOne_data()
{
    QTest::addColumn<Method>("method");
    QTest::addColumn<bool>("elite");
    QTest::addColumn<bool>("withNames");
    QTest::newRow("names and traits") << Method::Average << false << true;
    QTest::newRow("high power, Elite") << Method::HighPower << true << true;
    QTest::newRow("no names or traits") << Method::Organic << false << false;
}

// A batch that generates into one character gets what a fresh one gets each time, whatever
// the one before left in it: a name from another race's lists or none, a record or none, more
// traits than the system has.
void TestCharacterGenerator::generateIntoACharacterMatchesAFreshOne()
{
    QFETCH(Method, method);
    QFETCH(bool, elite);
    QFETCH(bool, withNames);
    const GameSystem system = withNames ? namedSystem() : sampleSystem();
    SystemRandom freshRandom(5), reusedRandom(5);
    const auto shared = std::make_shared<const GameSystem>(system);
    CharacterGenerator freshGenerator(shared, freshRandom), reusedGenerator(shared, reusedRandom);
    Character reused;
    reused.name = u"Left over"_s;
    reused.traits = {{u"A"_s, u"a"_s}, {u"B"_s, u"b"_s}, {u"C"_s, u"c"_s}};
    reused.characterClass = {1, u"Scholar"_s, system.classes[1], {{u"Lore"_s, u"Int"_s}}, {}};
    reused.race = {1, u"Strong"_s, system.races[1]};
    QSet<QString> seen;
    for (int i = 0; i < 300; ++i) {
        Character fresh = freshGenerator.generate(method, elite);
        reusedGenerator.generate(reused, method, elite);
        if (i % 3 == 0) {
            // The entries without a slot, as --race and --class pick them after a Generate.
            fresh = freshGenerator.withClass(freshGenerator.withRace(fresh, 2), 3);
            reused = reusedGenerator.withClass(reusedGenerator.withRace(reused, 2), 3);
        }
        QCOMPARE(reused.baseScores, fresh.baseScores);
        QCOMPARE(reused.scores, fresh.scores);
        QCOMPARE(reused.race.index, fresh.race.index);
        QCOMPARE(reused.race.name, fresh.race.name);
        QCOMPARE(reused.race.record.has_value(), fresh.race.record.has_value());
        if (fresh.race.record)
            QCOMPARE(reused.race.record->abilities(), fresh.race.record->abilities());
        QCOMPARE(reused.characterClass.index, fresh.characterClass.index);
        QCOMPARE(reused.characterClass.name, fresh.characterClass.name);
        QCOMPARE(reused.characterClass.record.has_value(), fresh.characterClass.record.has_value());
        if (fresh.characterClass.record)
            QCOMPARE(reused.characterClass.record->hitDie(), fresh.characterClass.record->hitDie());
        QCOMPARE(reused.characterClass.skills.size(), fresh.characterClass.skills.size());
        QCOMPARE(reused.name, fresh.name);
        QCOMPARE(reused.hitPointRolls, fresh.hitPointRolls);
        QCOMPARE(reused.traits.size(), fresh.traits.size());
        for (qsizetype t = 0; t < fresh.traits.size(); ++t) {
            QCOMPARE(reused.traits[t].label, fresh.traits[t].label);
            QCOMPARE(reused.traits[t].option, fresh.traits[t].option);
        }
        QCOMPARE(reused.method, method);
        QCOMPARE(reused.elite, elite);
        QCOMPARE(reused.systemName, system.name);
        seen.insert(QString::number(fresh.race.index) + u'/' +
                    QString::number(fresh.characterClass.index));
    }
    // The batch went through every race and class entry, the ones without a record too.
    QCOMPARE(seen.size(), 2 * 2 + 1);
}

#include "tst_character_generator.moc"
