/*
 * Feeds single text lines to the readers of names lines and traits lines and checks what each
 * reader keeps or reports. A result carries three outcomes: the record kept, a misfit text saying
 * why the line breaks the format, and the name of a list that turned out to have no entry. The
 * data functions build rows of input and expected outcome, and Qt Test runs the function of the
 * same name once per row. An empty expected race or label stands for a skipped line, so rows for
 * kept lines need a non-empty one.
 */
#include "data/PersonLines.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestPersonLines final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void namesLine_data();
    void namesLine();
    void traitsLine_data();
    void traitsLine();
    void sixteenBitLimits_data();
    void sixteenBitLimits();
};

namespace {
// `count` entries "e0\e1\...", each as long as `width` asks.
QString entries(qsizetype count, qsizetype width = 1)
{
    // The entries are equal runs of the letter e, so the count tests rest on repeated entries
    // being counted one by one. For example, entries(3, 2) gives ee\ee\ee, which is 3 * 2 + 2 = 8
    // characters.
    QStringList list;
    for (qsizetype i = 0; i < count; ++i)
        list.append(QString(width, u'e'));
    return list.join(u'\\');
}
} // namespace

// Each row: the line; the race, given and family names kept (no race: the line is skipped);
// a piece of why the line does not fit (empty: it fits); the list found without an entry.
void TestPersonLines::namesLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("race");
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("family");
    QTest::addColumn<QString>("misfit");
    QTest::addColumn<QString>("emptyList");

    const QStringList none;
    QTest::newRow("race, given and family names")
        << u"Dwarf;Borin\\Dagna;Ironhand\\Stone"_s << u"Dwarf"_s
        << QStringList{u"Borin"_s, u"Dagna"_s} << QStringList{u"Ironhand"_s, u"Stone"_s}
        << QString() << QString();
    QTest::newRow("no family part")
        << u"Elf;Ara\\Bel"_s << u"Elf"_s << QStringList{u"Ara"_s, u"Bel"_s} << none << QString()
        << QString();
    // A family part that is there but empty reads like a missing one: no family names, and no
    // report of an empty list.
    QTest::newRow("empty family part")
        << u"Elf;Ara;"_s << u"Elf"_s << QStringList{u"Ara"_s} << none << QString() << QString();
    QTest::newRow("every race") << u"*;Ara;Sun"_s << u"*"_s << QStringList{u"Ara"_s}
                                << QStringList{u"Sun"_s} << QString() << QString();
    QTest::newRow("empty entries skipped")
        << u"Elf;\\\\Ara\\\\\\Bel\\;\\Sun\\\\"_s << u"Elf"_s << QStringList{u"Ara"_s, u"Bel"_s}
        << QStringList{u"Sun"_s} << QString() << QString();
    // Blanks belong to the text, so the piece between the two backslashes is an entry of one blank
    // and not an empty one.
    QTest::newRow("nothing trimmed")
        << u" Elf ; Ara \\ \\Bel; Sun "_s << u" Elf "_s << QStringList{u" Ara "_s, u" "_s, u"Bel"_s}
        << QStringList{u" Sun "_s} << QString() << QString();
    QTest::newRow("text outside ASCII")
        << u"\u00C9lan;\u0141ucja;\u00D8stby"_s << u"\u00C9lan"_s << QStringList{u"\u0141ucja"_s}
        << QStringList{u"\u00D8stby"_s} << QString() << QString();
    // Separators alone are reported as an empty list, unlike an empty part, yet the line is kept
    // because family names are optional.
    QTest::newRow("family part without an entry: kept without family names")
        << u"Elf;Ara;\\\\"_s << u"Elf"_s << QStringList{u"Ara"_s} << none << QString()
        << u"family names"_s;
    // Given names are required. A list without an entry therefore drops the line, but it is
    // reported through emptyList, while misfit stays empty.
    QTest::newRow("given names without an entry")
        << u"Elf;\\;Sun"_s << QString() << none << none << QString() << u"given names"_s;
    QTest::newRow("given names empty")
        << u"Elf;"_s << QString() << none << none << QString() << u"given names"_s;
    QTest::newRow("no semicolon") << u"Elf"_s << QString() << none << none
                                  << u"no ';' after the race"_s << QString();
    QTest::newRow("no race") << u";Ara;Sun"_s << QString() << none << none
                             << u"names no race before its ';'"_s << QString();
    QTest::newRow("a third semicolon")
        << u"Elf;Ara;Sun;Moon"_s << QString() << none << none << u"third ';'"_s << QString();
    // The extra semicolon wins over the empty given names: misfit is set and emptyList stays
    // empty, so a line gets one report and not two.
    QTest::newRow("a third semicolon, given names empty")
        << u"Elf;;;"_s << QString() << none << none << u"third ';'"_s << QString();
}

