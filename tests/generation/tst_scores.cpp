/*
 * Tests the rolling of six ability scores: how a random value becomes a die face, which dice a
 * score adds up, how many values a roll draws and how often the scores turn up. The tests of exact
 * results feed a ScoreRoller from a FeedRandom with known values, so their outcome can be worked
 * out by hand. The statistical and seeding tests use SystemRandom instead. Whole rolls are
 * compared as scoreText writes them, two digits and a slash for a score, in the order rolled.
 */
#include "generation/CharacterTexts.h"
#include "generation/ScoreRoller.h"
#include "support/FeedRandom.h"

#include <QTest>
#include <map>

using namespace Qt::StringLiterals;

class TestScores final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dieFormula_data();
    void dieFormula();
    void rollsExactDice_data();
    void rollsExactDice();
    void fewerDiceLeaveTheLastRollsDiceOut();
    void drawsPerCall_data();
    void drawsPerCall();
    void distributionMatchesDice_data();
    void distributionMatchesDice();
    void unseededRollsInOneInstantDiffer();
    void seededRollsRepeat();
};

// The rows fit one rule: the value times 100000 is rounded to a whole number, and the die is its
// remainder by 6, plus 1. So 0.00005 gives 5 and shows a 6, while 0.00006 gives 6, whose remainder
// 0 shows a 1. In the single-precision row, rounding in double precision would give 1 and show a
// 2.
void TestScores::dieFormula_data()
{
    QTest::addColumn<double>("r");
    QTest::addColumn<int>("die");

    QTest::newRow("zero") << 0.0 << 1;
    QTest::newRow("n = 5") << 0.00005 << 6;
    QTest::newRow("n = 6 wraps") << 0.00006 << 1;
    QTest::newRow("half rounds to even, down") << 0.000025 << 3; // 2.5 -> 2
    QTest::newRow("half rounds to even, up") << 0.000035 << 5;   // 3.5 -> 4
    // Just above one half in double precision, exactly one half in single precision: 0.
    QTest::newRow("single-precision step") << 0.000005000000001 << 1;
    QTest::newRow("largest value reaches 100000") << 0.9999999999 << 5; // 100000 mod 6 = 4
}

void TestScores::dieFormula()
{
    QFETCH(double, r);
    QFETCH(int, die);
    QCOMPARE(int(dieFromValue(r)), die);
}

// Faces stand in the order the roller draws them, with the dice of one score together before those
// of the next.
void TestScores::rollsExactDice_data()
{
    QTest::addColumn<Method>("method");
    QTest::addColumn<bool>("elite");
    QTest::addColumn<QList<int>>("faces");
    QTest::addColumn<QString>("text");

    QList<int> three;
    for (int score = 0; score < 6; ++score)
        three << 1 << 1 << (score == 5 ? 1 : 6); // 8 each, then 3
    QTest::newRow("average sums three dice")
        << Method::Average << false << three << u"08/08/08/08/08/03/"_s;

    // The 1 comes second, so the lowest die must be found by its value: leaving out the last one
    // would give 6 + 1 + 6 = 13.
    QList<int> four;
    for (int score = 0; score < 6; ++score)
        four << 6 << 1 << 6 << 6; // the 1 drops out
    QTest::newRow("organic drops the lowest of four")
        << Method::Organic << false << four << u"18/18/18/18/18/18/"_s;

    // The kept dice stand second, fourth and fifth; simply taking the first three would give 2 + 5
    // + 1 = 8.
    QList<int> five;
    for (int score = 0; score < 6; ++score)
        five << 2 << 5 << 1 << 5 << 3; // 5 + 5 + 3
    QTest::newRow("high power keeps three of five")
        << Method::HighPower << false << five << u"13/13/13/13/13/13/"_s;

    // Elite: first, second per slot; the second replaces only when greater.
    QList<int> elite;
    // With Elite the pairs 2 5, 4 4 and 6 1 make 5 + 4 + 6 = 15. The last row reads the same list
    // singly, so its first two scores are 2 + 5 + 4 = 11 and 4 + 6 + 1 = 11, and it stops after 18
    // of the 36 values.
    elite << 2 << 5 << 4 << 4 << 6 << 1; // slots 5, 4, 6
    for (int score = 1; score < 6; ++score)
        elite << 3 << 2 << 3 << 3 << 1 << 2; // slots 3, 3, 2
    QTest::newRow("elite keeps the greater of two")
        << Method::Average << true << elite << u"15/08/08/08/08/08/"_s;

    // The same values without Elite: one draw a die, so the first three of the six.
    QTest::newRow("without elite one value a die")
        << Method::Average << false << elite << u"11/11/08/06/08/06/"_s;
}

