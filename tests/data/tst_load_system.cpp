#include "LoaderFixture.h"

using namespace Qt::StringLiterals;

namespace {
// A file given with LF line ends and written with CR LF, the format's own.
QByteArray operator""_crlf(const char* lines, size_t size)
{
    return QByteArray(lines, qsizetype(size)).replace("\n", "\r\n");
}
} // namespace

class TestLoadSystem final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadsExample();
    void failsWithKindAndLine_data();
    void failsWithKindAndLine();
    void succeeds_data();
    void succeeds();
    void messageNamesFailureAndFile();
    void failureKeepsWhatWasRead();
    void countLineKeepsOldTableBelowOne();
    void listFillsEarlierTable();
    void countsCarryOverButListsStartEmpty_data();
    void countsCarryOverButListsStartEmpty();
    void shortensLink_data();
    void shortensLink();
    void missingFile_data();
    void missingFile();
};

void TestLoadSystem::loadsExample()
{
    LoaderFixture fixture;
    QVERIFY(!fixture.loadPath(QStringLiteral(KINSMITH_FIXTURES "/sample.stm")));
    const auto& system = fixture.system;
    QCOMPARE(system.name, u"Sample Heroic Rules"_s);
    QCOMPARE(system.raceCount, qint16(2));
    QCOMPARE(system.raceNames, (QStringList{u"Lowlander"_s, u"River Folk"_s}));
    QCOMPARE(system.races[1]->adjustment(1), qint16(2));
    QCOMPARE(system.races[1]->adjustment(4), qint16(-2));
    QCOMPARE(system.skillCount, qint16(3));
    QCOMPARE(system.skills[2].name, u"Listen"_s);
    QCOMPARE(system.skills[2].keyAbility, u"Wis"_s);
    QCOMPARE(system.classNames, (QStringList{u"Soldier"_s, u"Scholar"_s}));
    const CharacterClass& soldier = *system.classes[0];
    const CharacterClass& scholar = *system.classes[1];
    QVERIFY(soldier.isClassSkill(0) && !soldier.isClassSkill(1) && soldier.isClassSkill(2));
    QVERIFY(!scholar.isClassSkill(0) && scholar.isClassSkill(1) && scholar.isClassSkill(2));
    QCOMPARE(
        system.notes,
        u"Roll the scores first, then pick a race and a class.\r\nSkill points are per level.\r\n"_s);
    QCOMPARE(system.link, u"rules/sample-heroic-rules-reference.html"_s);
}