void TestPersonLines::namesLine()
{
    QFETCH(QString, line);
    QFETCH(QString, race);
    QFETCH(QStringList, given);
    QFETCH(QStringList, family);
    QFETCH(QString, misfit);
    QFETCH(QString, emptyList);

    const PersonLine<NameList> reading = readNamesLine(line);
    // The race column decides whether a record must exist; given and family are compared only when
    // there is one, as a skipped line has no record to look into.
    QCOMPARE(bool(reading.kept), !race.isEmpty());
    if (reading.kept) {
        QCOMPARE(reading.kept->race, race);
        QCOMPARE(reading.kept->given, given);
        QCOMPARE(reading.kept->family, family);
    }
    // An empty expectation needs its own test, since contains() with an empty string is true for
    // any text and would let an unexpected misfit pass. Otherwise a piece of the message is
    // enough, which leaves its other wording free to change.
    QVERIFY2(misfit.isEmpty() ? reading.misfit.isEmpty() : reading.misfit.contains(misfit),
             qPrintable(reading.misfit));
    QCOMPARE(reading.emptyList, emptyList);
}

// Each row: the line; the label and options kept (no label: the line is skipped); a piece of
// why the line does not fit; whether its options have no entry.
void TestPersonLines::traitsLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("misfit");
    QTest::addColumn<bool>("noOptions");

    const QStringList none;
    QTest::newRow("label and options")
        << u"Demeanour;Curt\\Cheerful\\Wary"_s << u"Demeanour"_s
        << QStringList{u"Curt"_s, u"Cheerful"_s, u"Wary"_s} << QString() << false;
    // The first semicolon ends the label and later ones stay in the options. This differs from a
    // names line, where a third semicolon is a misfit.
    QTest::newRow("semicolons in the options are text")
        << u"Quirk;Hums; badly\\Taps;"_s << u"Quirk"_s << QStringList{u"Hums; badly"_s, u"Taps;"_s}
        << QString() << false;
    QTest::newRow("empty entries skipped, nothing trimmed")
        << u" Quirk ;\\ A \\\\B\\"_s << u" Quirk "_s << QStringList{u" A "_s, u"B"_s} << QString()
        << false;
    // Options are required as given names are: a list of separators alone skips the line without a
    // misfit.
    QTest::newRow("options without an entry")
        << u"Quirk;\\\\"_s << QString() << none << QString() << true;
    QTest::newRow("options empty") << u"Quirk;"_s << QString() << none << QString() << true;
    QTest::newRow("no semicolon") << u"Quirk"_s << QString() << none << u"no ';' after the label"_s
                                  << false;
    QTest::newRow("no label") << u";Curt"_s << QString() << none << u"no label"_s << false;
}

void TestPersonLines::traitsLine()
{
    QFETCH(QString, line);
    QFETCH(QString, label);
    QFETCH(QStringList, options);
    QFETCH(QString, misfit);
    QFETCH(bool, noOptions);

    const PersonLine<TraitTable> reading = readTraitsLine(line);
    QCOMPARE(bool(reading.kept), !label.isEmpty());
    if (reading.kept) {
        QCOMPARE(reading.kept->label, label);
        QCOMPARE(reading.kept->options, options);
    }
    QVERIFY2(misfit.isEmpty() ? reading.misfit.isEmpty() : reading.misfit.contains(misfit),
             qPrintable(reading.misfit));
    // A traits line has a single list, so a flag in the row is enough to tell which name emptyList
    // must hold.
    QCOMPARE(reading.emptyList, noOptions ? u"options"_s : QString());
}

