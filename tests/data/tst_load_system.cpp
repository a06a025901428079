/*
 * Checks how a system file, a text of "//" headers, list lines and "//End" lines, is read into a
 * GameSystem: what is kept, at which line and in what words reading fails, and what a second load
 * inherits from the first. Many tests are a pair: one slot lists file bytes with the expected
 * results, the other loads them through a LoaderFixture, whose system carries over from load to
 * load. Helpers flatten records, names and traits into string lists for comparison. The last tests
 * read class lines again from the places a load noted.
 */
#include "data/SystemFileWarnings.h"
#include "support/LoaderFixture.h"
#include "support/TestFiles.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {
// A class record as lines to compare: its fields and its class-skill flags a word at a time,
// up to a word past its skill count.
QStringList shownClass(const CharacterClass& record)
{
    // The arg calls bind to the literal alone, before the additions, so a percent sign in a name
    // or hit die is not taken for a marker. The saves are cast to int so that they show as
    // numbers.
    QStringList shown{record.name() + u';' + record.hitDie() + u';' +
                      record.attackProgressionText() +
                      u";%1%2%3;%4;%5"_s.arg(int(record.fortitude()))
                          .arg(int(record.reflex()))
                          .arg(int(record.will()))
                          .arg(record.skillPoints())
                          .arg(record.flagsColumn())};
    // With 64 flags to a word, the largest count of 32767 needs words 0 to 511, so word 512 lies
    // past any table and shows flags set too far out. Words of zero are left out, which keeps the
    // list short.
    for (qsizetype word = 0; word <= 512; ++word)
        if (const std::uint64_t bits = record.classSkillWord(word))
            shown.append(u"%1:%2"_s.arg(word).arg(bits, 16, 16, QChar(u'0')));
    return shown;
}

// A file given with LF line ends and written with CR LF, the format's own.
QByteArray operator""_crlf(const char* lines, size_t size)
{
    // The literals must hold bare LF only: a "\r\n" written in one would come out as "\r\r\n". The
    // size comes from the compiler, so a zero byte inside the literal would not cut it short.
    return QByteArray(lines, qsizetype(size)).replace("\n", "\r\n");
}

// "race:given|given:family|family" for each names line kept, in order.
QStringList namesOf(const GameSystem& system)
{
    QStringList found;
    // A line without family names still ends in its second colon, as in "Dwarf:Borin:", so an
    // empty family list shows in the comparison.
    for (const NameList& list : system.names)
        found.append(list.race + u':' + list.given.join(u'|') + u':' + list.family.join(u'|'));
    return found;
}

// "label:option|option" for each traits line kept, in order.
QStringList traitsOf(const GameSystem& system)
{
    QStringList found;
    for (const TraitTable& table : system.traits)
        found.append(table.label + u':' + table.options.join(u'|'));
    return found;
}

// Everything but the names and traits that a load gives, as lines to compare.
QStringList allButNamesAndTraits(const GameSystem& system)
{
    // Five texts and the counts line below make six entries before the first race.
    // relistedRecordsHoldOnlyTheNewLine skips them with mid(6), so an entry added here must change
    // that number too. "(none)" keeps an unset link apart from one that is set but empty.
    QStringList shown{system.name, system.raceNames.join(u'|'), system.classNames.join(u'|'),
                      system.notes, system.link.value_or(u"(none)"_s)};
    shown.append(
        u"counts %1 %2 %3"_s.arg(system.raceCount).arg(system.skillCount).arg(system.classCount));
    // A slot that no line has filled is an unset optional and shows as "(empty)". The number of
    // abilities stands before their texts, so that one empty ability ("1 ") differs from none ("0
    // ").
    for (const auto& race : system.races)
        shown.append(race ? race->name() + u';' + QString::number(race->abilities().size()) + u' ' +
                                race->abilities().join(u'|')
                          : u"(empty)"_s);
    for (const Skill& skill : system.skills)
        shown.append(skill.name + u';' + skill.keyAbility);
    for (const auto& record : system.classes)
        shown.append(record ? record->name() + u';' + record->hitDie() : u"(empty)"_s);
    return shown;
}
} // namespace

// Qt Test runs the private slots as tests. Where a slot of the same name with "_data" exists, it
// runs first and the test then runs once for each of its rows, so the two names must match. The
// class has no fields: a test builds its own fixtures, and nothing passes from one test to the
// next. A failed QVERIFY or QCOMPARE returns from the running function, which lets later lines
// rely on the checks before them.
class TestLoadSystem final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadsExample();
    void failsWithKindAndLine_data();
    void failsWithKindAndLine();
    void succeeds_data();
    void succeeds();
    void describesTheProblem_data();
    void describesTheProblem();
    void messageNamesFailureAndFile();
    void failureKeepsWhatWasRead();
    void countLineKeepsOldTableBelowOne();
    void listFillsEarlierTable();
    void relistedRecordsHoldOnlyTheNewLine_data();
    void relistedRecordsHoldOnlyTheNewLine();
    void countsCarryOverButListsStartEmpty_data();
    void countsCarryOverButListsStartEmpty();
    void readsNamesAndTraits_data();
    void readsNamesAndTraits();
    void namesAndTraitsBelongToOneLoad_data();
    void namesAndTraitsBelongToOneLoad();
    void namesAndTraitsChangeNothingElse_data();
    void namesAndTraitsChangeNothingElse();
    void shippedSystemNamesEveryRace();
    void shortensLink_data();
    void shortensLink();
    void missingFile_data();
    void missingFile();
    void classLinesReadAgain_data();
    void classLinesReadAgain();
    void classLinesOfAChangedFile();
};

void TestLoadSystem::loadsExample()
{
    LoaderFixture fixture;
    // A load returns an optional failure, so the negation means that it succeeded.
    QVERIFY(!fixture.loadPath(sampleSystemPath()));
    const auto& system = fixture.system;
    QCOMPARE(system.name, u"Sample Heroic Rules"_s);
    QCOMPARE(system.raceCount, qint16(2));
    QCOMPARE(system.raceNames, (QStringList{u"Lowlander"_s, u"River Folk"_s}));
    // Adjustments count from 0 in the order of the line. One raised and one lowered value at
    // different places would show a shifted index as well as a lost sign.
    QCOMPARE(system.races[1]->adjustment(1), qint16(2));
    QCOMPARE(system.races[1]->adjustment(4), qint16(-2));
    QCOMPARE(system.skillCount, qint16(3));
    QCOMPARE(system.skills[2].name, u"Listen"_s);
    QCOMPARE(system.skills[2].keyAbility, u"Wis"_s);
    QCOMPARE(system.classNames, (QStringList{u"Soldier"_s, u"Scholar"_s}));
    const CharacterClass& soldier = *system.classes[0];
    const CharacterClass& scholar = *system.classes[1];
    // The two classes differ at skills 0 and 1 and agree at skill 2, so flags mixed up between the
    // classes, or shifted by one skill, would fail here.
    QVERIFY(soldier.isClassSkill(0) && !soldier.isClassSkill(1) && soldier.isClassSkill(2));
    QVERIFY(!scholar.isClassSkill(0) && scholar.isClassSkill(1) && scholar.isClassSkill(2));
    // Each notes line is kept with CR LF after it, the last one too.
    QCOMPARE(
        system.notes,
        u"Roll the scores first, then pick a race and a class.\r\nSkill points are per level.\r\n"_s);
    QCOMPARE(system.link, u"rules/sample-heroic-rules-reference.html"_s);
}

