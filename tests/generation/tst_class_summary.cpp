/*
 * Tests the summary made from a class record and a game system, along with the attack tables and
 * the modifier text. The summary tests parse a class line into a CharacterClass, pass it with a
 * GameSystem to summarizeClass and compare single fields of the result. The record's marks say
 * which of the system's skills are class skills, so the line, the skill count and the skill list
 * have to fit together. The other tests call attackTable and modifierText directly, row by row
 * from their _data functions.
 */
#include "generation/ClassSummary.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestClassSummary final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void attackTables_data();
    void attackTables();
    void chosenTable_data();
    void chosenTable();
    void saves_data();
    void saves();
    void skillPointsAndClassSkills();
    void unfilledSkillRow();
    void modifiers_data();
    void modifiers();
};

void TestClassSummary::attackTables_data()
{
    QTest::addColumn<QString>("bab");
    QTest::addColumn<int>("length");
    QTest::addColumn<QStringList>("rows"); // levels 1, 6, 8, 12, 16 and 20

    // At full progression the bonus is the level itself. A further attack, 5 lower, is added as
    // long as it is at least +1: level 12 gives 12, 7 and 2, and the next would be -3.
    QTest::newRow("full") << u"1:1"_s << 237 << QStringList{u"1\t+1"_s,
                                                            u"6\t+6/+1"_s,
                                                            u"8\t+8/+3"_s,
                                                            u"12\t+12/+7/+2"_s,
                                                            u"16\t+16/+11/+6/+1"_s,
                                                            u"20\t+20/+15/+10/+5"_s};
    // Levels times 3 / 4, rounded down: level 1 gives 0 and level 16 gives 12.
    QTest::newRow("three-quarter")
        << u"3:4"_s << 194 << QStringList{u"1\t+0"_s,     u"6\t+4"_s,         u"8\t+6/+1"_s,
                                          u"12\t+9/+4"_s, u"16\t+12/+7/+2"_s, u"20\t+15/+10/+5"_s};
    // Levels / 2, rounded down: level 8 gives 4, still a single attack, and level 12 gives 6 and
    // with it a second one at +1.
    QTest::newRow("half") << u"1:2"_s << 157
                          << QStringList{u"1\t+0"_s,     u"6\t+3"_s,     u"8\t+4"_s,
                                         u"12\t+6/+1"_s, u"16\t+8/+3"_s, u"20\t+10/+5"_s};
}

void TestClassSummary::attackTables()
{
    QFETCH(QString, bab);
    QFETCH(int, length);
    QFETCH(QStringList, rows);
    const QString& table = attackTable(bab);
    // The total length also catches a change in the 14 levels that are not compared one by one.
    QCOMPARE(table.size(), length);
    QVERIFY(!table.endsWith(u"\r\n"_s));
    const QStringList levels = table.split(u"\r\n"_s);
    QCOMPARE(levels.size(), 20);
    const int shown[] = {1, 6, 8, 12, 16, 20};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(levels[shown[i] - 1], rows[i]);
}

void TestClassSummary::chosenTable_data()
{
    QTest::addColumn<QString>("bab");
    QTest::addColumn<QString>("table");

    QTest::newRow("exact 1:1") << u"1:1"_s << u"1:1"_s;
    QTest::newRow("exact 3:4") << u"3:4"_s << u"3:4"_s;
    // A blank makes the key a different one, and a key that is neither 1:1 nor 3:4 gets the half
    // table.
    QTest::newRow("leading blank") << u" 1:1"_s << u"1:2"_s;
    QTest::newRow("trailing blank") << u"3:4 "_s << u"1:2"_s;
    QTest::newRow("empty") << QString() << u"1:2"_s;
}

void TestClassSummary::chosenTable()
{
    QFETCH(QString, bab);
    QFETCH(QString, table);
    QCOMPARE(attackTable(bab), attackTable(table));
}

