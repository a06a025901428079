/*
 * Checks the save bases in three ways: a SaveTable used directly, single lines put through
 * readSavesLine, and whole files built from one minimal rules text with a Saves section added. The
 * files go through the fixture's load, which gives something true on failure and leaves its result
 * in fixture.system, or through reviewSystemFile, which lists warnings with their lines. Generated
 * bases rise in a fixed pattern, so an expected value follows from the first number alone.
 */
#include "LoaderFixture.h"
#include "data/SaveTable.h"
#include "data/SystemFileWarnings.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The save bases by grade: the rule, the lines of the Saves section, and how the loader and the
// review read them.
class TestSaveTable final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot ending in _data with the slot of the same name without it: the first
    // fills a table, the second runs once for each row.
    void rule_data();
    void rule();
    void readsALine_data();
    void readsALine();
    void loadKeepsTheFirstLineOfAGrade();
    void loadStartsWithoutLines();
    void reviewWarns_data();
    void reviewWarns();
};

namespace {
const QByteArray minimal = "//RaceCount\n1\n//End\n//Races\nA;+0,+0,+0,+0,+0,+0,\n//End\n"
                           "//SkillCount\n1\n//End\n//Skills\nClimb;Str\n//End\n"
                           "//ClassCount\n2\n//End\n//Classes\nC;d6;1:2;OOO;2;O\n"
                           "D;d8;1:1;OPP;2;O\n//End\n"_ba; // classes in lines 17 and 18

// Twenty bases from `first`, one more every two levels.
QByteArray basesFrom(int first)
{
    // Integer division gives levels 1 and 2 the same base: basesFrom(-5) starts -5, -5, -4, -4 and
    // ends at -5 + 19 / 2 = 4.
    QByteArray bases;
    for (int level = 1; level <= 20; ++level)
        bases += (level > 1 ? "\\" : "") + QByteArray::number(first + (level - 1) / 2);
    return bases;
}

// Joins code and line into one text, such as saves-line-skipped:21, so a single list comparison
// checks which warnings came, where, and in what order.
QStringList codesAndLines(const SystemFileReview& review)
{
    QStringList found;
    for (const SystemFileWarning& warning : review.warnings)
        found.append(warning.code + u':' + QString::number(warning.line));
    return found;
}
} // namespace

void TestSaveTable::rule_data()
{
    QTest::addColumn<int>("grade");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("base"); // -1 for none

    QTest::newRow("good, 1") << int(SaveGrade::Good) << 1 << 2;
    QTest::newRow("good, 2") << int(SaveGrade::Good) << 2 << 3;
    QTest::newRow("good, 3") << int(SaveGrade::Good) << 3 << 3;
    QTest::newRow("good, 20") << int(SaveGrade::Good) << 20 << 12;
    QTest::newRow("poor, 1") << int(SaveGrade::Poor) << 1 << 0;
    QTest::newRow("poor, 3") << int(SaveGrade::Poor) << 3 << 1;
    QTest::newRow("poor, 5") << int(SaveGrade::Poor) << 5 << 1;
    QTest::newRow("poor, 20") << int(SaveGrade::Poor) << 20 << 6;
    QTest::newRow("moderate, 1") << int(SaveGrade::Moderate) << 1 << 1;
    QTest::newRow("moderate, 2") << int(SaveGrade::Moderate) << 2 << -1;
    QTest::newRow("moderate, 20") << int(SaveGrade::Moderate) << 20 << -1;
}

// Without lines: a good save 2 + L/2, a poor one L/3, a moderate one +1 at level 1 and none
// above; a line replaces its grade's bases at every level, the other grades keep the rule.
void TestSaveTable::rule()
{
    QFETCH(int, grade);
    QFETCH(int, level);
    QFETCH(int, base);
    SaveTable table;
    // A missing base turns into the column's -1. That stays unambiguous because the bases the rule
    // gives in these rows are 0 or higher.
    QCOMPARE(table.base(SaveGrade(grade), level).value_or(-1), base);
    // Starting at 40 puts the line's bases at 40 to 49, clear of the rule's, which reach 12 at
    // most in these rows, so a result tells which source it came from.
    SavesLine line = readSavesLine(QString(u"Good;"_s + QString::fromLatin1(basesFrom(40))));
    QVERIFY(line.grade);
    table.setLine(*line.grade, line.bases);
    const int expected = SaveGrade(grade) == SaveGrade::Good ? 40 + (level - 1) / 2 : base;
    QCOMPARE(table.base(SaveGrade(grade), level).value_or(-1), expected);
}