// Rows give the kind of failure and the line it is reported at, counted from 1. Where the trouble
// is that nothing follows, the line is the last one read, not the one after it.
void TestLoadSystem::failsWithKindAndLine_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("line");

    // The kinds go through the table as plain int, a type that Qt Test can already store and
    // print.
    const int pastEnd = int(FailureKind::ReadPastEnd);
    const int invalid = int(FailureKind::InvalidArgument);
    const int mismatch = int(FailureKind::TypeMismatch);
    const int overflow = int(FailureKind::Overflow);
    const int range = int(FailureKind::OutOfRange);

    QTest::newRow("end line last, with line end") << "//System\nX\n//End\n"_crlf << pastEnd << 3;
    QTest::newRow("end line last, with line end, lone CR")
        << "//System\rX\r//End\r"_ba << pastEnd << 3;
    QTest::newRow("end line last, with line end, LF") << "//System\nX\n//End\n"_ba << pastEnd << 3;
    QTest::newRow("end line last, without line end") << "//System\nX\n//End"_crlf << pastEnd << 3;
    QTest::newRow("end line last, without line end, lone CR")
        << "//System\rX\r//End"_ba << pastEnd << 3;
    QTest::newRow("end line last, without line end, LF") << "//System\nX\n//End"_ba << pastEnd << 3;
    QTest::newRow("blank line after end line")
        << "//System\nX\n//End\n\n//EOF\n"_crlf << invalid << 4;
    QTest::newRow("blank line after end line, lone CR")
        << "//System\rX\r//End\r\r//EOF\r"_ba << invalid << 4;
    QTest::newRow("blank line after end line, LF")
        << "//System\nX\n//End\n\n//EOF\n"_ba << invalid << 4;
    QTest::newRow("byte-order mark before an end line makes it a count")
        << "//RaceCount\n2\n\xEF\xBB\xBF//End\n//EOF\n"_crlf << mismatch << 3;
    QTest::newRow("byte-order mark before a header line makes it no header")
        << "\xEF\xBB\xBF//System\nX\n//End\n\xEF\xBB\xBF//RaceCount\n1\n//End\n//Races\n"
           "A;+0,+0,+0,+0,+0,+0,\n"_crlf
        << range << 8;
    // One character is too short for a header and fails; exactly two, as in a row of
    // succeeds_data, open nothing and do not fail.
    QTest::newRow("one-character header") << "/\n"_crlf << invalid << 1;
    QTest::newRow("count not a number") << "//RaceCount\nabc\n//End\n//EOF\n"_crlf << mismatch << 2;
    QTest::newRow("empty count") << "//SkillCount\n\n//End\n//EOF\n"_crlf << mismatch << 2;
    // A count section reads its lines as counts until "//End", so the next header is taken for a
    // number and fails at its own line.
    QTest::newRow("missing end line before next header")
        << "//RaceCount\n2\n//Races\n"_crlf << mismatch << 3;
    QTest::newRow("end line with trailing blank in count")
        << "//ClassCount\n2\n//End \n//EOF\n"_crlf << mismatch << 3;
    // 32767 is the largest qint16, so 32768 is the first count to overflow. Zero and -4 do fit,
    // and fail as out of range instead.
    QTest::newRow("count too large") << "//RaceCount\n32768\n//End\n//EOF\n"_crlf << overflow << 2;
    QTest::newRow("count zero") << "//RaceCount\n0\n//End\n//EOF\n"_crlf << range << 2;
    QTest::newRow("count negative") << "//ClassCount\n-4\n//End\n//EOF\n"_crlf << range << 2;
    // -32768 has the kind Overflow, unlike -4 in the row above, although its wording in
    // describesTheProblem_data is "below 1". Code that goes by the kind must not take Overflow to
    // mean a large positive count.
    QTest::newRow("count -32768") << "//SkillCount\n-32768\n//End\n//EOF\n"_crlf << overflow << 2;
    QTest::newRow("races without a table") << "//Races\nA;+0,+0,+0,+0,+0,+0,\n"_crlf << range << 2;
    QTest::newRow("race beyond count")
        << "//RaceCount\n1\n//End\n//Races\nA;+0,+0,+0,+0,+0,+0,\nB;+0,+0,+0,+0,+0,+0,\n"_crlf
        << range << 6;
    QTest::newRow("skill without semicolon")
        << "//SkillCount\n1\n//End\n//Skills\nClimb\n//End\n//EOF\n"_crlf << invalid << 5;
    QTest::newRow("skill without a table") << "//Skills\nClimb;Str\n"_crlf << range << 2;
    QTest::newRow("skill beyond count")
        << "//SkillCount\n1\n//End\n//Skills\nA;Str\nB;Dex\n"_crlf << range << 6;
    // A class line needs both counts: the skill count for its flags and the class count for its
    // slot. This row and the next leave out one each and fail alike, at the class line and not at
    // the header.
    QTest::newRow("class before skill count")
        << "//ClassCount\n1\n//End\n//Classes\nC;d6;1:2;OOO;2;O\n"_crlf << range << 5;
    QTest::newRow("classes without a table")
        << "//SkillCount\n1\n//End\n//Classes\nC;d6;1:2;OOO;2;O\n"_crlf << range << 5;
    QTest::newRow("broken race line")
        << "//RaceCount\n1\n//End\n//Races\nA;+0,+x,+0,+0,+0,+0,\n"_crlf << mismatch << 5;
    QTest::newRow("broken class line")
        << "//SkillCount\n1\n//End\n//ClassCount\n1\n//End\n//Classes\nC;d6;1:2;OOO;2\n"_crlf
        << invalid << 8;
    QTest::newRow("end line last after names") << "//Names\nElf;Ara\n//End"_crlf << pastEnd << 3;
    QTest::newRow("blank line after the end of traits")
        << "//Traits\nQuirk;Hums\n//End\n\n//EOF\n"_crlf << invalid << 4;
    QTest::newRow("second end line opens section End")
        << "//System\nX\n//End\n//End\n//RaceCount\n2\n//End\n"_crlf << pastEnd << 7;
}

void TestLoadSystem::failsWithKindAndLine()
{
    QFETCH(QByteArray, file);
    QFETCH(int, kind);
    QFETCH(int, line);
    LoaderFixture fixture;
    const std::optional<LoadFailure> failure = fixture.loadPath(fixture.write(file));
    // The optional must be known to be set before the next lines reach through it; QVERIFY leaves
    // the test when it is not.
    QVERIFY(failure);
    QCOMPARE(int(failure->kind), kind);
    QCOMPARE(failure->line, line);
}