void TestLoadSystem::failsWithKindAndLine_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("line");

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
    QTest::newRow("one-character header") << "/\n"_crlf << invalid << 1;
    QTest::newRow("count not a number") << "//RaceCount\nabc\n//End\n//EOF\n"_crlf << mismatch << 2;
    QTest::newRow("empty count") << "//SkillCount\n\n//End\n//EOF\n"_crlf << mismatch << 2;
    QTest::newRow("missing end line before next header")
        << "//RaceCount\n2\n//Races\n"_crlf << mismatch << 3;
    QTest::newRow("end line with trailing blank in count")
        << "//ClassCount\n2\n//End \n//EOF\n"_crlf << mismatch << 3;
    QTest::newRow("count too large") << "//RaceCount\n32768\n//End\n//EOF\n"_crlf << overflow << 2;
    QTest::newRow("count zero") << "//RaceCount\n0\n//End\n//EOF\n"_crlf << range << 2;
    QTest::newRow("count negative") << "//ClassCount\n-4\n//End\n//EOF\n"_crlf << range << 2;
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
    QTest::newRow("class before skill count")
        << "//ClassCount\n1\n//End\n//Classes\nC;d6;1:2;OOO;2;O\n"_crlf << range << 5;
    QTest::newRow("classes without a table")
        << "//SkillCount\n1\n//End\n//Classes\nC;d6;1:2;OOO;2;O\n"_crlf << range << 5;
    QTest::newRow("broken race line")
        << "//RaceCount\n1\n//End\n//Races\nA;+0,+x,+0,+0,+0,+0,\n"_crlf << mismatch << 5;
    QTest::newRow("broken class line")
        << "//SkillCount\n1\n//End\n//ClassCount\n1\n//End\n//Classes\nC;d6;1:2;OOO;2\n"_crlf
        << invalid << 8;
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

    QTest::newRow("empty file") << QByteArray() << QString() << QString() << QStringList{};
    QTest::newRow("only EOF") << "//EOF\n"_ba << QString() << QString() << QStringList{};
    QTest::newRow("end line then EOF")
        << "//System\nX\n//End\n//EOF"_ba << u"X"_s << QString() << QStringList{};
    QTest::newRow("file ends inside a section")
        << "//Notes\nA\nB"_ba << QString() << u"A\r\nB\r\n"_s << QStringList{};
    QTest::newRow("blank notes line and blank system name")
        << "//System\nX\n\n//End\n//Notes\n\n//End\n//EOF\n"_ba << QString() << u"\r\n"_s
        << QStringList{};
    QTest::newRow("EOF inside notes")
        << "//Notes\nA\n//EOF\nB\n//End\n"_ba << QString() << u"A\r\n"_s << QStringList{};
    QTest::newRow("end line with a blank is a note")
        << "//Notes\n//End \n//End\n//EOF\n"_ba << QString() << u"//End \r\n"_s << QStringList{};
    QTest::newRow("end line in other letter cases is a note")
        << "//Notes\n//end\n//END\n//End\n//EOF\n"_ba << QString() << u"//end\r\n//END\r\n"_s
        << QStringList{};
    QTest::newRow("unknown and misspelt sections skipped")
        << "//races\nA;+0,+0,+0,+0,+0,+0,\n//End\n//System \nY\n//End\n//Extra\n\n//End\n//EOF\n"_ba
        << QString() << QString() << QStringList{};
    QTest::newRow("two-character header opens nothing")
        << "//\n//System\nZ\n//End\n//EOF\n"_ba << u"Z"_s << QString() << QStringList{};
    QTest::newRow("two end lines skip the next section")
        << "//System\nX\n//End\n//End\n//Notes\nhidden\n//End\n//Notes\nshown\n//End\n//EOF\n"_ba
        << u"X"_s << u"shown\r\n"_s << QStringList{};
    QTest::newRow("last System line wins, notes sections add up")
        << "//System\nA\nB\n//End\n//Notes\n1\n//End\n//Notes\n2\n//End\n//EOF\n"_ba << u"B"_s
        << u"1\r\n2\r\n"_s << QStringList{};
    QTest::newRow("fewer races than declared")
        << "//RaceCount\n3\n//End\n//Races\nA ;+0,+0,+0,+0,+0,+0,\nB;+0,+0,+0,+0,+0,+0,\n//End\n//EOF\n"_ba
        << QString() << QString() << QStringList{u"A "_s, u"B"_s};
    QTest::newRow("second races section refills from slot 0")
        << "//RaceCount\n2\n//End\n//Races\nA;+0,+0,+0,+0,+0,+0,\n//End\n//Races\nB;+0,+0,+0,+0,+0,+0,\nC;+0,+0,+0,+0,+0,+0,\n//End\n//EOF\n"_ba
        << QString() << QString() << QStringList{u"A"_s, u"B"_s, u"C"_s};
    QTest::newRow("lone LF and CR line ends")
        << "//System\rX\n//End\r//EOF"_ba << u"X"_s << QString() << QStringList{};
    QTest::newRow("byte-order mark only at the file's start is dropped")
        << "\xEF\xBB\xBF//System\r\nX\r\n//End\r\n//EOF"_ba << u"X"_s << QString() << QStringList{};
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
    QVERIFY(!fixture.system.link);
}

void TestLoadSystem::messageNamesFailureAndFile()
{
    LoaderFixture fixture;
    const auto failure = fixture.load("//RaceCount\nabc\n//End\n//EOF\n"_ba);
    const QString path = fixture.folder.filePath(u"f1.stm"_s);
    QCOMPARE(failure->message, u"Type mismatch in line 2: \"abc\" is not a count: \""_s + path +
                                   u"\"\r\n\r\nPlease open a valid system file."_s);
}

void TestLoadSystem::failureKeepsWhatWasRead()
{
    LoaderFixture fixture;
    QVERIFY(!fixture.loadPath(QStringLiteral(KINSMITH_FIXTURES "/sample.stm")));
    const auto failure = fixture.load(
        "//System\nBroken\n//End\n//NotesLink\nhttp://x\n//End\n//RaceCount\n2\n//End\n"
        "//Races\nA;+1,+0,+0,+0,+0,+0,\nB;+1,+2,+3\n//End\n//EOF\n"_ba);
    QVERIFY(failure);
    QCOMPARE(fixture.system.raceNames, QStringList{u"A"_s});
    QVERIFY(fixture.system.classNames.isEmpty());
    QCOMPARE(fixture.system.name, u"Broken"_s);
    QCOMPARE(fixture.system.link, u"http://x"_s);
    QVERIFY(fixture.system.notes.isEmpty());
    QCOMPARE(fixture.system.raceCount, qint16(2));
    QCOMPARE(fixture.system.races[1]->name(), u"B"_s); // partly filled record stays in its slot
    QCOMPARE(fixture.system.races[1]->adjustment(2), qint16(3));
    QCOMPARE(fixture.system.classCount, qint16(2)); // from the earlier load
    QCOMPARE(fixture.system.classes[1]->name(), u"Scholar"_s);
    QCOMPARE(fixture.system.skills[2].name, u"Listen"_s);
}

