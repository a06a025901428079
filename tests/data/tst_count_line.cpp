/*
 * Checks how readCount() turns one line of text into a count, and which LoadError kind it throws
 * for a line that it refuses. Qt Test calls each _data() function first and then runs the slot of
 * the same name once per row, so a new case is a new row.
 */
#include "data/CountLine.h"
#include "data/LoadError.h"

#include <QTest>

class TestCountLine final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsCount_data();
    void readsCount();
    void rejectsCount_data();
    void rejectsCount();
};

void TestCountLine::readsCount_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("count");

    QTest::newRow("plain") << QStringLiteral("12") << 12;
    QTest::newRow("largest") << QStringLiteral("32767") << 32767;
    QTest::newRow("blanks and sign") << QStringLiteral(" \t+7 ") << 7;
    // Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4; rounding halves up would
    // break only the first of these two rows.
    QTest::newRow("half rounds to even, down") << QStringLiteral("2.5") << 2;
    QTest::newRow("half rounds to even, up") << QStringLiteral("3.5") << 4;
    QTest::newRow("over half") << QStringLiteral("2.500001") << 3;
    QTest::newRow("leading zeros") << QStringLiteral("0000000042") << 42;
    QTest::newRow("trailing point") << QStringLiteral("5.") << 5;
    QTest::newRow("negative") << QStringLiteral("-3") << -3;
    QTest::newRow("smallest") << QStringLiteral("-32768") << -32768;
    QTest::newRow("rounds into range") << QStringLiteral("32767.4") << 32767;
}

void TestCountLine::readsCount()
{
    QFETCH(QString, line);
    QFETCH(int, count);
    QCOMPARE(int(readCount(line)), count);
}

void TestCountLine::rejectsCount_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("kind");

    const int mismatch = int(FailureKind::TypeMismatch);
    const int overflow = int(FailureKind::Overflow);
    QTest::newRow("empty") << QString() << mismatch;
    QTest::newRow("letters") << QStringLiteral("abc") << mismatch;
    QTest::newRow("end line with a blank") << QStringLiteral("//End ") << mismatch;
    QTest::newRow("lone point") << QStringLiteral(".") << mismatch;
    QTest::newRow("blank inside") << QStringLiteral("1 2") << mismatch;
    QTest::newRow("exponent") << QStringLiteral("1e3") << mismatch;
    QTest::newRow("one too many") << QStringLiteral("32768") << overflow;
    // Rounding comes before the range check: 32767.5 lies halfway and goes to the even 32768, one
    // past the largest count, while 32767.4 in readsCount_data() still rounds to 32767.
    QTest::newRow("rounds out of range") << QStringLiteral("32767.5") << overflow;
    QTest::newRow("far too many") << QStringLiteral("99999999999999999999999") << overflow;
    QTest::newRow("below smallest") << QStringLiteral("-32769") << overflow;
}

void TestCountLine::rejectsCount()
{
    QFETCH(QString, line);
    QFETCH(int, kind);
    try {
        readCount(line);
        // Reached only when readCount() returns; without it a row whose line is wrongly accepted
        // would pass.
        QFAIL("the count was accepted");
    } catch (const LoadError& error) {
        QCOMPARE(int(error.kind), kind);
    }
}

QTEST_APPLESS_MAIN(TestCountLine)
#include "tst_count_line.moc"