void TestLoadSystem::succeeds_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QStringList>("races");

    // Nothing to read is no failure. Only a file that stops right after an end line fails for want
    // of "//EOF".
    QTest::newRow("empty file") << QByteArray() << QString() << QString() << QStringList{};
    QTest::newRow("only EOF") << "//EOF\n"_ba << QString() << QString() << QStringList{};
    QTest::newRow("end line then EOF")
        << "//System\nX\n//End\n//EOF"_ba << u"X"_s << QString() << QStringList{};
    // A file may stop in an open section without failing, and what was read stays. The last note
    // gets its CR LF although the file ends without one.
    QTest::newRow("file ends inside a section")
        << "//Notes\nA\nB"_ba << QString() << u"A\r\nB\r\n"_s << QStringList{};
    // A blank line inside a section is an ordinary line of it: in System it replaces "X" with an
    // empty name, in Notes it adds a bare CR LF. It fails only where a header is due.
    QTest::newRow("blank notes line and blank system name")
        << "//System\nX\n\n//End\n//Notes\n\n//End\n//EOF\n"_ba << QString() << u"\r\n"_s
        << QStringList{};
    // "//EOF" ends the reading even inside a section, so "B" is not added and the missing "//End"
    // does not matter.
    QTest::newRow("EOF inside notes")
        << "//Notes\nA\n//EOF\nB\n//End\n"_ba << QString() << u"A\r\n"_s << QStringList{};
    QTest::newRow("end line with a blank is a note")
        << "//Notes\n//End \n//End\n//EOF\n"_ba << QString() << u"//End \r\n"_s << QStringList{};
    // End lines are matched character for character, so only the third of these closes the section
    // and the two before it are kept as notes.
    QTest::newRow("end line in other letter cases is a note")
        << "//Notes\n//end\n//END\n//End\n//EOF\n"_ba << QString() << u"//end\r\n//END\r\n"_s
        << QStringList{};
    // Keys are matched exactly as well: the lower-case "//races" and the "//System " with its
    // blank both open unknown sections, which are skipped to their end lines. The blank line
    // within Extra does no harm, as no header is due there.
    QTest::newRow("unknown and misspelt sections skipped")
        << "//races\nA;+0,+0,+0,+0,+0,+0,\n//End\n//System \nY\n//End\n//Extra\n\n//End\n//EOF\n"_ba
        << QString() << QString() << QStringList{};
    // The two slashes have no key and no section opens, so the next line is read as a header at
    // once, without an end line in between.
    QTest::newRow("two-character header opens nothing")
        << "//\n//System\nZ\n//End\n//EOF\n"_ba << u"Z"_s << QString() << QStringList{};
    // The second "//End" opens an unknown section that lasts to the next "//End" and swallows the
    // first Notes section whole. Reading is in step again after it, so only "shown" is kept.
    QTest::newRow("two end lines skip the next section")
        << "//System\nX\n//End\n//End\n//Notes\nhidden\n//End\n//Notes\nshown\n//End\n//EOF\n"_ba
        << u"X"_s << u"shown\r\n"_s << QStringList{};
    QTest::newRow("last System line wins, notes sections add up")
        << "//System\nA\nB\n//End\n//Notes\n1\n//End\n//Notes\n2\n//End\n//EOF\n"_ba << u"B"_s
        << u"1\r\n2\r\n"_s << QStringList{};
    // The count is an upper limit, not a promise: two lines for three slots load. The blank in "A
    // " is kept, since names are not trimmed.
    QTest::newRow("fewer races than declared")
        << "//RaceCount\n3\n//End\n//Races\nA ;+0,+0,+0,+0,+0,+0,\nB;+0,+0,+0,+0,+0,+0,\n//End\n//EOF\n"_ba
        << QString() << QString() << QStringList{u"A "_s, u"B"_s};
    // The names are appended across both sections, while the table starts at slot 0 again. With
    // two slots, A goes to slot 0, then B replaces it and C takes slot 1, so raceNames holds three
    // names for two records. The list and the table need not match by index after this.
    QTest::newRow("second races section refills from slot 0")
        << "//RaceCount\n2\n//End\n//Races\nA;+0,+0,+0,+0,+0,+0,\n//End\n//Races\nB;+0,+0,+0,+0,+0,+0,\nC;+0,+0,+0,+0,+0,+0,\n//End\n//EOF\n"_ba
        << QString() << QString() << QStringList{u"A"_s, u"B"_s, u"C"_s};
    // CR and LF each end a line on their own, and one file may mix them.
    QTest::newRow("lone LF and CR line ends")
        << "//System\rX\n//End\r//EOF"_ba << u"X"_s << QString() << QStringList{};
    QTest::newRow("byte-order mark only at the file's start is dropped")
        << "\xEF\xBB\xBF//System\r\nX\r\n//End\r\n//EOF"_ba << u"X"_s << QString() << QStringList{};
    // The literal is split before "B" because a hex escape takes in every hex digit that follows,
    // and "\xBFB" would be read as one escape.
    QTest::newRow("byte-order mark inside notes is text")
        << "//Notes\r\n\xEF\xBB\xBF//End\r\n\xEF\xBB\xBF"
           "B\r\n//End\r\n//EOF"_ba
        << QString() << u"\uFEFF//End\r\n\uFEFFB\r\n"_s << QStringList{};
    QTest::newRow("byte-order mark before a header opens no known section")
        << "//System\r\nX\r\n//End\r\n\xEF\xBB\xBF//Notes\r\nN\r\n//End\r\n//EOF"_ba << u"X"_s
        << QString() << QStringList{};
}

void TestLoadSystem::succeeds()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, system);
    QFETCH(QString, notes);
    QFETCH(QStringList, races);
    LoaderFixture fixture;
    QVERIFY(!fixture.loadPath(fixture.write(file)));
    QCOMPARE(fixture.system.name, system);
    QCOMPARE(fixture.system.notes, notes);
    QCOMPARE(fixture.system.raceNames, races);
    // None of these files has a NotesLink section, so the link must be unset, not merely empty.
    QVERIFY(!fixture.system.link);
}

