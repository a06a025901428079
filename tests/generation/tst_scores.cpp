#include "generation/CharacterTexts.h"
#include "generation/ScoreRoller.h"
#include "support/FeedRandom.h"

#include <QTest>
#include <array>
#include <cmath>
#include <map>

using namespace Qt::StringLiterals;

class TestScores final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dieFormula_data();
    void dieFormula();
    void noValueBelowOneReachesPastTheEnd();
    void everyFaceTakesASixth();
    void diceAreFair();
    void rollsExactDice_data();
    void rollsExactDice();
    void fewerDiceLeaveTheLastRollsDiceOut();
    void drawsPerCall_data();
    void drawsPerCall();
    void distributionMatchesDice_data();
    void distributionMatchesDice();
    void meanOfEachMethod_data();
    void meanOfEachMethod();
    void engineGivesItsKnownValues();
    void reseedStartsAnotherStream();
    void unseededRollsInOneInstantDiffer();
    void seededRollsRepeat();
};

void TestScores::dieFormula_data()
{
    QTest::addColumn<double>("r");
    QTest::addColumn<int>("die");

    const double belowOne = std::nextafter(1.0, 0.0);
    QTest::newRow("zero") << 0.0 << 1;
    QTest::newRow("0.125") << 0.125 << 1;
    QTest::newRow("0.25") << 0.25 << 2;
    QTest::newRow("0.375") << 0.375 << 3;
    QTest::newRow("one half") << 0.5 << 4;
    QTest::newRow("just below one half") << std::nextafter(0.5, 0.0) << 3;
    QTest::newRow("0.625") << 0.625 << 4;
    QTest::newRow("0.75") << 0.75 << 5;
    QTest::newRow("0.875") << 0.875 << 6;
    QTest::newRow("the largest value below 1") << belowOne << 6;
    // Where the value's five digits gave 6, 3 and 5.
    QTest::newRow("0.00005") << 0.00005 << 1;
    QTest::newRow("0.000025") << 0.000025 << 1;
    QTest::newRow("0.9999999999") << 0.9999999999 << 6;
}

void TestScores::dieFormula()
{
    QFETCH(double, r);
    QFETCH(int, die);
    QCOMPARE(int(dieFromValue(r)), die);
}

// The values of the program's generator lie on the grid of 2^-53 in [0, 1). Its largest value,
// 1 - 2^-53, still shows a 6 and picks the last entry of a list of any length: the product
// rounds below the length. A value outside the range (a fake's) is held to the die and the list.
void TestScores::noValueBelowOneReachesPastTheEnd()
{
    SystemRandom random(3);
    for (int i = 0; i < 100000; ++i) {
        const double value = random.next();
        QVERIFY(value >= 0 && value < 1);
        QCOMPARE(std::ldexp(value, 53), std::floor(std::ldexp(value, 53)));
    }
    const double belowOne = std::nextafter(1.0, 0.0);
    QCOMPARE(belowOne, 1 - 0x1.0p-53);
    QCOMPARE(int(dieFromValue(belowOne)), 6);
    for (qsizetype entries = 1; entries <= 100000; ++entries)
        QCOMPARE(indexFromValue(belowOne, entries), entries - 1);
    for (qsizetype entries :
         {qsizetype(1) << 31, (qsizetype(1) << 40) + 7, (qsizetype(1) << 53) - 1})
        QCOMPARE(indexFromValue(belowOne, entries), entries - 1);
    QCOMPARE(int(dieFromValue(1.0)), 6);
    QCOMPARE(int(dieFromValue(-0.1)), 1);
    QCOMPARE(indexFromValue(1.0, 7), qsizetype(6));
}

// Over a grid of 2^20 equally spaced values each face takes 2^20 / 6 of them, to within one;
// five digits of the value rounded to the even face gave 1, 3 and 5 one part in 113 more.
void TestScores::everyFaceTakesASixth()
{
    constexpr int grid = 1 << 20;
    std::array<int, 7> faces{};
    for (int k = 0; k < grid; ++k)
        ++faces[size_t(dieFromValue(double(k) / grid))];
    QCOMPARE(faces[0], 0);
    for (int face = 1; face <= 6; ++face)
        QVERIFY2(faces[size_t(face)] == grid / 6 || faces[size_t(face)] == grid / 6 + 1,
                 qPrintable(QString::number(faces[size_t(face)])));
}

