/*
 * Checks a table that keeps the first spelling and line of a name and finds it again in any letter
 * case, together with the free comparison function sameFolded. Qt Test runs a slot once for each
 * row its _data partner adds, so the small cases live in tables and the slots hold the checks. The
 * expected answers come from hand-written rows or from QString::toCaseFolded, which serves as the
 * reference for what counts as equal. Each run of a slot builds its own table, so no state passes
 * between rows.
 */
#include "data/NameTable.h"

#include <QHash>
#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

// The table of first names: each name inserted gives back the first one equal to it but for
// letter case, as a plain map of case-folded names would.
class TestNameTable final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameFolded_data();
    void sameFolded();
    void firstInAnyCase_data();
    void firstInAnyCase();
    void manyNames_data();
    void manyNames();
    void findWithoutInserting();
};

void TestNameTable::sameFolded_data()
{
    QTest::addColumn<QString>("one");
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("same");

    QTest::newRow("ASCII, other case") << u"Fighter"_s << u"fIGHTER"_s << true;
    QTest::newRow("ASCII, other letter") << u"Fighter"_s << u"Fighted"_s << false;
    QTest::newRow("a prefix") << u"Fight"_s << u"Fighter"_s << false;
    // These pairs differ by 0x20 just as capital and small letters do ('@' is 0x40, '`' is 0x60),
    // so a comparison that merely ignores that bit would wrongly call them equal.
    QTest::newRow("'@' and '`' are no capitals") << u"a@"_s << u"a`"_s << false;
    QTest::newRow("'[' is no capital of '{'") << u"x["_s << u"x{"_s << false;
    QTest::newRow("Latin-1, other case") << u"\u00c4rger"_s << u"\u00e4RGER"_s << true;
    // U+212A folds to the ASCII letter k, so a name with a non-ASCII unit can equal a pure ASCII
    // one.
    QTest::newRow("Kelvin sign and k") << u"\u212aing"_s << u"KING"_s << true;
    QTest::newRow("final and other sigma")
        << u"\u03a3\u03bf\u03c2"_s << u"\u03c3\u039f\u03a3"_s << true;
    QTest::newRow("non-ASCII after an ASCII prefix, longer") << u"ab"_s << u"ab\u00e9"_s << false;
    QTest::newRow("empty") << QString() << QString() << true;
}

void TestNameTable::sameFolded()
{
    QFETCH(QString, one);
    QFETCH(QString, other);
    QFETCH(bool, same);
    // The leading :: is needed because the slot of the same name hides the free function here.
    // Both argument orders are tried, since the result must be symmetric.
    QCOMPARE(::sameFolded(one, other), same);
    QCOMPARE(::sameFolded(other, one), same);
    // Ties the hand-written expectation to Qt's own folding, so a row with a wrong flag fails too.
    QCOMPARE(::sameFolded(one, other), one.toCaseFolded() == other.toCaseFolded());
}

// Each row: names inserted in turn, at lines 1, 2, ...; what each insert gives back is the
// first of them in any case, as "name@line".
void TestNameTable::firstInAnyCase_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("firsts");

    QTest::newRow("ASCII of every length the table reads in words")
        << QStringList{u"Elf"_s,
                       u"Halfling"_s,
                       u"HALFLING"_s,
                       u"Elves of Wood"_s,
                       u"elves OF wood"_s,
                       u"Sixteen letters!"_s,
                       u"sIXTEEN LETTERS!"_s,
                       u"Seventeen letters"_s,
                       u"ELF"_s}
        << QStringList{u"Elf@1"_s,
                       u"Halfling@2"_s,
                       u"Halfling@2"_s,
                       u"Elves of Wood@4"_s,
                       u"Elves of Wood@4"_s,
                       u"Sixteen letters!@6"_s,
                       u"Sixteen letters!@6"_s,
                       u"Seventeen letters@8"_s,
                       u"Elf@1"_s};
    QTest::newRow("names told apart by their last unit only")
        << QStringList{u"Dwarf of the hills A"_s, u"Dwarf of the hills B"_s,
                       u"dwarf of the hills a"_s}
        << QStringList{u"Dwarf of the hills A@1"_s, u"Dwarf of the hills B@2"_s,
                       u"Dwarf of the hills A@1"_s};
    QTest::newRow("64 units kept as bytes, 65 as a text")
        << QStringList{QString(63, u'a') + u'B', QString(63, u'A') + u'b', QString(64, u'a') + u'B',
                       QString(64, u'A') + u'b'}
        << QStringList{QString(63, u'a') + u"B@1", QString(63, u'a') + u"B@1",
                       QString(64, u'a') + u"B@3", QString(64, u'a') + u"B@3"};
    QTest::newRow("Latin-1 and other names")
        << QStringList{u"M\u00f6nch"_s,  u"M\u00d6NCH"_s, u"\u9a0e\u58eb"_s, u"\u9a0e\u58eb"_s,
                       u"\u212aobold"_s, u"kobold"_s,     u"Kobold"_s}
        << QStringList{u"M\u00f6nch@1"_s,   u"M\u00f6nch@1"_s,  u"\u9a0e\u58eb@3"_s,
                       u"\u9a0e\u58eb@3"_s, u"\u212aobold@5"_s, u"\u212aobold@5"_s,
                       u"\u212aobold@5"_s};
    QTest::newRow("empty name") << QStringList{QString(), QString()}
                                << QStringList{u"@1"_s, u"@1"_s};
}