// What an author reads: what is wrong, in the words of the format, and the likely fix; the
// description names the line, the problem leaves it to a report that names it itself.
void TestLoadSystem::describesTheProblem_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("problem");

    // The long endings that several messages share are built once here, so that a row shows only
    // what is special to it.
    const QString countRange = u"; a count is a whole number from 1 to 32767"_s;
    const QString raceForm = u"a race line is the name, \";\" and six adjustments each followed "
                             "by \",\", such as \"Dwarf;+0,+0,+2,+0,+0,-2,\""_s;
    const QString savesForm = u"after the attack progression's \";\" come three save letters, "
                              "\";\" and one digit of skill points, such as \"OM-;2;\""_s;
    const QByteArray races = "//RaceCount\n1\n//End\n//Races\n"_ba;
    const QByteArray classes = "//SkillCount\n1\n//End\n//ClassCount\n1\n//End\n//Classes\n"_ba;

    QTest::newRow("end line last")
        << "//System\nX\n//End\n"_ba << 3
        << u"the file ends right after the end line \"//End\"; write \"//EOF\" on a line after it"_s;
    QTest::newRow("blank line after an end line")
        << "//System\nX\n//End\n\n//EOF\n"_ba << 4
        << u"a blank line where a header such as \"//Races\" or \"//EOF\" should be; the line "
           "after an end line must be one, so remove the blank line"_s;
    QTest::newRow("one-character header")
        << "/\n"_ba << 1
        << u"\"/\" is too short for a header; a header is \"//\" and a section's key, such as "
           "\"//Races\""_s;
    QTest::newRow("count a word") << "//RaceCount\ntwo\n//End\n//EOF\n"_ba << 2
                                  << u"\"two\" is not a number"_s + countRange;
    QTest::newRow("count blank") << "//RaceCount\n\n//End\n//EOF\n"_ba << 2
                                 << u"a blank line where the count should be"_s + countRange;
    QTest::newRow("count too large")
        << "//RaceCount\n32768\n//End\n//EOF\n"_ba << 2 << u"\"32768\" is too large"_s + countRange;
    // The sign chooses the words when a number does not fit: 32768 is "too large", -99999 is
    // "below 1", and so is -32768 in the next row.
    QTest::newRow("count far below")
        << "//RaceCount\n-99999\n//End\n//EOF\n"_ba << 2 << u"\"-99999\" is below 1"_s + countRange;
    QTest::newRow("count -32768") << "//SkillCount\n-32768\n//End\n//EOF\n"_ba << 2
                                  << u"\"-32768\" is below 1"_s + countRange;
    QTest::newRow("count zero") << "//ClassCount\n0\n//End\n//EOF\n"_ba << 2
                                << u"\"0\" is below 1"_s + countRange;
    QTest::newRow("races without a count")
        << "//Races\nA;+0,+0,+0,+0,+0,+0,\n"_ba << 2
        << u"a race line, but no RaceCount before it says how many races there are; write a "
           "\"//RaceCount\" section before \"//Races\""_s;
    QTest::newRow("race beyond the count")
        << races + "A;+0,+0,+0,+0,+0,+0,\nB;+0,+0,+0,+0,+0,+0,\n"
        << 6
        << u"more race lines than the 1 that RaceCount declares; raise the count, or remove this "
           "line"_s;
    QTest::newRow("race without a name's end")
        << races + "Dwarf\n"
        << 5 << u"no \";\" after the race's name; "_s + raceForm;
    QTest::newRow("race line without adjustments")
        << races + "A;\n"
        << 5 << u"the line ends where the Strength adjustment should be; "_s + raceForm;
    QTest::newRow("adjustment not a number")
        << races + "A;+0,+x,+0,+0,+0,+0,\n"
        << 5
        << u"the Dexterity adjustment \"+x\" is not a sign and a digit; write it as \"+2\", "
           "\"-1\" or \"+0\""_s;
    // Adjustments are read at fixed width, two characters and a separator. After five times "+0,"
    // the sixth takes "2," as its two characters and "0" as its separator, so the missing sign is
    // what gets reported.
    QTest::newRow("adjustment without its sign")
        << races + "A;+0,+0,+0,+0,+0,2,0\n"
        << 5
        << u"the Charisma adjustment \"2,\" has no sign; write \"+2\" (each adjustment is two "
           "characters, a sign and a digit)"_s;
    // With no signs at all the first two characters are "2,", so the failure is at Strength and
    // the later values are not looked at.
    QTest::newRow("adjustments without signs")
        << races + "A;2,0,0,0,0,0,\n"
        << 5
        << u"the Strength adjustment \"2,\" has no sign; write \"+2\" (each adjustment is two "
           "characters, a sign and a digit)"_s;
    QTest::newRow("line ends inside the adjustments")
        << races + "A;+0,+0\n"
        << 5 << u"the line ends after the Dexterity adjustment; "_s + raceForm;
    // The sixth adjustment needs its "," even when no abilities follow. This case has words of its
    // own, as the adjustments themselves are complete.
    QTest::newRow("last adjustment without its separator")
        << races + "A;+0,+0,+0,+0,+0,+0\n"
        << 5
        << u"the line ends right after the Charisma adjustment; write \",\" after it (the racial "
           "abilities follow the \",\")"_s;
    QTest::newRow("skill without a key ability")
        << "//SkillCount\n1\n//End\n//Skills\nClimb\n"_ba << 5
        << u"no \";\" after the skill's name; a skill line is the name, \";\" and the key "
           "ability, such as \"Climb;Str\""_s;
    QTest::newRow("class before the skill count")
        << "//ClassCount\n1\n//End\n//Classes\nC;d6;1:2;OOO;2;O\n"_ba << 5
        << u"a class line, but no SkillCount before it says how many skills there are, and each "
           "class has one class-skill flag per skill; write a \"//SkillCount\" section before "
           "\"//Classes\""_s;
    QTest::newRow("class without the class count")
        << "//SkillCount\n1\n//End\n//Classes\nC;d6;1:2;OOO;2;O\n"_ba << 5
        << u"a class line, but no ClassCount before it says how many classes there are; write a "
           "\"//ClassCount\" section before \"//Classes\""_s;
    QTest::newRow("class line ends at its hit die")
        << classes + "C;d6\n"
        << 8
        << u"no \";\" after the hit die; a class line reads like \"Soldier;d10;1:1;OM-;2;O--O\""_s;
    QTest::newRow("class line ends inside the saves")
        << classes + "C;d6;1:2;OO\n"
        << 8 << u"the line ends before the skill points; "_s + savesForm;
    QTest::newRow("class line ends before the skill points")
        << classes + "C;d6;1:2;OOO;\n"
        << 8
        << u"the line ends where the skill points should be; write one digit from 0 to 9 there, "
           "then \";\" and the class-skill flags"_s;
    // The saves are three fixed characters: the fourth "O" stands where the ";" belongs and the
    // ";" falls on the skill points. The message therefore names a ";" in the wrong place and
    // shows the whole form.
    QTest::newRow("four save letters")
        << classes + "C;d6;1:2;OOOO;2;O\n"
        << 8 << u"\";\" where the skill points should be; "_s + savesForm;
    QTest::newRow("skill points a letter")
        << classes + "C;d6;1:2;OOO;x;O\n"
        << 8 << u"the skill points \"x\" are not a digit; write one digit from 0 to 9"_s;
    QTest::newRow("class line ends at its skill points")
        << classes + "C;d6;1:2;OOO;2\n"
        << 8
        << u"the line ends right after the skill points \"2\"; write \";\" and the class-skill "
           "flags after them"_s;

    // A header or an end line where a count or list line should be: its section has no end.
    QTest::newRow("missing end line after races, at the next header")
        << "//RaceCount\n2\n//End\n//Races\nA;+0,+0,+0,+0,+0,+0,\nB;+0,+0,+0,+0,+0,+0,\n"
           "//SkillCount\n1\n//End\n"_ba
        << 7
        << u"\"//SkillCount\" is read as a line of the section \"Races\" opened at line 4, which "
           "has no \"//End\"; write \"//End\" on the line before this one"_s;
    // The row above has filled both its slots and this one has a slot left, yet both name the
    // missing end line. A header is recognised before the line is tried as a race or counted
    // against the table.
    QTest::newRow("missing end line after races with room left")
        << "//RaceCount\n3\n//End\n//Races\nA;+0,+0,+0,+0,+0,+0,\n//Skills\n"_ba << 6
        << u"\"//Skills\" is read as a line of the section \"Races\" opened at line 4, which has "
           "no \"//End\"; write \"//End\" on the line before this one"_s;
    QTest::newRow("missing end line after a count")
        << "//System\nX\n//End\n//RaceCount\n2\n//Races\n"_ba << 6
        << u"\"//Races\" is read as a line of the section \"RaceCount\" opened at line 4, which "
           "has no \"//End\"; write \"//End\" on the line before this one"_s;
    // "//Comment" gets the wording for a header, unlike the "//Extra" of the last row, so it is
    // among the keys that count as one here.
    QTest::newRow("missing end line before a comment")
        << classes + "C;d6;1:2;OOO;2;O\n//Comment\n"
        << 9
        << u"\"//Comment\" is read as a line of the section \"Classes\" opened at line 7, which "
           "has no \"//End\"; write \"//End\" on the line before this one"_s;
    QTest::newRow("missing end line before names")
        << races + "A;+0,+0,+0,+0,+0,+0,\n//Names\n"
        << 6
        << u"\"//Names\" is read as a line of the section \"Races\" opened at line 4, which has "
           "no \"//End\"; write \"//End\" on the line before this one"_s;
    QTest::newRow("missing end line before traits")
        << "//RaceCount\n1\n//Traits\n"_ba << 3
        << u"\"//Traits\" is read as a line of the section \"RaceCount\" opened at line 1, "
           "which has no \"//End\"; write \"//End\" on the line before this one"_s;
    // Writing "//End" before such a header does not mend the file: the blank makes it none.
    QTest::newRow("header with a blank at its end")
        << races + "//Notes \n"
        << 5
        << u"\"//Notes \" is read as a line of the section \"Races\" opened at line 4, which has "
           "no \"//End\", and is no header because of the blank at its end; write \"//End\" on "
           "the line before this one and remove the blank"_s;
    QTest::newRow("list header with a blank at its end after a count")
        << "//RaceCount\n2\n//Races \n"_ba << 3
        << u"\"//Races \" is read as a line of the section \"RaceCount\" opened at line 1, which "
           "has no \"//End\", and is no header because of the blank at its end; write \"//End\" "
           "on the line before this one and remove the blank"_s;
    // The blank may stand at either end of the header and may be a tab; the message says at which
    // end and quotes the line with the blank in it.
    QTest::newRow("header with a tab at its start")
        << classes + "\t//Notes\n"
        << 8
        << u"\"\t//Notes\" is read as a line of the section \"Classes\" opened at line 7, which "
           "has no \"//End\", and is no header because of the blank at its start; write "
           "\"//End\" on the line before this one and remove the blank"_s;
    QTest::newRow("blank line among the races")
        << "//RaceCount\n2\n//End\n//Races\nA;+0,+0,+0,+0,+0,+0,\n\nB;+0,+0,+0,+0,+0,+0,\n"_ba << 6
        << u"the line is blank, but each line of the section \"Races\" opened at line 4 is a race "
           "line up to its \"//End\"; remove the blank line"_s;
    QTest::newRow("blank line first among the skills")
        << "//SkillCount\n1\n//End\n//Skills\n\n"_ba << 5
        << u"the line is blank, but each line of the section \"Skills\" opened at line 4 is a "
           "skill line up to its \"//End\"; remove the blank line"_s;
    QTest::newRow("line of blanks among the classes")
        << classes + " \t \n"
        << 8
        << u"the line holds nothing but blanks, but each line of the section \"Classes\" opened "
           "at line 7 is a class line up to its \"//End\"; remove the blank line"_s;
    // The one declared race is already read, but a blank line is reported as blank rather than as
    // one race too many.
    QTest::newRow("blank line past the races the count declares")
        << races + "A;+0,+0,+0,+0,+0,+0,\n\n"
        << 6
        << u"the line is blank, but each line of the section \"Races\" opened at line 4 is a race "
           "line up to its \"//End\"; remove the blank line"_s;
    // In a count section this would otherwise read as a count that is no number. An almost right
    // end line gets its own, shorter advice: take out the blank.
    QTest::newRow("end line with a blank at its end")
        << "//ClassCount\n2\n//End \n//EOF\n"_ba << 3
        << u"\"//End \" is no end line, because of the blank at its end; remove the blank"_s;
    QTest::newRow("end line with a blank at its start")
        << races + " //End\n"
        << 5 << u"\" //End\" is no end line, because of the blank at its start; remove the blank"_s;
    // Only known keys are taken for a forgotten end line. With an unknown one the line is judged
    // as a race line, and the first thing it lacks is the ";" after a name.
    QTest::newRow("unknown key after two slashes is not taken for a header")
        << races + "//Extra\n"
        << 5 << u"no \";\" after the race's name; "_s + raceForm;
}

