/*
 * Checks the attack bonuses of the three progressions in each form they are given in: as text, as
 * numbers and as a whole table. Qt Test runs a _data function first and then calls its test once
 * for each row added there. The expected bonuses are written out by hand for levels 1 to 20, so
 * they do not lean on the code under test. The table test builds its expected rows with
 * attackBonusText, whose results the first test has pinned down.
 */
#include "generation/AttackBonus.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestAttackBonus final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bonusesOfEachLevel_data();
    void bonusesOfEachLevel();
    void attacksOfALevel_data();
    void attacksOfALevel();
    void tables_data();
    void tables();
};

// Every level of the three progressions, as the attack table shows it.
void TestAttackBonus::bonusesOfEachLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("threeQuarter");
    QTest::addColumn<QString>("half");

    // Indexed by level - 1, with the columns in the order full, three-quarter, half. A further
    // attack comes at 5 less as long as it is still at least +1: +11 gives +11/+6/+1, while +5
    // stands alone.
    const char* const rows[20][3] = {
        {"+1", "+0", "+0"},
        {"+2", "+1", "+1"},
        {"+3", "+2", "+1"},
        {"+4", "+3", "+2"},
        {"+5", "+3", "+2"},
        {"+6/+1", "+4", "+3"},
        {"+7/+2", "+5", "+3"},
        {"+8/+3", "+6/+1", "+4"},
        {"+9/+4", "+6/+1", "+4"},
        {"+10/+5", "+7/+2", "+5"},
        {"+11/+6/+1", "+8/+3", "+5"},
        {"+12/+7/+2", "+9/+4", "+6/+1"},
        {"+13/+8/+3", "+9/+4", "+6/+1"},
        {"+14/+9/+4", "+10/+5", "+7/+2"},
        {"+15/+10/+5", "+11/+6/+1", "+7/+2"},
        {"+16/+11/+6/+1", "+12/+7/+2", "+8/+3"},
        {"+17/+12/+7/+2", "+12/+7/+2", "+8/+3"},
        {"+18/+13/+8/+3", "+13/+8/+3", "+9/+4"},
        {"+19/+14/+9/+4", "+14/+9/+4", "+9/+4"},
        {"+20/+15/+10/+5", "+15/+10/+5", "+10/+5"},
    };
    for (int level = 1; level <= 20; ++level) {
        const auto& row = rows[level - 1];
        QTest::addRow("level %d", level)
            << level << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1])
            << QString::fromLatin1(row[2]);
    }
}

void TestAttackBonus::bonusesOfEachLevel()
{
    QFETCH(int, level);
    QFETCH(QString, full);
    QFETCH(QString, threeQuarter);
    QFETCH(QString, half);
    QCOMPARE(attackBonusText(AttackProgression::Full, level), full);
    QCOMPARE(attackBonusText(AttackProgression::ThreeQuarter, level), threeQuarter);
    QCOMPARE(attackBonusText(AttackProgression::Half, level), half);
    // The base bonus is the first of the text's bonuses.
    QCOMPARE(u'+' + QString::number(baseAttackBonus(AttackProgression::ThreeQuarter, level)),
             threeQuarter.section(u'/', 0, 0));
}

// The bonuses as numbers, best first, for the forms that write them one by one.
void TestAttackBonus::attacksOfALevel_data()
{
    QTest::addColumn<int>("progression");
    QTest::addColumn<int>("level");
    QTest::addColumn<QList<int>>("bonuses");

    // The first bonus is given even when it is 0, though a further one has to be at least 1.
    QTest::newRow("a base bonus of 0 is written")
        << int(AttackProgression::Half) << 1 << QList<int>{0};
    QTest::newRow("a second attack at 6") << int(AttackProgression::Full) << 6 << QList<int>{6, 1};
    // Three quarters of 7 levels, rounded down, is 5; 5 - 5 = 0 is below 1, so no second attack
    // follows.
    QTest::newRow("none at 5 less than 1")
        << int(AttackProgression::ThreeQuarter) << 7 << QList<int>{5};
    QTest::newRow("four attacks at most")
        << int(AttackProgression::Full) << 20 << QList<int>{20, 15, 10, 5};
    // At 20 the list ends by itself, since 5 - 5 = 0. Here the limit of four shows: 30, 25, 20, 15
    // would otherwise go on with 10.
    QTest::newRow("past the table still four")
        << int(AttackProgression::Full) << 30 << QList<int>{30, 25, 20, 15};
}

void TestAttackBonus::attacksOfALevel()
{
    QFETCH(int, progression);
    QFETCH(int, level);
    QFETCH(QList<int>, bonuses);
    const AttackBonuses made = attackBonuses(AttackProgression(progression), level);
    QCOMPARE(QList<int>(made.begin(), made.end()), bonuses);
}

void TestAttackBonus::tables_data()
{
    QTest::addColumn<int>("progression");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");

    // The length counts every character. For the full progression that is 148 for the bonuses, 31
    // for the level digits (9 + 2 * 11), 20 tabs and 38 for the 19 line ends, which makes 237.
    QTest::newRow("full") << int(AttackProgression::Full) << 237 << u"1\t+1"_s
                          << u"20\t+20/+15/+10/+5"_s;
    QTest::newRow("three-quarter")
        << int(AttackProgression::ThreeQuarter) << 194 << u"1\t+0"_s << u"20\t+15/+10/+5"_s;
    QTest::newRow("half") << int(AttackProgression::Half) << 157 << u"1\t+0"_s << u"20\t+10/+5"_s;
}

// A row a level from 1 to 20, "level TAB bonuses", joined by CR LF and with none at the end.
void TestAttackBonus::tables()
{
    QFETCH(int, progression);
    QFETCH(int, length);
    QFETCH(QString, first);
    QFETCH(QString, last);
    const AttackProgression kind = AttackProgression(progression);
    const QString table = attackTable(kind);
    QCOMPARE(table.size(), length);
    const QStringList rows = table.split(u"\r\n"_s);
    // A line end after the last row would give a 21st, empty entry here.
    QCOMPARE(rows.size(), 20);
    QCOMPARE(rows.first(), first);
    QCOMPARE(rows.last(), last);
    for (int level = 1; level <= 20; ++level)
        QCOMPARE(rows[level - 1], QString::number(level) + u'\t' + attackBonusText(kind, level));
}

QTEST_APPLESS_MAIN(TestAttackBonus)
#include "tst_attack_bonus.moc"
