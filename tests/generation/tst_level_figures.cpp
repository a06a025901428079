#include "generation/CharacterGenerator.h"
#include "generation/LevelFigures.h"
#include "support/FeedRandom.h"

#include <QTest>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

// A character at a level: hit points from its kept rolls, attacks, saves and skill points,
// against numbers worked out by hand.
class TestLevelFigures final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void figuresAtALevel_data();
    void figuresAtALevel();
    void levelOutsideIsHeld();
    void generatedRollsShowTheDie();
    void hitPointsFollowTheDie();
};

namespace {
constexpr int moderateMissing = -1000; // a save without a number, in the table below

// A character of the class `classLine` with the shown scores `scores` and the hit-point rolls
// `rolls` of levels 2 on (the rest 99, which no level below theirs may reach), figured with
// the save bases that `savesLines` give.
Character characterOf(const QString& classLine, const QList<int>& scores, const QList<int>& rolls,
                      const QStringList& savesLines)
{
    Character character;
    for (int i = 0; i < AbilityScores::count; ++i)
        character.scores.setScore(i, qint16(scores[i]));
    character.baseScores = character.scores;
    CharacterClass record;
    record.parseLine(classLine, 1);
    character.characterClass.index = 0;
    character.characterClass.name = record.name();
    character.characterClass.record = record;
    for (const QString& line : savesLines) {
        const SavesLine read = readSavesLine(line);
        Q_ASSERT(read.grade);
        character.characterClass.saves.setLine(*read.grade, read.bases);
    }
    character.hitPointRolls.fill(99);
    for (qsizetype i = 0; i < rolls.size(); ++i)
        character.hitPointRolls[size_t(i)] = qint16(rolls[i]);
    return character;
}

QList<int> rollsOfLevel20()
{
    QList<int> rolls;
    for (int i = 0; i < 19; ++i)
        rolls.append(i % 12 + 1); // 1 to 12, then 1 to 7: 78 + 28
    return rolls;
}
} // namespace