void TestScores::rollsExactDice()
{
    QFETCH(Method, method);
    QFETCH(bool, elite);
    QFETCH(QList<int>, faces);
    QFETCH(QString, text);

    QList<double> values;
    for (int face : faces)
        values.append(FeedRandom::face(face));
    FeedRandom random(values);
    ScoreRoller roller(random);
    const AbilityScores scores = roller.roll(method, elite);
    QCOMPARE(scoreText(scores), text);
    // Ties the numeric accessor to the text: index 0 must be the score written first.
    QCOMPARE(scores.score(0), qint16(text.left(2).toShort()));
}

// A roll of three dice after one of five on the same roller: the two dice that the five-dice
// roll left untaken are no part of the next.
void TestScores::fewerDiceLeaveTheLastRollsDiceOut()
{
    QList<double> values;
    for (int score = 0; score < 6; ++score)
        for (int face : {6, 6, 6, 5, 5})
            values.append(FeedRandom::face(face));
    // Three dice for six scores. If the 5s of the roll before were still among the dice, a score
    // would come out as 5 + 5 + 1 = 11 instead of 3.
    for (int die = 0; die < 18; ++die)
        values.append(FeedRandom::face(1));
    FeedRandom random(values);
    ScoreRoller roller(random);
    QCOMPARE(scoreText(roller.roll(Method::HighPower, false)), u"18/18/18/18/18/18/"_s);
    QCOMPARE(scoreText(roller.roll(Method::Average, false)), u"03/03/03/03/03/03/"_s);
}

// The count is six scores times the dice of the method, doubled by Elite: 6 * 5 * 2 = 60 for the
// last row. It does not depend on the faces, so Elite draws its second value even when the first
// cannot be beaten.
void TestScores::drawsPerCall_data()
{
    QTest::addColumn<Method>("method");
    QTest::addColumn<bool>("elite");
    QTest::addColumn<int>("draws");

    QTest::newRow("average") << Method::Average << false << 18;
    QTest::newRow("organic") << Method::Organic << false << 24;
    QTest::newRow("high power") << Method::HighPower << false << 30;
    QTest::newRow("average, elite") << Method::Average << true << 36;
    QTest::newRow("organic, elite") << Method::Organic << true << 48;
    QTest::newRow("high power, elite") << Method::HighPower << true << 60;
}

void TestScores::drawsPerCall()
{
    QFETCH(Method, method);
    QFETCH(bool, elite);
    QFETCH(int, draws);
    FeedRandom random;
    ScoreRoller roller(random);
    const AbilityScores scores = roller.roll(method, elite);
    QCOMPARE(random.draws, draws);
    // One reseed for the whole call, not one for a score or a die.
    QCOMPARE(random.reseeds, 1);
    QCOMPARE(scoreText(scores), u"03/03/03/03/03/03/"_s); // every value 0 shows a 1
}

// The exact chance of each score 3 to 18 for the dice of a method, from every outcome of them.
static std::map<int, double> exactDistribution(int dice, bool elite)
{
    std::map<int, double> chances;
    std::vector<int> faces(size_t(dice), 1);
    // With Elite a die is the greater of two, which is a given face in 2 * face - 1 of 36
    // outcomes: 1 for a 1, 11 for a 6.
    const auto weight = [&](int face) { return elite ? (2.0 * face - 1) / 36.0 : 1.0 / 6.0; };
    for (;;) {
        std::vector<int> sorted = faces;
        // Sorts a copy, greatest first, because faces itself is the counter that the steps below
        // advance.
        std::sort(sorted.rbegin(), sorted.rend());
        double chance = 1;
        for (int face : faces)
            chance *= weight(face);
        chances[sorted[0] + sorted[1] + sorted[2]] += chance;
        // Counts like an odometer with digits 1 to 6: leading 6s go back to 1 and the next die
        // rises by one, so 6 6 1 becomes 1 1 2. When all dice were 6, the outcomes are exhausted.
        size_t at = 0;
        while (at < faces.size() && faces[at] == 6)
            faces[at++] = 1;
        if (at == faces.size())
            break;
        ++faces[at];
    }
    return chances;
}