void TestLoadSystem::describesTheProblem()
{
    QFETCH(QByteArray, file);
    QFETCH(int, line);
    QFETCH(QString, problem);
    LoaderFixture fixture;
    const std::optional<LoadFailure> failure = fixture.load(file);
    QVERIFY(failure);
    QCOMPARE(failure->line, line);
    QCOMPARE(failure->problem, problem);
    // The description is the problem with "line N: " put before it, so the two cannot drift apart
    // in their wording.
    QCOMPARE(failure->description, u"line %1: "_s.arg(line) + problem);
}

// The failure gives the problem and its line, and nothing of the window's message box.
void TestLoadSystem::messageNamesFailureAndFile()
{
    LoaderFixture fixture;
    const auto failure = fixture.load("//RaceCount\nabc\n//End\n//EOF\n"_ba);
    QCOMPARE(failure->description,
             u"line 2: \"abc\" is not a number; a count is a whole number from 1 to 32767"_s);
    QCOMPARE(failure->problem,
             u"\"abc\" is not a number; a count is a whole number from 1 to 32767"_s);
}

void TestLoadSystem::failureKeepsWhatWasRead()
{
    LoaderFixture fixture;
    QVERIFY(!fixture.loadPath(sampleSystemPath()));
    const auto failure = fixture.load(
        "//System\nBroken\n//End\n//NotesLink\nhttp://x\n//End\n//RaceCount\n2\n//End\n"
        "//Races\nA;+1,+0,+0,+0,+0,+0,\nB;+1,+2,+3\n//End\n//EOF\n"_ba);
    QVERIFY(failure);
    // B is missing from the names although its record is in the table below, because its line was
    // not read to the end. Lists and tables can thus disagree after a failed load.
    QCOMPARE(fixture.system.raceNames, QStringList{u"A"_s});
    QVERIFY(fixture.system.classNames.isEmpty());
    QCOMPARE(fixture.system.name, u"Broken"_s);
    QCOMPARE(fixture.system.link, u"http://x"_s);
    QVERIFY(fixture.system.notes.isEmpty());
    QCOMPARE(fixture.system.raceCount, qint16(2));
    QCOMPARE(fixture.system.races[1]->name(), u"B"_s); // partly filled record stays in its slot
    // The third adjustment is stored even though the "," after it is missing, which is where the
    // line fails.
    QCOMPARE(fixture.system.races[1]->adjustment(2), qint16(3));
    QCOMPARE(fixture.system.classCount, qint16(2)); // from the earlier load
    QCOMPARE(fixture.system.classes[1]->name(), u"Scholar"_s);
    QCOMPARE(fixture.system.skills[2].name, u"Listen"_s);
}

// A count is stored before it is judged: 0 makes the load fail and becomes raceCount, but the
// table keeps the two slots of the sample. After such a failure raceCount does not tell the size
// of races.
void TestLoadSystem::countLineKeepsOldTableBelowOne()
{
    LoaderFixture fixture;
    QVERIFY(!fixture.loadPath(sampleSystemPath()));
    QVERIFY(fixture.load("//RaceCount\n0\n//End\n//EOF\n"_ba));
    QCOMPARE(fixture.system.raceCount, qint16(0));
    QCOMPARE(fixture.system.races.size(), size_t(2));
}

// A list section may come without its count when an earlier load left a table. The one new race
// goes to slot 0 and slot 1 still holds the old record, while raceNames lists only the new one.
void TestLoadSystem::listFillsEarlierTable()
{
    LoaderFixture fixture;
    QVERIFY(!fixture.loadPath(sampleSystemPath()));
    QVERIFY(!fixture.load("//Races\nNew;+0,+0,+0,+0,+0,+0,\n//End\n//EOF\n"_ba));
    QCOMPARE(fixture.system.raceCount, qint16(2));
    QCOMPARE(fixture.system.raceNames, QStringList{u"New"_s});
    QCOMPARE(fixture.system.races[0]->name(), u"New"_s);
    QCOMPARE(fixture.system.races[1]->name(), u"River Folk"_s);
}

// A list line read into a record that a load before filled (the tables carry over) leaves
// nothing of the old line, whether the new texts are shorter or longer. Each row: the second
// file's lists, loaded on top of the first file's tables, and what the tables then hold.
void TestLoadSystem::relistedRecordsHoldOnlyTheNewLine_data()
{
    QTest::addColumn<QByteArray>("lists");
    QTest::addColumn<QStringList>("tables");

    QTest::newRow("shorter texts")
        << "//Races\nR;+0,+0,+0,+0,+0,+0,x\n//End\n//Skills\nS;Dex\n//End\n"
           "//Classes\nC;d6;1:2;OOO;2;O\n//End\n"_ba
        << QStringList{u"R;1 x"_s, u"S;Dex"_s, u"C;d6"_s};
    // Nothing after the last "," still gives one ability, an empty text, hence "1 " and not "0 ".
    // The old "Keen" and "Quick" must be gone. Tables the second file does not list keep the first
    // file's records.
    QTest::newRow("no abilities") << "//Races\nR;+0,+0,+0,+0,+0,+0,\n//End\n"_ba
                                  << QStringList{u"R;1 "_s, u"Second Skill Name;Intelligence"_s,
                                                 u"Second Class Name;d12"_s};
    // In the file a single backslash parts the abilities; the doubled ones are C++ escapes. Four
    // abilities replace two, so the record must grow as well as shrink.
    QTest::newRow("longer texts")
        << "//Races\nA much longer race name;+0,+0,+0,+0,+0,+0,one\\two\\three\\four\n//End\n"
           "//Skills\nA much longer skill name;Constitution and more\n//End\n"_ba
        << QStringList{u"A much longer race name;4 one|two|three|four"_s,
                       u"A much longer skill name;Constitution and more"_s,
                       u"Second Class Name;d12"_s};
}

void TestLoadSystem::relistedRecordsHoldOnlyTheNewLine()
{
    QFETCH(QByteArray, lists);
    QFETCH(QStringList, tables);
    LoaderFixture fixture;
    // One slot in each table leaves the second file's line no choice but to refill the record
    // already there, and gives three entries to compare.
    QVERIFY(!fixture.load("//RaceCount\n1\n//End\n"
                          "//Races\nSecond Race Name;+1,+1,+1,+1,+1,+1,Keen\\Quick\n//End\n"
                          "//SkillCount\n1\n//End\n//Skills\nSecond Skill Name;Intelligence\n"
                          "//End\n//ClassCount\n1\n//End\n"
                          "//Classes\nSecond Class Name;d12;1:1;OOO;2;O\n//End\n//EOF\n"_ba));
    QVERIFY(!fixture.load(lists + "//EOF\n"));
    // Skips the name, the two name lists, the notes, the link and the counts line, so that the
    // race, skill and class records remain.
    QCOMPARE(allButNamesAndTraits(fixture.system).mid(6), tables);
}

// A load starts its name, lists, notes and link afresh, also when it fails or finds no file;
// the tables and counts stay.
void TestLoadSystem::countsCarryOverButListsStartEmpty_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("fails");

    QTest::newRow("loads") << "//System\nOther\n//End\n//EOF\n"_ba << false;
    // The failure comes only at the end, as the file stops right after an end line, so the name
    // "Other" has been read by then.
    QTest::newRow("fails") << "//System\nOther\n//End\n//Extra\n//End\n"_ba << true;
    QTest::newRow("not found") << QByteArray() << true;
}