void TestLevelFigures::figuresAtALevel_data()
{
    QTest::addColumn<QString>("classLine");
    QTest::addColumn<QList<int>>("scores");
    QTest::addColumn<QList<int>>("rolls");
    QTest::addColumn<QStringList>("savesLines");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("hitPoints");    // -1 for none
    QTest::addColumn<QList<int>>("saves"); // Fortitude, Reflex, Will
    QTest::addColumn<QString>("line");

    const QString moderate =
        u"Moderate;+1\\1\\2\\2\\3\\3\\4\\4\\5\\5\\6\\6\\7\\7\\8\\8\\9\\9\\10\\10"_s;
    // Con +1: 8 + 1, then 3 + 1 and 3 + 1.
    QTest::newRow("d8, level 3")
        << u"Cleric;d8;3:4;OOO;3;O"_s << QList<int>{8, 10, 12, 10, 16, 10} << QList<int>{3, 3}
        << QStringList() << 3 << 17 << QList<int>{4, 3, 6}
        << u"Level 3 · HD 3d8+3 (17 hp) · Init +0 · Base Atk +2 · Melee +1 · Ranged +2 · "
           "Fort +4, Ref +3, Will +6 · Skill points 18"_s;
    // The first level's die at its maximum; Int +3 on 2 points.
    QTest::newRow("d4, level 1")
        << u"Mage;d4;1:2;PPO;2;O"_s << QList<int>{10, 14, 10, 16, 10, 10} << QList<int>()
        << QStringList() << 1 << 4 << QList<int>{0, 2, 2}
        << u"Level 1 · HD 1d4 (4 hp) · Init +2 · Base Atk +0 · Melee +0 · Ranged +2 · "
           "Fort +0, Ref +2, Will +2 · Skill points 20"_s;
    QTest::newRow("d10 written 1d10 with blanks, level 2")
        << u"Guard; 1d10 ;1:1;OPP;2;O"_s << QList<int>{10, 10, 10, 10, 10, 10} << QList<int>{10}
        << QStringList() << 2 << 20 << QList<int>{3, 0, 0}
        << u"Level 2 · HD 2d10 (20 hp) · Init +0 · Base Atk +2 · Melee +2 · Ranged +2 · "
           "Fort +3, Ref +0, Will +0 · Skill points 10"_s;
    // 12 + 2, the rolls' 106 and 19 times Con +2; four attacks; Int -1 on 4 points.
    QTest::newRow("d12, level 20")
        << u"Brute;D12;1:1;OPP;4;O"_s << QList<int>{18, 12, 14, 8, 9, 10} << rollsOfLevel20()
        << QStringList() << 20 << 158 << QList<int>{14, 7, 5}
        << u"Level 20 · HD 20d12+40 (158 hp) · Init +1 · Base Atk +20/+15/+10/+5 · "
           "Melee +24/+19/+14/+9 · Ranged +21/+16/+11/+6 · Fort +14, Ref +7, Will +5 · "
           "Skill points 69"_s;
    // Con -4: 6 - 4 = 2 at first level, then 1 - 4, 2 - 4 and 5 - 4 give 1 each and 6 - 4 two.
    QTest::newRow("d6, Con -4, level 5, moderate without a line")
        << u"Frail;d6;3:4;PMP;0;O"_s << QList<int>{10, 10, 3, 10, 10, 10} << QList<int>{1, 2, 6, 5}
        << QStringList() << 5 << 7 << QList<int>{-3, moderateMissing, 1}
        << u"Level 5 · HD 5d6-20 (7 hp) · Init +0 · Base Atk +3 · Melee +3 · Ranged +3 · "
           "Fort -3, Ref moderate, Will +1 · Skill points 8"_s;
    QTest::newRow("moderate without a line, level 1")
        << u"Frail;d6;3:4;PMP;0;O"_s << QList<int>{10, 10, 3, 10, 10, 10} << QList<int>()
        << QStringList() << 1 << 2 << QList<int>{-4, 1, 0}
        << u"Level 1 · HD 1d6-4 (2 hp) · Init +0 · Base Atk +0 · Melee +0 · Ranged +0 · "
           "Fort -4, Ref +1, Will +0 · Skill points 4"_s;
    QTest::newRow("moderate line, level 5")
        << u"Frail;d6;3:4;PMP;0;O"_s << QList<int>{10, 10, 3, 10, 10, 10} << QList<int>{1, 2, 6, 5}
        << QStringList{moderate} << 5 << 7 << QList<int>{-3, 3, 1}
        << u"Level 5 · HD 5d6-20 (7 hp) · Init +0 · Base Atk +3 · Melee +3 · Ranged +3 · "
           "Fort -3, Ref +3, Will +1 · Skill points 8"_s;
    // A Good and a Poor line replace the rule's bases; Dex -2 and Str -3 below zero.
    QTest::newRow("good and poor lines, level 20")
        << u"Scout;d8;1:2;OMP;9;O"_s << QList<int>{4, 6, 10, 10, 10, 10} << rollsOfLevel20()
        << QStringList{u"Good;0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\-9"_s,
                       u"Poor;+0\\+0\\+0\\+0\\+0\\+0\\+0\\+0\\+0\\+0\\+0\\+0\\+0\\+0\\+0\\+0\\+0\\+0\\+0\\99"_s,
                       moderate}
        << 20 << 8 + 106 << QList<int>{-9, 8, 99}
        << u"Level 20 · HD 20d8 (114 hp) · Init -2 · Base Atk +10/+5 · Melee +7/+2 · "
           "Ranged +8/+3 · Fort -9, Ref +8, Will +99 · Skill points 207"_s;
    QTest::newRow("hit die not a die")
        << u"Odd;x;1:1;OOP;1;O"_s << QList<int>{10, 10, 10, 10, 10, 10} << QList<int>{5}
        << QStringList() << 2 << -1 << QList<int>{3, 3, 0}
        << u"Level 2 · HD: hit die 'x' is not a die · Init +0 · Base Atk +2 · Melee +2 · "
           "Ranged +2 · Fort +3, Ref +3, Will +0 · Skill points 5"_s;
}