void TestScores::distributionMatchesDice_data()
{
    QTest::addColumn<Method>("method");
    QTest::addColumn<bool>("elite");
    for (int method = 0; method < 3; ++method)
        for (int elite = 0; elite < 2; ++elite)
            QTest::addRow("method %d, elite %d", method, elite) << Method(method) << bool(elite);
}

void TestScores::distributionMatchesDice()
{
    QFETCH(Method, method);
    QFETCH(bool, elite);
    // A fixed seed keeps the verdict from changing between runs; the limit below would otherwise
    // reject about one correct run in a thousand.
    SystemRandom random(20261222);
    ScoreRoller roller(random);
    std::map<int, int> counts;
    constexpr int rolls = 10000;
    for (int i = 0; i < rolls; ++i) {
        const AbilityScores scores = roller.roll(method, elite);
        for (int score = 0; score < 6; ++score)
            ++counts[scores.score(score)];
    }
    const std::map<int, double> chances = exactDistribution(diceForMethod(method), elite);
    // Chi-square over the scores, with the rare ones pooled so that every bin expects at least 5.
    double chiSquare = 0, pooledExpected = 0, pooledObserved = 0;
    int bins = 0;
    // The map runs from 3 upwards, so a rare low score is carried into the next one. For three
    // dice with Elite, a 3 is expected 60000 / 46656 = 1.3 times and shares a bin with the 4s.
    for (const auto& [score, chance] : chances) {
        QVERIFY(score >= 3 && score <= 18);
        pooledExpected += chance * rolls * 6;
        pooledObserved += counts[score];
        if (pooledExpected >= 5) {
            chiSquare += std::pow(pooledObserved - pooledExpected, 2) / pooledExpected;
            pooledExpected = pooledObserved = 0;
            ++bins;
        }
    }
    // 0.1% critical values of the chi-square distribution for 9 to 15 degrees of freedom.
    const double critical[] = {27.88, 29.59, 31.26, 32.91, 34.53, 36.12, 37.70};
    // Guards the index below: 10 to 16 bins leave 9 to 15 degrees of freedom, which are entries 0
    // to 6 of the table.
    QVERIFY(bins >= 10 && bins <= 16);
    QVERIFY2(chiSquare < critical[bins - 1 - 9], qPrintable(QString::number(chiSquare)));
}

// Every roll reseeds the program's generator; rolls made one right after another, within the
// same millisecond, must still be independent.
void TestScores::unseededRollsInOneInstantDiffer()
{
    SystemRandom random;
    ScoreRoller roller(random);
    QStringList rolls;
    for (int i = 0; i < 200; ++i)
        rolls.append(scoreText(roller.roll(Method::Average, false)));
    // Neighbours are compared before removeDuplicates, which would destroy the order this check
    // needs.
    int repeats = 0;
    for (int i = 1; i < rolls.size(); ++i)
        repeats += rolls[i] == rolls[i - 1];
    QCOMPARE(repeats, 0);
    rolls.removeDuplicates();
    QVERIFY(rolls.size() > 190);
}

void TestScores::seededRollsRepeat()
{
    SystemRandom first(7), second(7), other(8);
    ScoreRoller a(first), b(second), c(other);
    QString fromFirst, fromSecond, fromOther;
    // The rollers take turns, so the equality also requires that the draws of one generator do not
    // disturb another's.
    for (int i = 0; i < 20; ++i) {
        fromFirst += scoreText(a.roll(Method::HighPower, true));
        fromSecond += scoreText(b.roll(Method::HighPower, true));
        fromOther += scoreText(c.roll(Method::HighPower, true));
    }
    QCOMPARE(fromFirst, fromSecond);
    QVERIFY(fromFirst != fromOther);
}

QTEST_APPLESS_MAIN(TestScores)
#include "tst_scores.moc"