void TestLoadSystem::countsCarryOverButListsStartEmpty()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, fails);
    LoaderFixture fixture;
    QVERIFY(!fixture.loadPath(sampleSystemPath()));
    // Empty bytes stand for the row without a file. They are not written out, since an empty file
    // would load without a failure; a name that the folder does not hold is loaded instead.
    const std::optional<LoadFailure> failure =
        file.isEmpty() ? fixture.loadPath(fixture.folder.filePath(u"none.stm"_s))
                       : fixture.load(file);
    QCOMPARE(bool(failure), fails);
    const GameSystem& system = fixture.system;
    QCOMPARE(system.name, file.isEmpty() ? QString() : u"Other"_s);
    QVERIFY(system.raceNames.isEmpty());
    QVERIFY(system.classNames.isEmpty());
    QVERIFY(system.notes.isEmpty());
    QVERIFY(!system.link);
    QCOMPARE(system.raceCount, qint16(2));
    QCOMPARE(system.classCount, qint16(2));
    QCOMPARE(system.skillCount, qint16(3));
    QCOMPARE(system.races[1]->name(), u"River Folk"_s);
    // The class-skill flags carry over along with the other fields of a record.
    QVERIFY(system.classes[1]->isClassSkill(1));
}

// Each row: a file (LF line ends, "//EOF" added), the names and the traits kept. No line of
// these sections fails the load.
void TestLoadSystem::readsNamesAndTraits_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("traits");

    const QByteArray races = "//RaceCount\n2\n//End\n//Races\nElf;+0,+2,-2,+0,+0,+0,\n"
                             "Dwarf;+0,+0,+2,+0,+0,-2,\n//End\n"_ba;
    // Only the first ";" parts a traits line, so "Hums; badly" is one option with its ";" kept. A
    // names line is split at each ";" into race, given names and family names, the last of which
    // may be left out.
    QTest::newRow("after the races")
        << races + "//Names\nElf;Ara\\Bel;Sun\\Moon\nDwarf;Borin\n*;Tam;Reed\n//End\n"
                   "//Traits\nDemeanour;Curt\\Warm\nQuirk;Hums; badly\n//End\n"
        << QStringList{u"Elf:Ara|Bel:Sun|Moon"_s, u"Dwarf:Borin:"_s, u"*:Tam:Reed"_s}
        << QStringList{u"Demeanour:Curt|Warm"_s, u"Quirk:Hums; badly"_s};
    QTest::newRow("before the races; sections add up; names for no race are kept")
        << "//Names\nElf;Ara\n//End\n//Traits\nQuirk;Hums\n//End\n"_ba + races +
               "//Names\nOrc;Grom\n//End\n//Traits\nMotive;Gold\n//End\n"
        << QStringList{u"Elf:Ara:"_s, u"Orc:Grom:"_s}
        << QStringList{u"Quirk:Hums"_s, u"Motive:Gold"_s};
    // Labels and races are compared by letter case: a second "Elf" is dropped while "elf" is a
    // race of its own. The later line is dropped whole, so "Sun" does not become a family name of
    // the first.
    QTest::newRow("the first line for a race or a label wins")
        << "//Names\nElf;Ara\nElf;Bel;Sun\n*;Tam\n*;Reed\nelf;Cai\n//End\n"
           "//Traits\nQuirk;Hums\nQuirk;Taps\nquirk;Sings\n//End\n"_ba
        << QStringList{u"Elf:Ara:"_s, u"*:Tam:"_s, u"elf:Cai:"_s}
        << QStringList{u"Quirk:Hums"_s, u"quirk:Sings"_s};
    // Skipped in turn are a line without ";", one without a race, one with a field too many, a
    // blank one, and one whose given names are all empty. A skipped line does not claim its race,
    // so the later "Elf;Ara" is kept, and the lone backslash after it gives no family names.
    QTest::newRow("lines that do not fit or list nothing are skipped, the next ones read")
        << "//Names\nElf\n;Ara\nElf;A;B;C\n\nElf;\\\\\nElf;Ara;\\\n//End\n"
           "//Traits\nQuirk\n;Hums\nQuirk;\\\n\nQuirk;Taps\n//End\n"_ba
        << QStringList{u"Elf:Ara:"_s} << QStringList{u"Quirk:Taps"_s};
    QTest::newRow("sections of remarks") << "//Names\nNames I like for the campaign\n\n//End\n"
                                            "//Traits\nTo do: more traits\n//End\n"_ba
                                         << QStringList{} << QStringList{};
    // No header is recognised inside the section. "//Traits" has no ";" and is skipped, and
    // "Quirk;Hums" is then kept as given names for a race called Quirk.
    QTest::newRow("a header inside a names section without its end is a names line")
        << "//Names\nElf;Ara\n//Traits\nQuirk;Hums\n//End\n"_ba
        << QStringList{u"Elf:Ara:"_s, u"Quirk:Hums:"_s} << QStringList{};
    QTest::newRow("nothing after the end of the file")
        << "//Names\nElf;Ara\n//EOF\nDwarf;Borin\n//End\n"_ba << QStringList{u"Elf:Ara:"_s}
        << QStringList{};
}

void TestLoadSystem::readsNamesAndTraits()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, names);
    QFETCH(QStringList, traits);
    LoaderFixture fixture;
    // The added line keeps a file that ends in "//End" from failing for want of something after
    // it.
    QVERIFY(!fixture.load(file + "//EOF\n"));
    QCOMPARE(namesOf(fixture.system), names);
    QCOMPARE(traitsOf(fixture.system), traits);
}

// The names and traits are those of the last load, which starts them empty; they are not part of
// the tables that carry over. Each row: the second file loaded on the whole system of the first,
// whether it fails, and the names left.
void TestLoadSystem::namesAndTraitsBelongToOneLoad_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("a load without them")
        << "//System\nOther\n//End\n//EOF\n"_ba << false << QStringList{};
    QTest::newRow("a load with others")
        << "//Names\nDwarf;Borin\n//End\n//EOF\n"_ba << false << QStringList{u"Dwarf:Borin:"_s};
    // What was read before the failure stays, as for the other lists; the row below fails on its
    // first section and so leaves none.
    QTest::newRow("a load that fails after its names")
        << "//Names\nDwarf;Borin\n//End\n//RaceCount\nx\n//End\n//EOF\n"_ba << true
        << QStringList{u"Dwarf:Borin:"_s};
    QTest::newRow("a load that fails before any")
        << "//RaceCount\nx\n//End\n//Names\nDwarf;Borin\n//End\n//EOF\n"_ba << true
        << QStringList{};
    QTest::newRow("no file") << QByteArray() << true << QStringList{};
}

void TestLoadSystem::namesAndTraitsBelongToOneLoad()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, fails);
    QFETCH(QStringList, names);
    LoaderFixture fixture;
    QVERIFY(!fixture.load("//Names\nElf;Ara\n//End\n//Traits\nQuirk;Hums\n//End\n//EOF\n"_ba));
    // Makes sure that the first load did leave names, without which finding them gone later would
    // prove nothing.
    QCOMPARE(namesOf(fixture.system).size(), 1);
    // tablesOf gives what a next load starts from, and the names and traits are not in it.
    QVERIFY(tablesOf(fixture.system).names.empty());
    QVERIFY(tablesOf(fixture.system).traits.empty());
    const std::optional<LoadFailure> failure =
        file.isEmpty() ? fixture.loadPath(fixture.folder.filePath(u"none.stm"_s))
                       : fixture.load(file);
    QCOMPARE(bool(failure), fails);
    QCOMPARE(namesOf(fixture.system), names);
    // No row's file has a Traits section, so the first load's "Quirk" must be gone in each of
    // them, whether or not the load fails.
    QCOMPARE(traitsOf(fixture.system), QStringList{});
}