// Six million dice of the program's generator on a fixed seed against fair dice: a chi-square
// over the six faces: 3.0 (the dice of the five digits gave 156 on this seed).
void TestScores::diceAreFair()
{
    SystemRandom random(20270103);
    constexpr int dice = 6000000;
    std::array<double, 6> faces{};
    for (int i = 0; i < dice; ++i)
        ++faces[size_t(dieFromValue(random.next()) - 1)];
    double chiSquare = 0;
    for (double observed : faces)
        chiSquare += std::pow(observed - dice / 6.0, 2) / (dice / 6.0);
    // The 0.1% critical value of the chi-square distribution for 5 degrees of freedom.
    QVERIFY2(chiSquare < 20.52, qPrintable(QString::number(chiSquare)));
}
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

    QList<int> four;
    for (int score = 0; score < 6; ++score)
        four << 6 << 1 << 6 << 6; // the 1 drops out
    QTest::newRow("organic drops the lowest of four")
        << Method::Organic << false << four << u"18/18/18/18/18/18/"_s;

    QList<int> five;
    for (int score = 0; score < 6; ++score)
        five << 2 << 5 << 1 << 5 << 3; // 5 + 5 + 3
    QTest::newRow("high power keeps three of five")
        << Method::HighPower << false << five << u"13/13/13/13/13/13/"_s;

    // Elite: first, second per slot; the second replaces only when greater.
    QList<int> elite;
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

void TestScores::meanOfEachMethod_data()
{
    distributionMatchesDice_data();
}

// A million rolls of each method (six million scores) on a fixed seed: the mean score within
// four standard errors of the exact mean (10.5 for three dice; the dice of the five digits
// gave 10.4928, six standard errors low).
void TestScores::meanOfEachMethod()
{
    QFETCH(Method, method);
    QFETCH(bool, elite);
    double mean = 0, square = 0;
    for (const auto& [score, chance] : exactDistribution(diceForMethod(method), elite)) {
        mean += score * chance;
        square += double(score) * score * chance;
    }
    SystemRandom random(77);
    ScoreRoller roller(random);
    constexpr int rolls = 1000000;
    double sum = 0;
    for (int i = 0; i < rolls; ++i) {
        const AbilityScores scores = roller.roll(method, elite);
        for (int score = 0; score < 6; ++score)
            sum += scores.score(score);
    }
    const double error = std::sqrt((square - mean * mean) / (6.0 * rolls));
    const double rolled = sum / (6.0 * rolls);
    QVERIFY2(std::abs(rolled - mean) < 4 * error,
             qPrintable(u"%1 against %2"_s.arg(rolled, 0, 'f', 5).arg(mean, 0, 'f', 5)));
}

// SplitMix64 and xoshiro256** as published: SplitMix64's first words from 0, and the engine
// seeded from 0 by them.
void TestScores::engineGivesItsKnownValues()
{
    SplitMix64 spread(0);
    QCOMPARE(spread.next(), 0xE220A8397B1DCDAFu);
    QCOMPARE(spread.next(), 0x6E789E6AA1B965F4u);
    Xoshiro256 engine(0);
    QCOMPARE(engine.next(), 0x99EC5F36CB75F2B4u);
    QCOMPARE(engine.next(), 0xBF6E1F784956452Au);
    QCOMPARE(engine.next(), 0x1A5F849D4933E6E0u);
    engine.seed(20261222);
    QCOMPARE(engine.next(), 0x2464F2789882C9E0u);
    QCOMPARE(engine.nextUnit(), double(0x510FB6A95131E14Fu >> 11) * 0x1.0p-53);
}

// Without a seed, a reseed sets the generator anew: a copy that reseeds goes another way than
// one that does not. With a seed, a reseed changes nothing.
void TestScores::reseedStartsAnotherStream()
{
    const auto streams = [](SystemRandom random) {
        SystemRandom copy = random;
        copy.reseed();
        int same = 0;
        for (int i = 0; i < 20; ++i)
            same += random.next() == copy.next();
        return same;
    };
    QCOMPARE(streams(SystemRandom()), 0);
    QCOMPARE(streams(SystemRandom(5)), 20);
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