void TestLevelFigures::figuresAtALevel()
{
    QFETCH(QString, classLine);
    QFETCH(QList<int>, scores);
    QFETCH(QList<int>, rolls);
    QFETCH(QStringList, savesLines);
    QFETCH(int, level);
    QFETCH(int, hitPoints);
    QFETCH(QList<int>, saves);
    QFETCH(QString, line);
    const LevelFigures figures =
        levelFigures(characterOf(classLine, scores, rolls, savesLines), level);
    QCOMPARE(figures.level, level);
    QCOMPARE(figures.hitPoints.value_or(-1), hitPoints);
    QCOMPARE(figures.hitDiceText.isEmpty(), hitPoints < 0);
    QCOMPARE(figures.hitDieProblem.isEmpty(), hitPoints >= 0);
    const QList<int> shownSaves{figures.fortitude.value_or(moderateMissing),
                                figures.reflex.value_or(moderateMissing),
                                figures.will.value_or(moderateMissing)};
    QCOMPARE(shownSaves, saves);
    QCOMPARE(levelLine(figures), line);
    QCOMPARE(figures.skillPoints, figures.skillPointsPerLevel * (level + 3));
}

// A level outside 1 to 20 is figured at the nearest of them.
void TestLevelFigures::levelOutsideIsHeld()
{
    const Character character =
        characterOf(u"Brute;d12;1:1;OPP;4;O"_s, {10, 10, 10, 10, 10, 10}, rollsOfLevel20(), {});
    QCOMPARE(levelFigures(character, 0).level, 1);
    QCOMPARE(levelFigures(character, 0).hitPoints, 12);
    QCOMPARE(levelFigures(character, 21).level, 20);
    QCOMPARE(levelFigures(character, 21).hitPoints, 12 + 106);
}

// Generate keeps a roll of the class's die for each of levels 2 to 20, the draw's share of the
// die's faces; a class without a die keeps none.
void TestLevelFigures::generatedRollsShowTheDie()
{
    GameSystem system;
    system.skillCount = 1;
    system.classCount = 2;
    system.classes.resize(2);
    system.classAt(0).parseLine(u"Knight;d8;1:1;OOO;2;O"_s, 1);
    system.classAt(1).parseLine(u"Odd;d;1:1;OOO;2;O"_s, 1);
    system.classNames = {u"Knight"_s, u"Odd"_s};
    QList<double> values(18, FeedRandom::face(3));
    values.append(0.0);                    // the race, of none
    values.append(FeedRandom::draw(0, 2)); // the Knight
    for (int i = 0; i < 18; ++i)
        values.append(FeedRandom::draw(i % 8, 8));
    values.append(0.999999); // the highest face from the top of the range
    FeedRandom random(values);
    CharacterGenerator generator(std::make_shared<const GameSystem>(system), random);
    const Character knight = generator.generate(Method::Average, false);
    QCOMPARE(knight.characterClass.name, u"Knight"_s);
    for (int i = 0; i < 18; ++i)
        QCOMPARE(knight.hitPointRolls[size_t(i)], qint16(i % 8 + 1));
    QCOMPARE(knight.hitPointRolls[18], qint16(8));
    // The same class again keeps its rolls; another draws its own.
    const qsizetype draws = random.draws;
    QCOMPARE(generator.withClass(knight, 0).hitPointRolls, knight.hitPointRolls);
    QCOMPARE(random.draws, draws);
    const Character odd = generator.withClass(knight, 1);
    QCOMPARE(random.draws, draws + 19);
    QCOMPARE(odd.hitPointRolls, HitPointRolls{});
    QVERIFY(!levelFigures(odd, 20).hitPoints);
    random.values = QList<double>(random.draws, 0.0) + QList<double>(19, 0.999999);
    const Character again = generator.withClass(odd, 0);
    HitPointRolls highest;
    highest.fill(8);
    QCOMPARE(again.hitPointRolls, highest);
    QCOMPARE(levelFigures(odd, 20).hitDieProblem, u"hit die 'd' is not a die"_s);
}