void TestSaveTable::readsALine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("grade"); // -1 when skipped
    QTest::addColumn<QList<int>>("bases");
    QTest::addColumn<QString>("misfit");

    // Begins 1\1\2\2 and ends 10\10. The broken rows cut this text by position, so they rely on a
    // first base of one digit and a last one of two.
    const QString bases = QString::fromLatin1(basesFrom(1));
    QList<int> counted;
    for (int level = 1; level <= 20; ++level)
        counted.append(1 + (level - 1) / 2);
    QTest::newRow("moderate") << u"Moderate;"_s + bases << int(SaveGrade::Moderate) << counted
                              << QString();
    QTest::newRow("good") << u"Good;"_s + bases << int(SaveGrade::Good) << counted << QString();
    QTest::newRow("signs and two digits")
        << u"Poor;+0\\-1\\+99\\-99\\07\\1\\1\\1\\1\\1\\1\\1\\1\\1\\1\\1\\1\\1\\1\\1"_s
        << int(SaveGrade::Poor)
        << QList<int>{0, -1, 99, -99, 7, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1} << QString();
    QTest::newRow("grade in another case")
        << u"moderate;"_s + bases << -1 << QList<int>() << u"its grade is none of"_s;
    QTest::newRow("blank after the grade")
        << u"Good ;"_s + bases << -1 << QList<int>() << u"its grade is none of"_s;
    QTest::newRow("no ;") << u"Good"_s << -1 << QList<int>() << u"no ';'"_s;
    QTest::newRow("nineteen bases") << u"Good;"_s + bases.left(bases.lastIndexOf(u'\\')) << -1
                                    << QList<int>() << u"it gives 19 bases, not 20"_s;
    QTest::newRow("twenty-one bases")
        << u"Good;"_s + bases + u"\\1"_s << -1 << QList<int>() << u"more than 20"_s;
    // mid(2) drops the first base with its backslash, and the backslash put in front leaves an
    // empty base there. The count stays 20, so the complaint has to be about base 1.
    QTest::newRow("an empty base")
        << u"Good;\\"_s + bases.mid(2) << -1 << QList<int>() << u"base 1 is not"_s;
    // Replaces the final 10 by 100 and keeps 20 bases, so nothing but the third digit is at fault.
    QTest::newRow("three digits") << u"Good;"_s + bases.left(bases.size() - 2) + u"100"_s << -1
                                  << QList<int>() << u"base 20 is not"_s;
    QTest::newRow("a blank in a base")
        << u"Good; 1"_s + bases.mid(1) << -1 << QList<int>() << u"base 1 is not"_s;
    QTest::newRow("a sign alone") << u"Good;+"_s + bases.mid(1) << -1 << QList<int>()
                                  << u"base 1 is not"_s;
    QTest::newRow("two signs") << u"Good;+-1"_s + bases.mid(1) << -1 << QList<int>()
                               << u"base 1 is not"_s;
    QTest::newRow("a digit that is not ASCII")
        << u"Good;\u0661"_s + bases.mid(1) << -1 << QList<int>() << u"base 1 is not"_s;
    QTest::newRow("a sign that is not ASCII")
        << u"Good;\u22121"_s + bases.mid(1) << -1 << QList<int>() << u"base 1 is not"_s;
}

void TestSaveTable::readsALine()
{
    QFETCH(QString, line);
    QFETCH(int, grade);
    QFETCH(QList<int>, bases);
    QFETCH(QString, misfit);
    const SavesLine read = readSavesLine(line);
    QCOMPARE(read.grade.has_value(), grade >= 0);
    // A skipped line has no bases to compare; what counts is that its reason contains the row's
    // fragment.
    if (grade < 0) {
        QVERIFY2(read.misfit.contains(misfit), qPrintable(read.misfit));
        return;
    }
    QCOMPARE(int(*read.grade), grade);
    QVERIFY(read.misfit.isEmpty());
    QList<int> readBases;
    for (const qint8 base : read.bases)
        readBases.append(base);
    QCOMPARE(readBases, bases);
}

// The first line for a grade wins; a line that does not fit is skipped and fails nothing.
void TestSaveTable::loadKeepsTheFirstLineOfAGrade()
{
    LoaderFixture fixture;
    // The Poor line stands behind both a repeated and an unreadable one, so its check below also
    // shows that skipping a line does not stop the section.
    QVERIFY(!fixture.load(minimal + "//Saves\nModerate;" + basesFrom(-5) + "\nModerate;" +
                          basesFrom(1) + "\nGood;x\nPoor;" + basesFrom(9) + "\n//End\n//EOF\n"));
    const SaveTable& saves = fixture.system.saves;
    QCOMPARE(saves.base(SaveGrade::Moderate, 1), -5);
    QCOMPARE(saves.base(SaveGrade::Moderate, 20), 4);
    QVERIFY(!saves.hasLine(SaveGrade::Good));
    // With its only line skipped, Good falls back on the rule: 2 + 20 / 2 = 12.
    QCOMPARE(saves.base(SaveGrade::Good, 20), 12);
    QCOMPARE(saves.base(SaveGrade::Poor, 3), 10);
    QCOMPARE(fixture.system.classNames.size(), 2);
}