// A file loads as it did without the sections, wherever they stand, also after another load.
void TestLoadSystem::namesAndTraitsChangeNothingElse_data()
{
    QTest::addColumn<QByteArray>("before"); // the header the sections are put before
    QTest::addColumn<bool>("afterSample");

    QTest::newRow("at the start") << "//System"_ba << false;
    QTest::newRow("between the races and the skills") << "//SkillCount"_ba << false;
    QTest::newRow("before the end of the file") << "//EOF"_ba << false;
    QTest::newRow("before the end of the file, after a load") << "//EOF"_ba << true;
}

void TestLoadSystem::namesAndTraitsChangeNothingElse()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, afterSample);
    const QString samplePath = sampleSystemPath();
    // The lines "broken" and ";" fit neither section. They are there to show that skipped lines
    // leave the rest of the load alone too.
    const QByteArray sections = "//Names\r\nLowlander;Ann\\Bo;Hill\r\n*;Cy\r\nbroken\r\n//End\r\n"
                                "//Traits\r\nQuirk;Hums\r\n;\r\n//End\r\n"_ba;
    // Puts the sections before the header in the sample's own bytes, so that the rest of the file
    // stays as it is.
    const QByteArray withSections =
        readInput(samplePath).replace(before, QByteArray(sections + before));
    // If the sample lacked the header, the replacement would change nothing and the comparison
    // would be of the sample with itself.
    QVERIFY(withSections.contains(sections));

    LoaderFixture plain;
    LoaderFixture named;
    // Both fixtures get the same first load, so that the tables carried over are equal and only
    // the sections can make a difference.
    if (afterSample) {
        QVERIFY(!plain.loadPath(samplePath));
        QVERIFY(!named.loadPath(samplePath));
    }
    QVERIFY(!plain.loadPath(samplePath));
    QVERIFY(!named.loadPath(named.write(withSections)));
    QCOMPARE(allButNamesAndTraits(named.system), allButNamesAndTraits(plain.system));
    QCOMPARE(namesOf(named.system), (QStringList{u"Lowlander:Ann|Bo:Hill"_s, u"*:Cy:"_s}));
    QVERIFY(plain.system.names.empty());
}

// Every race of the shipped system has a names line of its own, with at least 24 given names and
// none or at least 16 family names; its traits lines have at least 12 options each.
void TestLoadSystem::shippedSystemNamesEveryRace()
{
    LoaderFixture fixture;
    QVERIFY(!fixture.loadPath(shippedSystemPath()));
    const GameSystem& system = fixture.system;
    QCOMPARE(system.raceNames.size(), 7);
    // As many names lines as races, together with the check of each race below, leaves no room for
    // a "*" line or for names of a race that does not exist.
    QCOMPARE(system.names.size(), size_t(7));
    // The result runs parallel to raceNames: entry i belongs to race i and may be null.
    const std::vector<const NameList*> namesOfRaces = system.namesOfRaces();
    for (qsizetype i = 0; i < system.raceNames.size(); ++i) {
        const QString& race = system.raceNames[i];
        const NameList* names = namesOfRaces[size_t(i)];
        // The null check comes first, and a failure here returns before the next lines use the
        // pointer. Comparing the race rejects a list that was not written for this very race. The
        // race is the message, as the loop would not otherwise tell which one failed.
        QVERIFY2(names && names->race == race, qPrintable(race));
        QVERIFY2(names->given.size() >= 24, qPrintable(race));
        QVERIFY2(names->family.isEmpty() || names->family.size() >= 16, qPrintable(race));
    }
    QVERIFY(system.traits.size() >= 3);
    for (const TraitTable& table : system.traits)
        QVERIFY2(table.options.size() >= 12, qPrintable(table.label));
}

// Pins the caption's limits: up to 30 units are shown whole, while a longer link keeps its first
// 20 and its last 10 with "..." between them.
void TestLoadSystem::shortensLink_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("caption");

    const QString thirty = u"https://example.org/abcdefghij"_s;
    QTest::newRow("30 characters shown whole") << thirty << u"Visit Link ("_s + thirty + u")"_s;
    QTest::newRow("31 characters shortened")
        << thirty + u"k"_s << u"Visit Link (https://example.org/...bcdefghijk)"_s;
    QTest::newRow("empty") << QString() << u"Visit Link ()"_s;
    // An emoji is one character of two units, which neither end cuts in two.
    const QString emoji = u"\U0001F600"_s;
    // The emoji takes units 19 and 20, counted from 0, so a cut after 20 units would split it. The
    // head grows to 21 units instead of dropping it.
    QTest::newRow("pair across the head's end")
        << QString(19, u'a') + emoji + QString(20, u'b')
        << u"Visit Link ("_s + QString(19, u'a') + emoji + u"...bbbbbbbbbb)"_s;
    // The last ten units would begin with the second half of the emoji, so the tail takes in the
    // first half as well and is 11 units long.
    QTest::newRow("pair across the tail's start")
        << QString(30, u'a') + emoji + QString(9, u'b')
        << u"Visit Link (aaaaaaaaaaaaaaaaaaaa..."_s + emoji + u"bbbbbbbbb)"_s;
    // These are 30 characters but 34 units, and the link is shortened, so the limit is counted in
    // units. The head is 18 and 2 units, the tail 2 and 8, and both cuts fall between emojis
    // without moving.
    QTest::newRow("pairs at both ends whole")
        << QString(18, u'a') + emoji + emoji + emoji + emoji + QString(8, u'b')
        << u"Visit Link ("_s + QString(18, u'a') + emoji + u"..."_s + emoji + QString(8, u'b') +
               u")"_s;
}

// The last link line is the link, whole; its caption shortens it.
void TestLoadSystem::shortensLink()
{
    QFETCH(QString, link);
    QFETCH(QString, caption);
    LoaderFixture fixture;
    // A line "first" goes before the link and must be replaced by it. In the empty row the second
    // line is blank, which sets the link to an empty text.
    QVERIFY(!fixture.load("//NotesLink\nfirst\n"_ba + link.toUtf8() + "\n//End\n//EOF\n"_ba));
    QCOMPARE(fixture.system.link, link);
    // The comparison above fails for an unset link, so the link is there to be read through here.
    QCOMPARE(linkCaption(*fixture.system.link), caption);
}

void TestLoadSystem::missingFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("description");
    QTest::newRow("missing") << u"none.stm"_s << u"there is no file of that name"_s;
    QTest::newRow("empty path") << QString() << u"there is no file of that name"_s;
    // A read of this device does not come to an end, so it must be refused for what it is before
    // any reading to the end. This row and the last use paths of a Linux system.
    QTest::newRow("endless device")
        << u"/dev/zero"_s << u"the path names a device or a pipe, not a file"_s;
    QTest::newRow("directory") << u"/"_s << u"the path names a folder, not a file"_s;
    // The path opens, but reading it starts at address 0 of the process, which is not mapped, and
    // gives an error. This covers a failure after the file has been opened.
    QTest::newRow("read error") << u"/proc/self/mem"_s << u"the file cannot be read"_s;
}

void TestLoadSystem::missingFile()
{
    QFETCH(QString, path);
    QFETCH(QString, description);
    LoaderFixture fixture;
    // Plain names are looked for in the fixture's own folder. Absolute paths stay as they are, and
    // so does the empty one, which would otherwise turn into the folder.
    if (!path.isEmpty() && !path.startsWith(u'/'))
        path = fixture.folder.filePath(path);
    const auto failure = fixture.loadPath(path);
    // The different causes share one kind and are told apart only by their words. With no line to
    // name, the line is 0 and the description has no "line N: " before the problem.
    QCOMPARE(int(failure->kind), int(FailureKind::FileNotFound));
    QCOMPARE(failure->line, 0);
    QCOMPARE(failure->description, description);
    QCOMPARE(failure->problem, description);
}