void TestNameTable::firstInAnyCase()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, firsts);
    NameTable table;
    QStringList given;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const NameTable::First first = table.insert(names[i], int(i + 1));
        given.append(first.name.toString() + u'@' + QString::number(first.line));
    }
    QCOMPARE(given, firsts);
}

// Many names, some again in another case, against a map of case-folded names; the table grows
// from nothing or is given room first.
void TestNameTable::manyNames_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("reserved");
    QTest::newRow("32,767 names, room given") << 32767 << true;
    QTest::newRow("40,000 names, growing") << 40000 << false;
}

void TestNameTable::manyNames()
{
    QFETCH(int, count);
    QFETCH(bool, reserved);
    // The fixed seed gives the same names on every run, so a failure can be repeated.
    QRandomGenerator random(31);
    const QString letters =
        u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ \u00e9\u00c9\u03c3"_s;
    NameTable table;
    if (reserved)
        table.reserve(count);
    QHash<QString, std::pair<QString, int>> firsts; // by the folded name
    for (int line = 1; line <= count; ++line) {
        QString name;
        // Short names come again often; a few are long.
        const int size =
            line % 50 == 0 ? 70 + int(random.bounded(20)) : 1 + int(random.bounded(20));
        // Six lines in seven draw from a to d alone, which makes short names collide often; every
        // seventh line draws from the whole string and so brings in capitals, spaces and non-ASCII
        // letters. A name "A" on such a line must give back an earlier "a".
        for (int i = 0; i < size; ++i)
            name += letters[int(random.bounded(line % 7 == 0 ? letters.size() : 4))];
        const NameTable::First first = table.insert(name, line);
        const QString key = name.toCaseFolded();
        // Only the first spelling and line are stored for a key; a later insert must not replace
        // them, or the reference would stop meaning "first".
        if (!firsts.contains(key))
            firsts.insert(key, {name, line});
        const std::pair<QString, int> expected = firsts.value(key);
        QCOMPARE(first.name.toString(), expected.first);
        QCOMPARE(first.line, expected.second);
    }
    // Looks every name up again once all inserts are done, so an entry lost or changed along the
    // way shows here. Upper case makes most lookups differ from the stored spelling.
    for (auto it = firsts.cbegin(); it != firsts.cend(); ++it) {
        const std::optional<NameTable::First> found = table.find(it.value().first.toUpper());
        QVERIFY(found);
        QCOMPARE(found->line, it.value().second);
    }
}

void TestNameTable::findWithoutInserting()
{
    NameTable table;
    QVERIFY(!table.find(u"Elf"_s));
    table.insert(u"Elf"_s, 3);
    QVERIFY(!table.find(u"Elves"_s));
    QCOMPARE(table.find(u"eLF"_s)->line, 3);
    QCOMPARE(table.find(u"eLF"_s)->name.toString(), u"Elf"_s);
    // Repeats the lookup that missed above: had that miss left an entry behind, this one would
    // succeed. The insert after it must then report its own line, 4, as the first.
    QVERIFY(!table.find(u"Elves"_s)); // find inserted nothing
    QCOMPARE(table.insert(u"Elves"_s, 4).line, 4);
}

// No application object is created, as these tests need no event loop. The moc file is included
// below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_APPLESS_MAIN(TestNameTable)
#include "tst_name_table.moc"