void TestLoadSystem::countLineKeepsOldTableBelowOne()
{
    LoaderFixture fixture;
    QVERIFY(!fixture.loadPath(QStringLiteral(KINSMITH_FIXTURES "/sample.stm")));
    QVERIFY(fixture.load("//RaceCount\n0\n//End\n//EOF\n"_ba));
    QCOMPARE(fixture.system.raceCount, qint16(0));
    QCOMPARE(fixture.system.races.size(), size_t(2));
}

void TestLoadSystem::listFillsEarlierTable()
{
    LoaderFixture fixture;
    QVERIFY(!fixture.loadPath(QStringLiteral(KINSMITH_FIXTURES "/sample.stm")));
    QVERIFY(!fixture.load("//Races\nNew;+0,+0,+0,+0,+0,+0,\n//End\n//EOF\n"_ba));
    QCOMPARE(fixture.system.raceCount, qint16(2));
    QCOMPARE(fixture.system.raceNames, QStringList{u"New"_s});
    QCOMPARE(fixture.system.races[0]->name(), u"New"_s);
    QCOMPARE(fixture.system.races[1]->name(), u"River Folk"_s);
}

// A load starts its name, lists, notes and link afresh, also when it fails or finds no file;
// the tables and counts stay.
void TestLoadSystem::countsCarryOverButListsStartEmpty_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("fails");

    QTest::newRow("loads") << "//System\nOther\n//End\n//EOF\n"_ba << false;
    QTest::newRow("fails") << "//System\nOther\n//End\n//Extra\n//End\n"_ba << true;
    QTest::newRow("not found") << QByteArray() << true;
}

void TestLoadSystem::countsCarryOverButListsStartEmpty()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, fails);
    LoaderFixture fixture;
    QVERIFY(!fixture.loadPath(QStringLiteral(KINSMITH_FIXTURES "/sample.stm")));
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
    QVERIFY(system.classes[1]->isClassSkill(1));
}

void TestLoadSystem::shortensLink_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("caption");

    const QString thirty = u"https://example.org/abcdefghij"_s;
    QTest::newRow("30 characters shown whole") << thirty << u"Visit Link ("_s + thirty + u")"_s;
    QTest::newRow("31 characters shortened")
        << thirty + u"k"_s << u"Visit Link (https://example.org/...bcdefghijk)"_s;
    QTest::newRow("empty") << QString() << u"Visit Link ()"_s;
}

// The last link line is the link, whole; its caption shortens it.
void TestLoadSystem::shortensLink()
{
    QFETCH(QString, link);
    QFETCH(QString, caption);
    LoaderFixture fixture;
    QVERIFY(!fixture.load("//NotesLink\nfirst\n"_ba + link.toUtf8() + "\n//End\n//EOF\n"_ba));
    QCOMPARE(fixture.system.link, link);
    QCOMPARE(linkCaption(*fixture.system.link), caption);
}

void TestLoadSystem::missingFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("missing") << u"none.stm"_s;
    QTest::newRow("endless device") << u"/dev/zero"_s;
    QTest::newRow("directory") << u"/"_s;
    QTest::newRow("read error") << u"/proc/self/mem"_s;
}

void TestLoadSystem::missingFile()
{
    QFETCH(QString, path);
    LoaderFixture fixture;
    if (!path.startsWith(u'/'))
        path = fixture.folder.filePath(path);
    const auto failure = fixture.loadPath(path);
    QCOMPARE(int(failure->kind), int(FailureKind::FileNotFound));
    QCOMPARE(failure->line, 0);
    QVERIFY(failure->message.endsWith(u": \""_s + path +
                                      u"\"\r\n\r\nPlease open a valid system file."_s));
}

QTEST_APPLESS_MAIN(TestLoadSystem)
#include "tst_load_system.moc"