// A load that leaves the class-skill flags unread, and then reads each class line again,
// gives the records of a load that reads them: wherever the line lies, however its line ends,
// whatever the skill count it was read with and the encoding settled after it.
void TestLoadSystem::classLinesReadAgain_data()
{
    QTest::addColumn<QByteArray>("before"); // loaded first when not empty
    QTest::addColumn<QByteArray>("file");

    const QByteArray tables = "//SkillCount\n3\n//End\n//Skills\nA;Str\nB;Dex\nC;Con\n//End\n"
                              "//ClassCount\n3\n//End\n"_ba;
    // The flags are as long as the skill count of 3, shorter and longer in turn, so reading a line
    // again must treat missing and surplus flags as the first reading did.
    const QByteArray classes =
        "//Classes\nW;d8;1:1;OMM;2;O-O\nX;d6;1:2;---;4;-O\nY;d4;3:4;O--;6;OOOOOO\n//End\n"_ba;
    QTest::newRow("LF") << QByteArray() << tables + classes + "//EOF\n";
    QTest::newRow("CR LF") << QByteArray()
                           << QByteArray(tables + classes + "//EOF\n").replace("\n", "\r\n");
    QTest::newRow("lone CR") << QByteArray()
                             << QByteArray(tables + classes + "//EOF\n").replace("\n", "\r");
    // The second section refills slot 0, so the place noted for that slot must be the line of Z
    // and no longer that of W.
    QTest::newRow("section twice")
        << QByteArray() << tables + classes + "//Classes\nZ;d12;1:1;OOO;2;--O\n//End\n//EOF\n";
    // The notes are 1000 lines of 100 bytes, so 100,000 bytes lie between the two sections. In
    // slot order the reader goes to Z behind them first, then back to X and Y before them.
    QTest::newRow("blocks apart") // read again after, then before, a block's length of notes
        << QByteArray()
        << tables + classes + "//Notes\n" + QByteArray(QByteArray(99, 'x') + '\n').repeated(1000) +
               "//End\n//Classes\nZ;d12;1:1;OOO;2;--O\n//End\n//EOF\n";
    // Q in slot 0 was read with 70 skills, X and Y with 3, so a line has to be read again with the
    // count that held at the time, not the file's last. A count of 70 also takes the flags into a
    // second word of 64.
    QTest::newRow("skill count changes")
        << QByteArray()
        << tables + classes +
               "//SkillCount\n70\n//End\n//Classes\nQ;d6;1:1;OOO;1;O-O-O\n//End\n//EOF\n";
    // The tag must end in "fails": the test takes from it whether the load is expected to fail.
    // The broken line goes to slot 0, which W had filled.
    QTest::newRow("a refilled slot fails")
        << QByteArray() << tables + classes + "//Classes\nBroken;d10;1:1\n//End\n//EOF\n";
    QTest::newRow("UTF-8") << QByteArray()
                           << tables + "//Classes\nK\xC3\xA4mpfer;d8;1:1;OMM;2;O-O\n//End\n"
                                       "//Notes\nCaf\xC3\xA9\n//End\n//EOF\n";
    // The byte E4 before "m" is not valid UTF-8, so the name has to be read in the single-byte
    // encoding, the second time as well as the first.
    QTest::newRow("Windows-1252") << QByteArray()
                                  << tables +
                                         "//Classes\nK\xE4mpfer;d8;1:1;OMM;2;O-O\n//End\n//EOF\n";
    // The classes are plain ASCII and the first telling byte comes in the notes after them, so the
    // encoding is settled only once the class lines have been read.
    QTest::newRow("settled after the classes")
        << QByteArray() << tables + classes + "//Notes\nCaf\xE9\n//End\n//EOF\n";
    // The flags alone are 70,001 characters. The line after it checks that the place noted for the
    // next slot is still right once such a line has gone by.
    QTest::newRow("a line longer than a block")
        << QByteArray()
        << tables + "//Classes\nLong;d8;1:1;OMM;2;" + QByteArray(70000, '-') + "O\n" +
               "After;d6;1:2;---;4;-O\n//End\n//EOF\n";
    // The second file refills only slot 0. Slots 1 and 2 come from the first file and have no line
    // in the second that could be read again.
    QTest::newRow("carried over") << tables + classes + "//EOF\n"_ba
                                  << "//Classes\nNew;d6;1:1;OOO;2;-O-\n//End\n//EOF\n"_ba;
}

void TestLoadSystem::classLinesReadAgain()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, file);
    LoaderFixture fixture;
    if (!before.isEmpty())
        QVERIFY(!fixture.loadPath(fixture.write(before)));
    const QString path = fixture.write(file);
    // Both loads read the same file and start from the same tables; they differ only in whether
    // the class-skill flags are kept.
    const ReviewedLoad all = loadAndReviewSystemFile(path, tablesOf(fixture.system));
    const ReviewedLoad unread =
        loadAndReviewSystemFile(path, tablesOf(fixture.system), RecordsKept::AllButClassSkills);
    // The expected outcome is in the row's name and not in a column, so a new row that should load
    // must not have a tag ending in "fails".
    QCOMPARE(bool(all.load.failure), QByteArray(QTest::currentDataTag()).endsWith("fails"));
    QCOMPARE(bool(unread.load.failure), bool(all.load.failure));
    const std::vector<std::optional<CharacterClass>>& classes = all.load.system.classes;
    // The noted lines run parallel to the class table, one for each slot, filled or not.
    const std::vector<ClassLines::Line>& lines = unread.load.classLines.ofSlots;
    QCOMPARE(unread.load.system.classes.size(), classes.size());
    QCOMPARE(lines.size(), classes.size());
    ClassLineReader reader;
    QVERIFY(reader.open(path, unread.load.classLines));
    for (size_t slot = 0; slot < classes.size(); ++slot) {
        const std::optional<CharacterClass>& kept = unread.load.system.classes[slot];
        QCOMPARE(bool(kept), bool(classes[slot]));
        if (!kept)
            continue;
        // A negative offset marks a slot with no line to read again, such as one carried over from
        // an earlier load. Its record must then already equal the full one, flags included.
        if (lines[slot].offset < 0) {
            QCOMPARE(shownClass(*kept), shownClass(*classes[slot]));
            continue;
        }
        // Shows that the second load really left the flags out; otherwise the comparison below
        // could pass without a line being read again.
        QVERIFY(!kept->isClassSkill(0) && kept->classSkillWord(0) == 0);
        QCOMPARE(shownClass(reader.read(lines[slot])), shownClass(*classes[slot]));
    }
    // Asked after the last read, so that it covers the whole time in which lines were taken from
    // the file.
    QVERIFY(reader.unchanged());
}

// Once the file is written to, its class lines are not read again as the load's.
void TestLoadSystem::classLinesOfAChangedFile()
{
    LoaderFixture fixture;
    const QString path = fixture.write("//SkillCount\n1\n//End\n//Skills\nA;Str\n//End\n"
                                       "//ClassCount\n1\n//End\n//Classes\nW;d8;1:1;OMM;2;O\n"
                                       "//End\n//EOF\n"_ba);
    const ReviewedLoad unread =
        loadAndReviewSystemFile(path, GameSystem(), RecordsKept::AllButClassSkills);
    ClassLineReader reader;
    QVERIFY(reader.open(path, unread.load.classLines));
    // The reader must first work on the untouched file, so that the refusals further down can only
    // come from the change.
    QVERIFY(reader.read(unread.load.classLines.ofSlots[0]).isClassSkill(0));
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    // One byte after "//EOF" leaves the class lines and their places as they were, yet it must
    // count as a change. QVERIFY evaluates its argument in any build, so the write may stand
    // inside it.
    QVERIFY(file.write("\n") == 1);
    // Closing hands the buffered byte to the system; before that the file on disk might still look
    // unchanged to the reader.
    file.close();
    // A reader that was open before the write notices the change, and a new one refuses to open
    // the file with the lines noted before it. A path without a file is refused in the same way.
    QVERIFY(!reader.unchanged());
    ClassLineReader again;
    QVERIFY(!again.open(path, unread.load.classLines));
    QVERIFY(!again.open(fixture.folder.filePath(u"none.stm"_s), unread.load.classLines));
}

// This main creates no application object, which these tests of files and texts do without. The
// moc include after it is needed because the class with Q_OBJECT is declared in a source file and
// not in a header.
QTEST_APPLESS_MAIN(TestLoadSystem)
#include "tst_load_system.moc"