// A field that a ";" ends holds at most 32,766 characters, as a race's name does; a list holds
// at most 32,767 entries, as a count does; empty entries do not count.
void TestPersonLines::sixteenBitLimits_data()
{
    QTest::addColumn<bool>("traits");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("misfit"); // empty: it fits

    // 32,766 is one below the largest qint16 value, 32,767. The pair of strings puts a field on
    // either side of the limit, so a comparison that is off by one fails one of the two rows.
    const QString longest = QString(32766, u'r');
    const QString tooLong = longest + u'r';
    QTest::newRow("race of 32,766 characters") << false << longest + u";A"_s << QString();
    QTest::newRow("race of 32,767 characters")
        << false << tooLong + u";A"_s << u"race is longer than 32,766 characters"_s;
    QTest::newRow("given names of 32,766 characters before a family part")
        << false << u"R;"_s + longest + u";F"_s << QString();
    QTest::newRow("given names of 32,767 characters before a family part")
        << false << u"R;"_s + tooLong + u";F"_s << u"given names are longer than 32,766"_s;
    // The length limit applies to a field that a semicolon ends. Here the given names run to the
    // end of the line, so 40,000 characters fit, although 32,767 would be too many with a family
    // part behind them.
    QTest::newRow("given names of 40,000 characters end the line")
        << false << u"R;"_s + QString(40000, u'g') << QString();
    // These entries take 32,767 letters and 32,766 separators, 65,533 characters in all. The row
    // passes because the list ends the line and its number of entries is just within the limit.
    QTest::newRow("32,767 given names") << false << u"R;"_s + entries(32767) << QString();
    QTest::newRow("32,768 given names")
        << false << u"R;"_s + entries(32768) << u"more than 32,767 given names"_s;
    // Five extra backslashes add empty pieces before and after a list that is already full.
    // Counting pieces before dropping the empty ones would reject this line.
    QTest::newRow("32,767 given names and empty entries")
        << false << u"R;\\\\"_s + entries(32767) + u"\\\\\\"_s << QString();
    QTest::newRow("32,768 family names")
        << false << u"R;A;"_s + entries(32768) << u"more than 32,767 family names"_s;
    // Four entries of 10,000 characters and three separators make 40,003 characters, so the length
    // alone must not be taken for too many entries.
    QTest::newRow("family names of 40,000 characters")
        << false << u"R;A;"_s + entries(4, 10000) << QString();
    QTest::newRow("label of 32,766 characters") << true << longest + u";A"_s << QString();
    QTest::newRow("label of 32,767 characters")
        << true << tooLong + u";A"_s << u"label is longer than 32,766 characters"_s;
    QTest::newRow("32,767 options") << true << u"L;"_s + entries(32767) << QString();
    QTest::newRow("32,768 options")
        << true << u"L;"_s + entries(32768) << u"more than 32,767 options"_s;
}

void TestPersonLines::sixteenBitLimits()
{
    QFETCH(bool, traits);
    QFETCH(QString, line);
    QFETCH(QString, misfit);

    // The two readers return different types, so each branch takes the misfit text or the kept
    // flag, which do share a type, and the line is read once for each.
    const QString found = traits ? readTraitsLine(line).misfit : readNamesLine(line).misfit;
    const bool kept = traits ? bool(readTraitsLine(line).kept) : bool(readNamesLine(line).kept);
    QVERIFY2(misfit.isEmpty() ? found.isEmpty() : found.contains(misfit), qPrintable(found));
    // The lists in these rows all have an entry, so a misfit is the one reason left for a line to
    // be skipped, and kept must be its exact opposite.
    QCOMPARE(kept, misfit.isEmpty());
}

QTEST_APPLESS_MAIN(TestPersonLines)
#include "tst_person_lines.moc"