void TestClassSummary::saves_data()
{
    QTest::addColumn<QString>("letters");
    QTest::addColumn<QString>("good");
    QTest::addColumn<QString>("moderate");

    QTest::newRow("all good") << u"OOO"_s << u"Fortitude, Reflex, Will"_s << QString();
    // Position decides the save and the letter its list: O first puts Fortitude among the good
    // ones, and the two M put Reflex and Will among the moderate ones.
    QTest::newRow("good first, moderate rest") << u"OMM"_s << u"Fortitude"_s << u"Reflex, Will"_s;
    QTest::newRow("gap in the middle") << u"O-O"_s << u"Fortitude, Will"_s << QString();
    QTest::newRow("none") << u"---"_s << QString() << QString();
    QTest::newRow("moderate only last") << u"OOM"_s << u"Fortitude, Reflex"_s << u"Will"_s;
}

void TestClassSummary::saves()
{
    QFETCH(QString, letters);
    QFETCH(QString, good);
    QFETCH(QString, moderate);
    GameSystem system;
    CharacterClass record;
    // One skill mark, a dash, goes with the count of 1; the system can stay empty because no skill
    // is marked.
    record.parseLine(u"C;d6;1:1;"_s + letters + u";0;-"_s, 1);
    const ClassSummary summary = summarizeClass(record, system);
    QCOMPARE(summary.goodSaves, good);
    QCOMPARE(summary.moderateSaves, moderate);
}

void TestClassSummary::skillPointsAndClassSkills()
{
    GameSystem system;
    // The count matches the four skills below and the four marks in the class line.
    system.skillCount = 4;
    system.skills = {{u"Climb"_s, u"Str"_s},
                     {u"Lore"_s, u"Int"_s},
                     {u"Hide"_s, u"Dex"_s},
                     {u"Swim"_s, u"Str"_s}};
    CharacterClass record;
    // The marks O-O- pick the first and third skill, so Climb and Hide are listed in the system's
    // order while Lore and Swim are left out.
    record.parseLine(u"C;d8;3:4;OOO;0;O-O-"_s, 4);
    const ClassSummary summary = summarizeClass(record, system);
    QCOMPARE(summary.hitDie, u"d8"_s);
    // Zero points are written out and not left empty.
    QCOMPARE(summary.skillPoints, u"0 + Int modifier"_s);
    QCOMPARE(summary.classSkills, u"Climb (Str)\r\nHide (Dex)"_s);

    const CharacterClass none;
    // An empty record marks no skill, although the system has four.
    QCOMPARE(summarizeClass(none, system).classSkills, QString());
}

void TestClassSummary::unfilledSkillRow()
{
    GameSystem system;
    system.skillCount = 2;
    // resize adds two rows with empty name and ability, as when the system announces more skills
    // than it lists. The mark on the second still yields a line, with nothing around the brackets.
    system.skills.resize(2);
    CharacterClass record;
    record.parseLine(u"C;d8;3:4;OOO;5;-O"_s, 2);
    QCOMPARE(summarizeClass(record, system).classSkills, u" ()"_s);
}

void TestClassSummary::modifiers_data()
{
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("modifier");

    // (score - 10) / 2 rounded down: 7 gives -1.5 and so -2, while 10 and 11 both give +0.
    const QList<std::pair<int, const char16_t*>> table = {
        {-1, u"-6"}, {0, u"-5"},  {1, u"-5"},  {2, u"-4"},  {3, u"-4"},  {7, u"-2"},
        {8, u"-1"},  {9, u"-1"},  {10, u"+0"}, {11, u"+0"}, {12, u"+1"}, {13, u"+1"},
        {15, u"+2"}, {17, u"+3"}, {18, u"+4"}, {21, u"+5"}, {25, u"+7"}, {99, u"+44"}};
    for (const auto& [score, modifier] : table)
        QTest::addRow("%d", score) << score << QString::fromUtf16(modifier);
}

void TestClassSummary::modifiers()
{
    QFETCH(int, score);
    QFETCH(QString, modifier);
    QCOMPARE(modifierText(qint16(score)), modifier);
}

QTEST_APPLESS_MAIN(TestClassSummary)
#include "tst_class_summary.moc"
