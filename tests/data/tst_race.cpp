#include "data/LoadError.h"
#include "data/Race.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestRace final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsLine_data();
    void readsLine();
    void rejectsBrokenLine_data();
    void rejectsBrokenLine();
    void keepsMembersReadBeforeFailure();
    void readsEachLineWholeIntoOneRecord();
    void readsAdjustments_data();
    void readsAdjustments();
    void quickAdjustmentReadsAsTheGeneral();
    void adjustmentsAtOnceReadAsEachField_data();
    void adjustmentsAtOnceReadAsEachField();
};

using Bonuses = QList<int>;

void TestRace::readsLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Bonuses>("bonuses");
    QTest::addColumn<QStringList>("abilities");

    QTest::newRow("example") << QStringLiteral("Sample;+2,-2,+0,+0,+1,+0,Keen eyes\\Nimble")
                             << QStringLiteral("Sample") << Bonuses{2, -2, 0, 0, 1, 0}
                             << QStringList{u"Keen eyes"_s, u"Nimble"_s};
    QTest::newRow("empty name, bare list") << QStringLiteral(";+0;+0;+0;+0;+0;+0;") << QString()
                                           << Bonuses{0, 0, 0, 0, 0, 0} << QStringList{QString()};
    QTest::newRow("two digits and blanks beside one digit")
        << QStringLiteral("Big ;10x 5y4 z-9 +1 99 Strong") << QStringLiteral("Big ")
        << Bonuses{10, 5, 4, -9, 1, 99} << QStringList{u"Strong"_s};
    QTest::newRow("list ends in backslash, doubled backslash")
        << QStringLiteral("R;+0;+0;+0;+0;+0;+0;A\\\\B\\") << QStringLiteral("R")
        << Bonuses{0, 0, 0, 0, 0, 0} << QStringList{u"A"_s, QString(), u"B"_s, QString()};
    QTest::newRow("a backslash alone, a blank ability")
        << QStringLiteral("R;+0;+0;+0;+0;+0;+0;\\ ") << QStringLiteral("R")
        << Bonuses{0, 0, 0, 0, 0, 0} << QStringList{QString(), u" "_s};
    QTest::newRow("signs and digits but for the last field, a blank and a digit")
        << QStringLiteral("R;-1,+2,-3,+4,-5, 6,x") << QStringLiteral("R")
        << Bonuses{-1, 2, -3, 4, -5, 6} << QStringList{u"x"_s};
    QTest::newRow("later semicolons are text")
        << QStringLiteral("A;+0;+1;+0;+0;+0;+0;x;y") << QStringLiteral("A")
        << Bonuses{0, 1, 0, 0, 0, 0} << QStringList{u"x;y"_s};
}

void TestRace::readsLine()
{
    QFETCH(QString, line);
    QFETCH(QString, name);
    QFETCH(Bonuses, bonuses);
    QFETCH(QStringList, abilities);

    Race race;
    race.parseLine(line);
    QCOMPARE(race.name(), name);
    Bonuses read;
    for (int i = 0; i < 6; ++i)
        read.append(race.adjustment(i));
    QCOMPARE(read, bonuses);
    QCOMPARE(race.abilities(), abilities);
}

void TestRace::rejectsBrokenLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("kind");

    QTest::newRow("no semicolon") << QStringLiteral("Human +0 +0")
                                  << int(FailureKind::InvalidArgument);
    QTest::newRow("letters in a field")
        << QStringLiteral("R;+x;+0;+0;+0;+0;+0;") << int(FailureKind::TypeMismatch);
    QTest::newRow("blank field") << QStringLiteral("R;  ;+0;+0;+0;+0;+0;")
                                 << int(FailureKind::TypeMismatch);
    // With no text at all the first bonus fails as a value that is not a number, while a line that
    // stops after some fields fails as too short.
    QTest::newRow("nothing after the name")
        << QStringLiteral("R;") << int(FailureKind::TypeMismatch);
    QTest::newRow("ends inside the fields")
        << QStringLiteral("R;+0;+0;+0") << int(FailureKind::InvalidArgument);
    // Six groups of three need 18 characters. The separator after the last bonus is missing here,
    // so the line fails although all six numbers are there.
    QTest::newRow("17 characters after the semicolon")
        << QStringLiteral("R;+0;+0;+0;+0;+0;+0") << int(FailureKind::InvalidArgument);
    QTest::newRow("one character left for a field")
        << QStringLiteral("R;+0;+0;+0;+0;+0;5") << int(FailureKind::InvalidArgument);
}

void TestRace::rejectsBrokenLine()
{
    QFETCH(QString, line);
    QFETCH(int, kind);
    Race race;
    try {
        race.parseLine(line);
        // Reaching the next line means that nothing was thrown. An exception of another type is
        // not caught below and so does not pass for the expected failure.
        QFAIL("the line was accepted");
    } catch (const LoadError& error) {
        QCOMPARE(int(error.kind), kind);
    }
}

void TestRace::keepsMembersReadBeforeFailure()
{
    Race race;
    race.parseLine(QStringLiteral("Old;+0;+0;+0;+0;+7;+0;old"));
    QVERIFY_THROWS_EXCEPTION(LoadError, race.parseLine(QStringLiteral("Elf;+1;+2;+3;xx;+0;+0;")));
    QCOMPARE(race.name(), QStringLiteral("Elf"));
    QCOMPARE(race.adjustment(2), qint16(3));
    QCOMPARE(race.adjustment(3), qint16(0));
    QCOMPARE(race.adjustment(4), qint16(7));
    QCOMPARE(race.abilities(), QStringList{u"old"_s});
}