// Over many seeded characters, each later level's gain less the Constitution modifier falls on
// the die's faces evenly, and the level 20 hit points less the fixed part follow the sum of 19
// dice (chi-square, p = 0.001).
void TestLevelFigures::hitPointsFollowTheDie()
{
    constexpr int faces = 8;
    GameSystem system;
    system.raceCount = 1;
    system.races.resize(1);
    system.raceAt(0).parseLine(u"Tough;+0,+0,+9,+0,+0,+0,"_s); // Con +1 or more
    system.raceNames = {u"Tough"_s};
    system.skillCount = 1;
    system.classCount = 1;
    system.classes.resize(1);
    system.classAt(0).parseLine(u"Knight;d8;1:1;OOO;2;O"_s, 1);
    system.classNames = {u"Knight"_s};
    SystemRandom random(20240601);
    CharacterGenerator generator(std::make_shared<const GameSystem>(system), random);

    constexpr int characters = 20000;
    std::vector<double> faceCounts(faces, 0.0);
    constexpr int lowest = 19, highest = 19 * faces;
    std::vector<double> sums(highest + 1, 0.0);
    for (int n = 0; n < characters; ++n) {
        const Character character = generator.generate(Method::Average, false);
        const int constitution = abilityModifier(character.scores.score(2));
        QVERIFY(constitution >= 1);
        int before = *levelFigures(character, 1).hitPoints;
        QCOMPARE(before, faces + constitution);
        for (int level = 2; level <= 20; ++level) {
            const int now = *levelFigures(character, level).hitPoints;
            const int roll = now - before - constitution;
            QVERIFY(roll >= 1 && roll <= faces);
            ++faceCounts[size_t(roll - 1)];
            before = now;
        }
        ++sums[size_t(before - faces - 20 * constitution)];
    }

    // The chi-square value of `counts` against `expected` shares, the critical value of its
    // degrees of freedom at p = 0.001 (Wilson and Hilferty).
    const auto fits = [](const std::vector<double>& counts, const std::vector<double>& shares) {
        double total = 0;
        for (double each : counts)
            total += each;
        double chiSquare = 0;
        for (size_t i = 0; i < counts.size(); ++i) {
            const double expected = shares[i] * total;
            chiSquare += (counts[i] - expected) * (counts[i] - expected) / expected;
        }
        const double freedom = double(counts.size() - 1);
        const double z = 3.0902; // the normal's 0.999 quantile
        const double a = 2.0 / (9.0 * freedom);
        const double critical = freedom * std::pow(1.0 - a + z * std::sqrt(a), 3.0);
        return chiSquare < critical;
    };
    QVERIFY(fits(faceCounts, std::vector<double>(faces, 1.0 / faces)));

    // The exact shares of the sum of 19 dice, by convolution; the tails pooled so that each
    // cell expects at least 5.
    std::vector<double> shares(highest + 1, 0.0);
    shares[0] = 1.0;
    for (int die = 0; die < 19; ++die) {
        std::vector<double> next(highest + 1, 0.0);
        for (int sum = 0; sum + 1 <= highest; ++sum)
            for (int face = 1; face <= faces && sum + face <= highest; ++face)
                next[size_t(sum + face)] += shares[size_t(sum)] / faces;
        shares = next;
    }
    std::vector<double> pooledCounts, pooledShares;
    double count = 0, share = 0;
    for (int sum = lowest; sum <= highest; ++sum) {
        count += sums[size_t(sum)];
        share += shares[size_t(sum)];
        if (share * characters >= 5 && (1.0 - share) >= 0) {
            pooledCounts.push_back(count);
            pooledShares.push_back(share);
            count = share = 0;
        }
    }
    pooledCounts.back() += count;
    pooledShares.back() += share;
    QVERIFY(pooledCounts.size() > 40);
    QVERIFY(fits(pooledCounts, pooledShares));
}

QTEST_APPLESS_MAIN(TestLevelFigures)

#include "tst_level_figures.moc"