// The section belongs to its own file: the next load starts without its lines.
void TestSaveTable::loadStartsWithoutLines()
{
    LoaderFixture fixture;
    QVERIFY(!fixture.load(minimal + "//Saves\nModerate;" + basesFrom(1) + "\n//End\n//EOF\n"));
    QVERIFY(fixture.system.saves.hasLine(SaveGrade::Moderate));
    QVERIFY(!fixture.load(minimal + "//EOF\n"));
    QCOMPARE(fixture.system.saves, SaveTable());
    // A file that fails after its Saves section keeps nothing of it either.
    QVERIFY(!fixture.load(minimal + "//Saves\nModerate;" + basesFrom(1) + "\n//End\n//EOF\n"));
    // The count x cannot be read, and it comes after a complete Saves section, so the load fails
    // with Good bases already behind it.
    QVERIFY(fixture.load("//Saves\nGood;" + basesFrom(1) + "\n//End\n//RaceCount\nx\n//End\n"));
    QVERIFY(!fixture.load(minimal + "//EOF\n"));
    QCOMPARE(fixture.system.saves, SaveTable());
}

void TestSaveTable::reviewWarns_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("message"); // of the first warning

    // replace changes its array in place, so it works on a copy of the const text. C gets two
    // moderate saves and D one, yet each is expected to give one warning.
    const QByteArray moderateClasses = QByteArray(minimal)
                                           .replace("C;d6;1:2;OOO;2;O", "C;d6;1:2;MMO;2;O")
                                           .replace("D;d8;1:1;OPP;2;O", "D;d8;1:1;OPM;2;O");
    QTest::newRow("a moderate save without a Moderate line: once a class")
        << moderateClasses + "//EOF\n"
        << QStringList{u"moderate-save-undefined:17"_s, u"moderate-save-undefined:18"_s}
        << u"class 'C' has a moderate save, but no 'Saves' line gives the moderate bases"_s;
    // The section follows the classes and still prevents the warnings, so a class cannot be judged
    // before the rest of the file has been seen.
    QTest::newRow("a Moderate line after the classes")
        << moderateClasses + "//Saves\nModerate;" + basesFrom(1) + "\n//End\n//EOF\n"
        << QStringList() << QString();
    QTest::newRow("a Moderate line that does not fit gives none")
        << moderateClasses + "//Saves\nModerate;1\n//End\n//EOF\n"
        << QStringList{u"moderate-save-undefined:17"_s, u"moderate-save-undefined:18"_s,
                       u"saves-line-skipped:21"_s}
        << QString();
    // The trailing backslash begins a 21st, empty base, which is reported as one too many and not
    // as unreadable.
    QTest::newRow("a line that does not fit")
        << minimal + "//Saves\nGood;" + basesFrom(1) + "\\\n//End\n//EOF\n"
        << QStringList{u"saves-line-skipped:21"_s}
        << u"the saves line is skipped: it gives more than 20 bases"_s;
    QTest::newRow("a grade twice")
        << minimal + "//Saves\nPoor;" + basesFrom(1) + "\nPoor;" + basesFrom(2) + "\n//End\n//EOF\n"
        << QStringList{u"saves-repeated:22"_s}
        << u"the poor bases come a second time (first in line 21) and are skipped"_s;
    QTest::newRow("a hit die that is not a die")
        << QByteArray(minimal).replace("D;d8;", "D;d 8;") + "//EOF\n"
        << QStringList{u"hit-die-unreadable:18"_s}
        << u"class 'D' has hit die 'd 8', which is not a die"_s;
    // Blanks around the die, a capital D and a leading 1 are accepted; the blank inside the die in
    // the row above is not.
    QTest::newRow("hit dice that are dice")
        << QByteArray(minimal).replace("C;d6;", "C; 1D1000 ;").replace("D;d8;", "D;D2;") + "//EOF\n"
        << QStringList() << QString();
}

void TestSaveTable::reviewWarns()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, expected);
    QFETCH(QString, message);
    LoaderFixture fixture;
    // Turns the rows' LF into CRLF, so they cover two-character line ends as well; the line
    // numbers stay the same.
    const QString path = fixture.write(QByteArray(file).replace("\n", "\r\n"));
    const SystemFileReview review = reviewSystemFile(path, GameSystem());
    QCOMPARE(codesAndLines(review), expected);
    QVERIFY(!review.failure);
    // Taking the first warning relies on the list comparison above, which ends the test on a
    // mismatch: a row with a message also expects at least one warning.
    if (!message.isEmpty())
        QVERIFY2((*review.warnings.begin()).message.contains(message),
                 qPrintable((*review.warnings.begin()).message));
    // In "D;d 8;" the die starts at column 2, counted from 0, and is 3 long with its blank.
    for (const SystemFileWarning& warning : review.warnings)
        if (warning.code == u"hit-die-unreadable")
            QCOMPARE(std::pair(warning.column, warning.length), std::pair(2, 3));
    // Warnings do not make a file unusable: the loader has to accept the same file.
    QVERIFY(!fixture.loadPath(path));
}

QTEST_APPLESS_MAIN(TestSaveTable)

#include "tst_save_table.moc"