// A record that the lines of a table are read into in turn holds the last line's abilities
// alone, whichever way each line's list was read.
void TestRace::readsEachLineWholeIntoOneRecord()
{
    Race race;
    race.parseLine(u"A;+0;+0;+0;+0;+0;+0;one\\two\\three"_s);
    race.parseLine(u"B;+0;+0;+0;+0;+0;+0;four"_s);
    QCOMPARE(race.abilities(), QStringList{u"four"_s});
    race.parseLine(u"C;+0;+0;+0;+0;+0;+0;five\\six"_s);
    QCOMPARE(race.abilities(), (QStringList{u"five"_s, u"six"_s}));
    QString line = u"D;+0;+0;+0;+0;+0;+0;seven"_s;
    race.parseLine(line, Race::Abilities::Skipped);
    QCOMPARE(race.name(), u"D"_s);
    QCOMPARE(race.abilities(), (QStringList{u"five"_s, u"six"_s}));
}

void TestRace::readsAdjustments_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("value"); // -1000: not an adjustment

    const QList<std::pair<QString, int>> table = {
        {u"+2"_s, 2},     {u"-1"_s, -1},         {u"+0"_s, 0},          {u"-0"_s, 0},
        {u"12"_s, 12},    {u" 5"_s, 5},          {u"5 "_s, 5},          {u"\t7"_s, 7},
        {u"+9"_s, 9},     {u"-9"_s, -9},         {u"2,"_s, -1000},      {u"+x"_s, -1000},
        {u"++"_s, -1000}, {u"  "_s, -1000},      {u"+ "_s, -1000},      {u" +"_s, -1000},
        {u"2+"_s, -1000}, {u"\uFF12+"_s, -1000}, {u"+\uFF12"_s, -1000}, {QString(), -1000}};
    for (const auto& [field, value] : table)
        QTest::addRow("\"%s\"", qPrintable(field)) << field << value;
}

void TestRace::readsAdjustments()
{
    QFETCH(QString, field);
    QFETCH(int, value);
    const std::optional<qint16> read = adjustment(field);
    QCOMPARE(read ? int(*read) : -1000, value);
    const std::optional<qint16> quick = adjustmentQuickly(field);
    QCOMPARE(quick ? int(*quick) : -1000, value);
}

// The quick way reads every field of up to two characters, of the characters a field is made
// of and a few beside them, as the general reading does.
void TestRace::quickAdjustmentReadsAsTheGeneral()
{
    const QString units = u" \t+-0123456789x,;\u00A0\uFF10\u0660"_s;
    QStringList fields{QString()};
    for (const QChar first : units) {
        fields.append(QString(first));
        for (const QChar second : units)
            fields.append(QString(first) + second);
    }
    for (const QString& field : fields)
        QVERIFY2(adjustmentQuickly(field) == adjustment(field), qPrintable(field));
}

// Each row: a race line's fields after the name's ";". The six read at once give what each field
// read by itself gives, or false where a field does not read or the fields end early; the values
// before the first that does not read are set, the later ones left as they were.
void TestRace::adjustmentsAtOnceReadAsEachField_data()
{
    QTest::addColumn<QString>("fields");
    const QStringList table = {
        u"+0,+0,+2,+0,+0,-2,"_s,
        u"-1,+2,-3,+4,-5,+6,Darkvision\\Keen eyes"_s,
        u"-9;+9;-0;+0;+1;-1;"_s,
        u"10x 5y4 z-9 +1 99 Strong"_s, // two digits and blanks: the general reading
        u"+1,+2,+3,xx,+5,+6,"_s,       // the fourth does not read
        u"+1,+2,+3,+4,+5,6,,"_s,       // the last has no sign: read as "6,"
        u"+1,+2,+3,+4,+5,+6"_s,        // 17 units: the last separator missing
        u"+1,+2,+3,+4,+5,\u00A06,"_s,  // a no-break space beside the digit
        u"\uFF11+,+2,+3,+4,+5,+6,"_s,  // a full-width one
        QString(),
    };
    for (const QString& fields : table)
        QTest::addRow("\"%s\"", qPrintable(fields)) << fields;
}

void TestRace::adjustmentsAtOnceReadAsEachField()
{
    QFETCH(QString, fields);
    constexpr qint16 before = 77; // a value no field reads as
    std::array<qint16, 6> values;
    values.fill(before);
    const bool read = adjustmentsAtOnce(fields, values);
    bool each = fields.size() >= 18;
    for (qsizetype i = 0; i < 6; ++i) {
        const std::optional<qint16> field = 3 * i + 2 <= fields.size()
                                                ? adjustment(QStringView(fields).mid(3 * i, 2))
                                                : std::nullopt;
        if (each && field) {
            QCOMPARE(values[size_t(i)], *field);
        } else {
            each = false;
            if (!read)
                QCOMPARE(values[size_t(i)], before); // this one and the later ones unset
        }
    }
    QCOMPARE(read, each);
}

QTEST_APPLESS_MAIN(TestRace)
#include "tst_race.moc"
