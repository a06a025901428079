/*
 * Runs the built kinsmith program as a child process with its npc command and checks what a shell
 * user would see: the exit status, standard output and standard error. Most checks go through
 * run(), which puts "npc" before the arguments; the ones that redirect or limit the output start
 * the program their own way. Batches are compared across runs by giving the same seed, and the
 * JSON form serves as the reference against which the other formats are read. The temporary folder
 * and the two-race system file in it are shared state, made by initTestCase() before the other
 * tests run.
 */
#include "support/ControlCharacters.h"
#include "support/KinsmithRun.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Qt Test finds the private slots through the meta-object and pairs each test with the slot of the
// same name plus _data, which fills its table; the test body then runs once per row. A new test
// therefore has to be declared under private Q_SLOTS, and a table needs exactly that suffix.
class TestNpcCommand final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void exitStatus_data();
    void exitStatus();
    void countZeroPrintsNothing_data();
    void countZeroPrintsNothing();
    void usageErrorNamesEntries_data();
    void usageErrorNamesEntries();
    void picksByName_data();
    void picksByName();
    void seedRepeatsBatch_data();
    void seedRepeatsBatch();
    void levelChangesNoDraw_data();
    void levelChangesNoDraw();
    void jsonKeys_data();
    void jsonKeys();
    void formatsAgree();
    void attackColumnsStayApart();
    void controlsShownReplaced_data();
    void controlsShownReplaced();
    void jsonEscapesControls();
    void loadFailureShownReplaced();
    void loadFailureInOneLine_data();
    void loadFailureInOneLine();
    void defaultSystemFound();
    void writeErrorFails_data();
    void writeErrorFails();
    void limitedOrClosedOutputFails_data();
    void limitedOrClosedOutputFails();
    void stopsWhenReaderLeaves_data();
    void stopsWhenReaderLeaves();

private:
    using Run = KinsmithRun;
    // Puts "npc" in front of the arguments, so a caller lists just what follows the command's
    // name. The program defaults to the one in the build folder; defaultSystemFound() passes a
    // copy at another place instead.
    static Run run(const QStringList& arguments,
                   const QString& program = QStringLiteral(KINSMITH_BINARY_DIR "/kinsmith"))
    {
        return runKinsmith(QStringList{QStringLiteral("npc")} + arguments, program);
    }

    // Removed with all its contents when the test object goes. Several tests put files here, so
    // each needs a name of its own: elves.stm, bad-count.stm, one-line.stm, folder.stm and prefix
    // are taken, and none.stm has to stay absent.
    QTemporaryDir folder;
    // Lies in the same folder as the program under test, which is why a run without a file
    // argument gives the same output as one that names it.
    const QString defaultSystem = QStringLiteral(KINSMITH_BINARY_DIR "/default.stm");
    // Escape sequences, C1 controls, DEL and bidirectional controls in its names, abilities
    // and skills.
    const QString controls = fixturePath(u"controls.stm"_s);
    // Two races whose names differ only in letter case.
    QString twoElves;
};

namespace {
// Reads CSV as RFC 4180 writes it: fields apart by ",", rows ending in CR LF, a field in double
// quotes holding any character, with "" for a quote.
QList<QStringList> readCsv(const QString& text)
{
    // A small state machine over single characters: `quoted` tells whether a comma or line end is
    // data or a separator. The text a,"b ""c"", d" followed by CR LF gives one row of two fields,
    // a and b "c", d.
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                field += text[++i];
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"' && field.isEmpty()) {
            // A quote opens a quoted field just at the field's start. Further on in an unquoted
            // field it falls to the last branch and is kept as an ordinary character.
            quoted = true;
        } else if (c == u',') {
            // The exchange hands over the finished field and leaves an empty one for the next, so
            // two commas in a row yield an empty field and the column positions hold.
            row.append(std::exchange(field, QString()));
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            // The line end closes the last field as well as the row. A CR or LF standing alone
            // does not match and stays in the field, so output with bare line feeds would not be
            // split into rows.
            row.append(std::exchange(field, QString()));
            rows.append(std::exchange(row, QStringList()));
            ++i;
        } else {
            field += c;
        }
    }
    // After a closing CR LF both are empty. Anything left over is a last row without its line end,
    // and qFatal ends the test program there, as this helper has no way to fail a single test.
    // Empty text passes and gives no rows.
    if (!field.isEmpty() || !row.isEmpty())
        qFatal("CSV ends without a line end");
    return rows;
}
} // namespace

// Qt Test calls this before the other slots, and a failure here keeps them from running, so the
// tests below can rely on the folder and on twoElves.
void TestNpcCommand::initTestCase()
{
    QVERIFY(folder.isValid());
    twoElves = folder.filePath(u"elves.stm"_s);
    // The races are told apart by case alone, for the exact and the ambiguous picks. The file has
    // a single class and no names or traits, so its characters have a null name in the JSON.
    writeFile(twoElves,
              "//RaceCount\r\n2\r\n//End\r\n//Races\r\nElf;+0,+2,+0,+0,+0,+0,\r\n"
              "elf;+0,+0,+0,+0,+0,+4,\r\n//End\r\n//SkillCount\r\n1\r\n//End\r\n//Skills\r\n"
              "Climb;Str\r\n//End\r\n//ClassCount\r\n1\r\n//End\r\n//Classes\r\n"
              "Scout;d8;3:4;MOM;6;O\r\n//End\r\n//EOF\r\n");
}

void TestNpcCommand::exitStatus_data()
{
    // The expected status also decides which streams exitStatus() looks at: 0 for characters
    // printed, 1 for a file that cannot be loaded, 2 for a command line that is wrong in itself.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");

    QTest::newRow("default system") << QStringList{u"--seed"_s, u"1"_s} << 0;
    QTest::newRow("good") << QStringList{u"--method"_s, u"high-power"_s, u"--elite"_s,
                                         defaultSystem}
                          << 0;
    QTest::newRow("two files") << QStringList{defaultSystem, defaultSystem} << 2;
    QTest::newRow("unknown method") << QStringList{u"--method"_s, u"best"_s, defaultSystem} << 2;
    QTest::newRow("format without value") << QStringList{defaultSystem, u"--format"_s} << 2;
    QTest::newRow("bad count") << QStringList{u"--count"_s, u"many"_s, defaultSystem} << 2;
    QTest::newRow("negative count") << QStringList{u"--count"_s, u"-1"_s, defaultSystem} << 2;
    QTest::newRow("seed without value") << QStringList{defaultSystem, u"--seed"_s} << 2;
    QTest::newRow("unknown option") << QStringList{u"--xml"_s, defaultSystem} << 2;
    // 1 and 20 are the ends of the accepted range and 0 and 21 the first values beyond it. The
    // command refuses a level outside rather than moving it to the nearest one.
    QTest::newRow("level 1") << QStringList{u"--level"_s, u"1"_s, defaultSystem} << 0;
    QTest::newRow("level 20") << QStringList{u"--level"_s, u"20"_s, defaultSystem} << 0;
    QTest::newRow("level 0") << QStringList{u"--level"_s, u"0"_s, defaultSystem} << 2;
    QTest::newRow("level 21") << QStringList{u"--level"_s, u"21"_s, defaultSystem} << 2;
    QTest::newRow("level -1") << QStringList{u"--level"_s, u"-1"_s, defaultSystem} << 2;
    QTest::newRow("level as a word") << QStringList{u"--level"_s, u"five"_s, defaultSystem} << 2;
    QTest::newRow("level with a fraction")
        << QStringList{u"--level"_s, u"2.5"_s, defaultSystem} << 2;
    QTest::newRow("level without value") << QStringList{defaultSystem, u"--level"_s} << 2;
    // The command line is well formed here, so this is status 1 and not 2, and the pointer to the
    // help is not asked for.
    QTest::newRow("missing file") << QStringList{u"/nonexistent.stm"_s} << 1;
}

void TestNpcCommand::exitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    const Run result = run(arguments);
    QCOMPARE(result.status, status);
    // Success has to leave standard error empty, so a warning beside good output fails too. For
    // status 1 the count of line feeds holds the message to a single line.
    if (status == 0)
        QVERIFY(result.err.isEmpty() && !result.out.isEmpty());
    if (status == 2)
        QVERIFY(result.err.endsWith("Try 'kinsmith npc --help' for more information.\n"));
    if (status == 1)
        QVERIFY(result.err.startsWith("kinsmith npc: ") && result.err.count('\n') == 1);
}

void TestNpcCommand::countZeroPrintsNothing_data()
{
    QTest::addColumn<QString>("format");
    // The same literal serves as the row's tag and as the value passed to --format.
    for (const char* format : {"text", "json", "markdown", "csv"})
        QTest::newRow(format) << QString::fromLatin1(format);
}

void TestNpcCommand::countZeroPrintsNothing()
{
    QFETCH(QString, format);
    const Run result = run({u"--count"_s, u"0"_s, u"--format"_s, format, defaultSystem});
    QCOMPARE(result.status, 0);
    // CSV is the telling case: a batch of 25 prints 26 rows, the header among them, but a batch of
    // none prints no header either.
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.err, QByteArray());
}

// A level changes no draw: the same seed gives the same scores, race, class, name and traits at
// every level, and the hit points grow by at least 1 a level from the same rolls.
void TestNpcCommand::levelChangesNoDraw_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("the default system") << QStringList{defaultSystem};
    // Picking a race and a class by name takes another path to the character than leaving both to
    // the draw, so the rule is checked for it as well.
    QTest::newRow("picks by name")
        << QStringList{u"--race"_s, u"Elf"_s, u"--class"_s, u"Wizard"_s, defaultSystem};
    QTest::newRow("a system with names and traits")
        << QStringList{fixturePath(u"names-traits.stm"_s)};
}

void TestNpcCommand::levelChangesNoDraw()
{
    QFETCH(QStringList, options);
    // The options come last because they end with the system file. The --level added below then
    // stands after the file, so these runs also need options to be accepted behind it.
    const QStringList batch =
        QStringList{u"--json"_s, u"--seed"_s, u"31"_s, u"--count"_s, u"300"_s} + options;
    const QList<QJsonObject> levelOne = jsonLines(run(batch).out);
    QCOMPARE(levelOne.size(), 300);
    // Leaving out --level has to equal --level 1 in the whole object, not just in the drawn keys.
    QCOMPARE(jsonLines(run(batch + QStringList{u"--level"_s, u"1"_s}).out), levelOne);
    const QStringList drawn{u"baseScores"_s, u"scores"_s, u"race"_s,
                            u"class"_s,      u"name"_s,   u"traits"_s};
    // The index here is not the level: 0 holds level 1, then 1, 2 and 3 hold levels 2, 5 and 20.
    // The hit-point checks below rely on that order.
    QList<QList<QJsonObject>> levels{levelOne};
    for (const int level : {2, 5, 20}) {
        levels.append(
            jsonLines(run(batch + QStringList{u"--level"_s, QString::number(level)}).out));
        // A failed QCOMPARE returns from the test, so the loop below can index all 300 entries of
        // each list.
        QCOMPARE(levels.last().size(), 300);
    }
    for (qsizetype i = 0; i < 300; ++i) {
        for (const QList<QJsonObject>& atLevel : std::as_const(levels)) {
            for (const QString& key : drawn)
                QCOMPARE(atLevel[i][key], levelOne[i][key]);
        }
        const int one = levelOne[i][u"hitPoints"_s].toInt();
        const int two = levels[1][i][u"hitPoints"_s].toInt();
        const int five = levels[2][i][u"hitPoints"_s].toInt();
        const int twenty = levels[3][i][u"hitPoints"_s].toInt();
        // The steps are the numbers of levels gained: 1 from level 1 to 2, 3 from 2 to 5 and 15
        // from 5 to 20. A missing or null hitPoints reads as 0 and fails the first condition.
        QVERIFY(one >= 1 && two >= one + 1 && five >= two + 3 && twenty >= five + 15);
    }
}

// A usage error names what exists, on the one line before the pointer to the help.
void TestNpcCommand::usageErrorNamesEntries_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("problem");

    QTest::newRow("no such race")
        << QStringList{u"--race"_s, u"Dragon"_s, defaultSystem}
        << u"no race is named 'Dragon'; the system's races are Human, Dwarf, Elf, Gnome, "
           "Half-Elf, Half-Orc, Halfling"_s;
    QTest::newRow("no such class")
        << QStringList{u"--class"_s, u"Pirate"_s, twoElves}
        << u"no class is named 'Pirate'; the system's classes are Scout"_s;
    // "ELF" equals neither spelling exactly and matches both without regard to case, so there is
    // nothing to choose by. Typed as "elf" the same file gives a pick, as picksByName() checks.
    QTest::newRow("ambiguous race")
        << QStringList{u"--race"_s, u"ELF"_s, twoElves}
        << u"more than one race is named 'ELF'; the system's races are Elf, elf"_s;
    QTest::newRow("names with control characters")
        << QStringList{u"--class"_s, u"Pirate"_s, controls}
        << u"no class is named 'Pirate'; the system's classes are Mage\uFFFD\uFFFD"_s;
    // Each control character becomes one U+FFFD and the rest of the text stays: of the escape
    // sequence ESC [6n the visible "[6n" is still shown. The typed argument is treated like a name
    // from a file.
    QTest::newRow("a typed name with control characters")
        << QStringList{u"--class"_s, u"Pi\x1b[6nrate\u202e"_s, twoElves}
        << u"no class is named 'Pi\uFFFD[6nrate\uFFFD'; the system's classes are Scout"_s;
    QTest::newRow("an unknown option with control characters")
        << QStringList{u"--x\x7f\u009f"_s, twoElves} << u"unknown option '--x\uFFFD\uFFFD'"_s;
    QTest::newRow("unknown format")
        << QStringList{u"--format"_s, u"xml"_s}
        << u"unknown format 'xml'; the formats are text, json, markdown, csv"_s;
}

void TestNpcCommand::usageErrorNamesEntries()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, problem);
    const Run result = run(arguments);
    QCOMPARE(result.status, 2);
    QVERIFY(result.out.isEmpty());
    // The whole of standard error is compared, so a second message, or a line break inside the
    // list of names, would fail here.
    QCOMPARE(QString::fromUtf8(result.err),
             u"kinsmith npc: "_s + problem +
                 u"\nTry 'kinsmith npc --help' for more information.\n"_s);
    QVERIFY(!holdsControl(QString::fromUtf8(result.err)));
}

void TestNpcCommand::picksByName_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("race");
    QTest::addColumn<QString>("characterClass");
    // The given names a character of the picked race is named from; none for a system
    // without names.
    QTest::addColumn<QStringList>("givenNames");

    // Taken from the system file itself, so the test follows the file when its names change. Two
    // kinds of line begin with "Dwarf;": the race's own has commas between its score changes and
    // is skipped, while the one with names has backslashes between them in its second field.
    QStringList dwarfNames;
    for (const QByteArray& line : readInput(defaultSystem).split('\n'))
        if (line.startsWith("Dwarf;") && !line.contains(','))
            dwarfNames = QString::fromUtf8(line.trimmed()).section(u';', 1, 1).split(u'\\');
    // Guards the search above. An empty list means "no names" to picksByName(), which would then
    // expect a null name, so a search that found nothing has to stop here.
    QVERIFY(dwarfNames.size() >= 24);

    // The output gives the names as the system spells them, Dwarf and Fighter, and not as they
    // were typed.
    QTest::newRow("other letter case")
        << QStringList{u"--race"_s, u"dwarf"_s, u"--class"_s, u"FIGHTER"_s, defaultSystem}
        << u"Dwarf"_s << u"Fighter"_s << dwarfNames;
    // Exact spelling is tried before the match without case: "elf" takes the second race although
    // "Elf" would match too. "scout" has no exact match and still finds Scout.
    QTest::newRow("exact spelling first")
        << QStringList{u"--race"_s, u"elf"_s, u"--class"_s, u"scout"_s, twoElves} << u"elf"_s
        << u"Scout"_s << QStringList();
}

void TestNpcCommand::picksByName()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, race);
    QFETCH(QString, characterClass);
    QFETCH(QStringList, givenNames);
    // No seed is given, so the 20 characters differ from run to run, and the checks below have to
    // hold for whatever is drawn.
    const Run result = run(arguments + QStringList{u"--json"_s, u"--count"_s, u"20"_s});
    QCOMPARE(result.status, 0);
    const QList<QJsonObject> characters = jsonLines(result.out);
    QCOMPARE(characters.size(), 20);
    for (const QJsonObject& character : characters) {
        QCOMPARE(character[u"race"_s].toString(), race);
        QCOMPARE(character[u"class"_s].toString(), characterClass);
        // The picked race names the character, whatever race Generate drew first.
        if (givenNames.isEmpty())
            QVERIFY(character[u"name"_s].isNull());
        else
            QVERIFY2(givenNames.contains(character[u"name"_s].toString().section(u' ', 0, 0)),
                     qPrintable(character[u"name"_s].toString()));
    }
}

void TestNpcCommand::seedRepeatsBatch_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("the default system") << defaultSystem;
    // The names and traits repeat with the seed too.
    QTest::newRow("a system with names and traits") << fixturePath(u"names-traits.stm"_s);
}

void TestNpcCommand::seedRepeatsBatch()
{
    QFETCH(QString, file);
    const QStringList arguments{u"--json"_s, u"--count"_s, u"1000"_s, file};
    // Each run is a process of its own, so equal output shows that the seed alone decides the
    // batch and nothing carried over in memory does.
    const Run first = run(arguments + QStringList{u"--seed"_s, u"7"_s});
    const Run again = run(arguments + QStringList{u"--seed"_s, u"7"_s});
    const Run other = run(arguments + QStringList{u"--seed"_s, u"8"_s});
    const Run unseeded = run(arguments);
    QCOMPARE(first.status, 0);
    // One object to a line: a line feed inside an object would raise the count above 1000.
    QCOMPARE(first.out.count('\n'), 1000);
    QCOMPARE(first.out, again.out);
    QVERIFY(first.out != other.out);
    // Rests on chance, yet over 1000 characters an unseeded run has practically none of repeating
    // the seeded one.
    QVERIFY(first.out != unseeded.out);
}

void TestNpcCommand::jsonKeys_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("elite");
    QTest::newRow("average") << QStringList() << u"average"_s << false;
    QTest::newRow("organic, Elite")
        << QStringList{u"--method"_s, u"organic"_s, u"--elite"_s} << u"organic"_s << true;
    QTest::newRow("high power") << QStringList{u"--method"_s, u"high-power"_s} << u"high-power"_s
                                << false;
}

// The object says what it is, which system and method made it, and holds the character as
// numbers and lists.
void TestNpcCommand::jsonKeys()
{
    QFETCH(QStringList, options);
    QFETCH(QString, method);
    QFETCH(bool, elite);
    // Dwarf and Fighter are fixed so that the race's and class's share of the object can be
    // checked against plain values. The scores are still drawn, and are therefore checked by their
    // relation to each other.
    const Run result =
        run(options + QStringList{u"--json"_s, u"--seed"_s, u"1"_s, u"--race"_s, u"Dwarf"_s,
                                  u"--class"_s, u"Fighter"_s, defaultSystem});
    QCOMPARE(result.status, 0);
    const QJsonObject npc = jsonLines(result.out).value(0);
    QStringList keys{u"format"_s,        u"formatVersion"_s, u"system"_s,
                     u"method"_s,        u"elite"_s,         u"name"_s,
                     u"race"_s,          u"class"_s,         u"baseScores"_s,
                     u"scores"_s,        u"modifiers"_s,     u"racialAbilities"_s,
                     u"hitDie"_s,        u"baseAttack"_s,    u"goodSaves"_s,
                     u"moderateSaves"_s, u"skillPoints"_s,   u"classSkills"_s,
                     u"traits"_s,        u"level"_s,         u"hitPoints"_s,
                     u"hitDice"_s,       u"initiative"_s,    u"baseAttackAtLevel"_s,
                     u"melee"_s,         u"ranged"_s,        u"fortitude"_s,
                     u"reflex"_s,        u"will"_s,          u"skillPointsAtLevel"_s};
    // QJsonObject::keys() returns its keys sorted, so the list has to be sorted before the two are
    // compared. As whole lists are compared, an added key fails just as a missing one does, and a
    // new key has to be entered above.
    keys.sort();
    QCOMPARE(npc.keys(), keys);
    QCOMPARE(npc[u"format"_s].toString(), u"kinsmith-npc"_s);
    QCOMPARE(npc[u"formatVersion"_s].toInt(), 2);
    QCOMPARE(npc[u"level"_s].toInt(), 1); // without --level
    QCOMPARE(npc[u"system"_s].toString(), u"Classic d20 Fantasy (3.5)"_s);
    QCOMPARE(npc[u"method"_s].toString(), method);
    QCOMPARE(npc[u"elite"_s], QJsonValue(elite));
    QCOMPARE(npc[u"hitDie"_s].toString(), u"d10"_s);
    const QJsonArray base = npc[u"baseScores"_s].toArray();
    const QJsonArray shown = npc[u"scores"_s].toArray();
    const QJsonArray modifiers = npc[u"modifiers"_s].toArray();
    QCOMPARE(shown[2].toInt(), base[2].toInt() + 2); // Constitution +2
    QCOMPARE(shown[5].toInt(), base[5].toInt() - 2); // Charisma -2
    // Rounds down, also below zero: a score of 7 gives -3 / 2.0 = -1.5 and so -2, where integer
    // division would give -1. A score of 10 or 11 gives 0.
    for (int i = 0; i < 6; ++i)
        QCOMPARE(modifiers[i], QJsonValue(int(std::floor((shown[i].toInt() - 10) / 2.0))));
    QCOMPARE(npc[u"goodSaves"_s].toArray(), QJsonArray{u"Fortitude"_s});
    QCOMPARE(npc[u"moderateSaves"_s].toArray(), QJsonArray());
    // The class's own number, before the Intelligence modifier; the CSV spells the same value out
    // as "2 + Int modifier". The total for the character's level is under skillPointsAtLevel.
    QCOMPARE(npc[u"skillPoints"_s], QJsonValue(2));
    const QJsonArray attacks = npc[u"baseAttack"_s].toArray();
    QCOMPARE(attacks.size(), 20);
    QCOMPARE(attacks[0].toArray(), QJsonArray{1});
    // One entry per level, each a list of that level's attacks, so index 19 is level 20. The
    // parentheses keep the commas inside the braces from being read as separate macro arguments.
    QCOMPARE(attacks[19].toArray(), (QJsonArray{20, 15, 10, 5}));
    QCOMPARE(npc[u"classSkills"_s][0].toObject(),
             (QJsonObject{{u"name"_s, u"Climb"_s}, {u"keyAbility"_s, u"Str"_s}}));
    QVERIFY(npc[u"racialAbilities"_s].toArray().contains(u"Darkvision 60 ft."_s));
}

// One seeded batch in every format: the CSV read back as RFC 4180, the Markdown and the text
// stat blocks by their lines, each compared with the JSON of the same batch.
void TestNpcCommand::formatsAgree()
{
    const int count = 25;
    // The seed makes the separate runs below describe the same 25 characters, without which the
    // formats could not be compared one by one. Level 7 makes the level's figures differ from
    // those a run without --level gives.
    const QStringList batch{u"--seed"_s,   u"11"_s,      u"--count"_s, QString::number(count),
                            u"--method"_s, u"organic"_s, u"--level"_s, u"7"_s,
                            defaultSystem};
    const Run json = run(batch + QStringList{u"--format"_s, u"json"_s});
    // --json is the short form of --format json, and the two have to agree byte for byte.
    QCOMPARE(run(batch + QStringList{u"--json"_s}).out, json.out);
    const QList<QJsonObject> characters = jsonLines(json.out);
    QCOMPARE(characters.size(), count);

    const Run csv = run(batch + QStringList{u"--format"_s, u"csv"_s});
    QCOMPARE(csv.status, 0);
    const QList<QStringList> rows = readCsv(QString::fromUtf8(csv.out));
    QCOMPARE(rows.size(), count + 1);
    // The columns, by index: 0 and 1 race and class, 2 to 7 base scores, 8 to 13 scores, 14 to 19
    // modifiers, 20 hit die, 21 and 22 saves, 23 skill points, 24 class skills, 25 and 26 name and
    // traits, 27 to 37 the level's figures. A column put in between shifts the indexes used below.
    QCOMPARE(rows[0].size(), 38);
    QCOMPARE(rows[0].mid(0, 3), (QStringList{u"race"_s, u"class"_s, u"base Strength"_s}));
    QCOMPARE(rows[0].mid(24, 3), (QStringList{u"class skills"_s, u"name"_s, u"traits"_s}));
    QCOMPARE(rows[0].mid(27),
             (QStringList{u"level"_s, u"hit points"_s, u"hit dice"_s, u"initiative"_s,
                          u"base attack"_s, u"melee"_s, u"ranged"_s, u"fortitude"_s, u"reflex"_s,
                          u"will"_s, u"skill points at level"_s}));

    const Run markdown = run(batch + QStringList{u"--format"_s, u"markdown"_s});
    // The blank after the two signs keeps deeper headings out, so one heading is left for each
    // character.
    const QStringList headings =
        QString::fromUtf8(markdown.out).split(u'\n').filter(QRegularExpression(u"^## "_s));
    QCOMPARE(headings.size(), count);

    const Run text = run(batch);
    // A blank line separates the blocks, so a block may not hold one itself, nor may one follow
    // the last block: either would raise the count.
    const QStringList blocks = QString::fromUtf8(text.out).split(u"\n\n"_s);
    QCOMPARE(blocks.size(), count);

    for (int i = 0; i < count; ++i) {
        const QJsonObject& character = characters[i];
        const QString race = character[u"race"_s].toString();
        const QString characterClass = character[u"class"_s].toString();
        const QStringList& row = rows[i + 1];
        QCOMPARE(row.size(), 38);
        QCOMPARE(row[0], race);
        QCOMPARE(row[1], characterClass);
        for (int score = 0; score < 6; ++score) {
            QCOMPARE(row[2 + score].toInt(), character[u"baseScores"_s][score].toInt());
            QCOMPARE(row[8 + score].toInt(), character[u"scores"_s][score].toInt());
            const int modifier = character[u"modifiers"_s][score].toInt();
            // Zero counts as positive: 0 is written +0 and 3 is +3, while -1 brings its own sign.
            QCOMPARE(row[14 + score],
                     (modifier >= 0 ? u"+"_s : QString()) + QString::number(modifier));
        }
        // Turns a JSON list into the text of one CSV cell. Plain strings, such as the saves, are
        // taken as they are; objects are class skills and become the form "Climb (Str)".
        const auto joined = [&](const char* key, const QString& separator) {
            QStringList texts;
            for (const QJsonValue& each : character[QLatin1String(key)].toArray())
                texts.append(each.isObject() ? each[u"name"_s].toString() + u" ("_s +
                                                   each[u"keyAbility"_s].toString() + u')'
                                             : each.toString());
            return texts.join(separator);
        };
        QCOMPARE(row[20], character[u"hitDie"_s].toString());
        QCOMPARE(row[21], joined("goodSaves", u", "_s));
        QCOMPARE(row[22], joined("moderateSaves", u", "_s));
        QCOMPARE(row[23], u"%1 + Int modifier"_s.arg(character[u"skillPoints"_s].toInt()));
        QCOMPARE(row[24], joined("classSkills", u"; "_s));
        // The shipped system names every character and gives it its traits.
        const QString name = character[u"name"_s].toString();
        QVERIFY(!name.isEmpty());
        QStringList traits;
        for (const QJsonValue& trait : character[u"traits"_s].toArray())
            traits.append(trait[u"label"_s].toString() + u": "_s + trait[u"option"_s].toString());
        QVERIFY(!traits.isEmpty());
        QCOMPARE(row.mid(25, 2), (QStringList{name, traits.join(u"; "_s)}));
        // The level's figures, each as the JSON gives it.
        const auto signedNumber = [](const QJsonValue& value) -> QString {
            return (value.toInt() >= 0 ? u"+"_s : QString()) + QString::number(value.toInt());
        };
        // Attacks of one level are signed singly and joined with a slash, so a list of 7 and 2
        // becomes +7/+2.
        const auto attacks = [&](const char* key) {
            QStringList texts;
            for (const QJsonValue& each : character[QLatin1String(key)].toArray())
                texts.append(signedNumber(each));
            return texts.join(u'/');
        };
        QCOMPARE(character[u"level"_s].toInt(), 7);
        QCOMPARE(row.mid(27),
                 (QStringList{
                     u"7"_s, QString::number(character[u"hitPoints"_s].toInt()),
                     character[u"hitDice"_s].toString(), signedNumber(character[u"initiative"_s]),
                     attacks("baseAttackAtLevel"), attacks("melee"), attacks("ranged"),
                     signedNumber(character[u"fortitude"_s]), signedNumber(character[u"reflex"_s]),
                     signedNumber(character[u"will"_s]),
                     QString::number(character[u"skillPointsAtLevel"_s].toInt())}));
        // Built from the CSV row, which was just matched with the JSON. Hit dice come before hit
        // points in this line but after them in the row, hence 29 before 28. The first arg() call
        // fills %1 to %9 at once and leaves %10 as the lowest marker for the second.
        const QString levelLine =
            u"Level 7 \u00B7 HD %1 (%2 hp) \u00B7 Init %3 \u00B7 Base Atk %4 \u00B7 Melee %5 "
            u"\u00B7 "
            "Ranged %6 \u00B7 Fort %7, Ref %8, Will %9 \u00B7 Skill points %10"_s
                .arg(row[29], row[28], row[30], row[31], row[32], row[33], row[34], row[35],
                     row[36])
                .arg(row[37]);
        // The line has a fixed place in a text block, the third line, while the check on Markdown
        // just asks for it as a paragraph of its own somewhere in the output.
        QCOMPARE(blocks[i].section(u'\n', 2, 2), levelLine);
        QVERIFY(markdown.out.contains(u"\n\n%1\n\n"_s.arg(levelLine).toUtf8()));

        QCOMPARE(headings[i], u"## "_s + name + u", "_s + race + u' ' + characterClass);
        QCOMPARE(blocks[i].section(u'\n', 0, 0), name + u", "_s + race + u' ' + characterClass);
    }
    // The part between the first two blank lines, which is the first character's score table. Its
    // row 2 is Strength, and column 14 of the first CSV data row is the Strength modifier, sign
    // included.
    const QString firstMarkdown = QString::fromUtf8(markdown.out).section(u"\n\n"_s, 1, 1);
    const QStringList table = firstMarkdown.split(u'\n');
    QCOMPARE(table.size(), 8); // the header, the rule and the six scores
    QCOMPARE(
        table[2],
        u"| Strength | %1 | %2 |"_s.arg(characters[0][u"scores"_s][0].toInt()).arg(rows[1][14]));
}

// The full progression's last rows hold the widest cells: every cell stays two blanks or more
// apart from the next, and its colon stands under the colons of the cells above it.
void TestNpcCommand::attackColumnsStayApart()
{
    const Run result = run({u"--seed"_s, u"2"_s, u"--class"_s, u"Fighter"_s, defaultSystem});
    QCOMPARE(result.status, 0);
    const QStringList lines = QString::fromUtf8(result.out).split(u'\n');
    // indexOf() gives -1 when the heading is missing, which the added 1 turns into 0, so the check
    // below catches that case before the lines are indexed.
    const qsizetype first = lines.indexOf(u"Base attack bonus by level:"_s) + 1;
    QVERIFY(first > 0);
    static const QRegularExpression cell(u"(\\d+): (\\S+)"_s);
    QList<qsizetype> colons;
    QStringList bonuses;
    for (int row = 0; row < 4; ++row) {
        const QString& line = lines[first + row];
        QRegularExpressionMatchIterator matches = cell.globalMatch(line);
        // -1 means that no cell came before on this line, so the indent of the first cell is not
        // measured as a gap.
        qsizetype previousEnd = -1;
        int column = 0;
        for (; matches.hasNext(); ++column) {
            const QRegularExpressionMatch match = matches.next();
            // Levels run across the rows, five to each: row 2, column 3 has to be level 2 * 5 + 3
            // + 1 = 14.
            QCOMPARE(match.captured(1).toInt(), row * 5 + column + 1);
            if (previousEnd >= 0) {
                const QString gap = line.mid(previousEnd, match.capturedStart() - previousEnd);
                QVERIFY2(gap.size() >= 2 && gap.trimmed().isEmpty(), qPrintable(line));
            }
            // The end of the level's number is the position of its colon. The first row sets the
            // positions and the later ones are held to them, so 1 and 16 have to be aligned by
            // their right ends. value() gives 0 for a column the first row lacked, which fails the
            // comparison and not the program.
            if (row == 0)
                colons.append(match.capturedEnd(1));
            else
                QCOMPARE(match.capturedEnd(1), colons.value(column));
            bonuses.append(match.captured(2));
            previousEnd = match.capturedEnd();
        }
        QCOMPARE(column, 5);
    }
    // The list is filled in reading order, so index 15 is level 16, the first with four attacks,
    // and index 19 is level 20.
    QCOMPARE(bonuses[15], u"+16/+11/+6/+1"_s);
    QCOMPARE(bonuses[19], u"+20/+15/+10/+5"_s);
    QCOMPARE(lines[first + 4], u"Good saves: Fortitude"_s);
}

// The control characters of a system file reach the terminal as U+FFFD in every form but
// JSON; a tab stays.
void TestNpcCommand::controlsShownReplaced_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("shown");

    // Every control character gives one U+FFFD: ESC before "[6n", then two side by side, BEL and
    // U+202E, and U+202C at the end. jsonEscapesControls() shows the same name in full.
    const QString race = u"Elf\uFFFD[6n\uFFFD\uFFFDflip\uFFFD"_s;
    const QString characterClass = u"Mage\uFFFD\uFFFD"_s;
    const QString skills = u"Climb\uFFFDx\uFFFD (Str)"_s;
    const QString lore = u"Lore\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD (Int)"_s;
    QTest::newRow("text") << u"text"_s
                          << QStringList{race + u' ' + characterClass + u'\n',
                                         u"\nClass skills: "_s + skills + u", "_s + lore + u'\n',
                                         u"\n  \u00B7 Sees\uFFFD2J far\uFFFDaway\n"_s,
                                         u"\n  \u00B7 Tab\there\uFFFD\n"_s};
    // Markdown also puts a backslash before the bracket, which could otherwise begin a link; the
    // text and CSV forms leave it bare.
    QTest::newRow("markdown") << u"markdown"_s
                              << QStringList{u"## Elf\uFFFD\\[6n\uFFFD\uFFFDflip\uFFFD "_s +
                                                 characterClass + u'\n',
                                             u"\n  - "_s + skills + u'\n',
                                             u"\n  - Sees\uFFFD2J far\uFFFDaway\n"_s,
                                             u"\n  - Tab\there\uFFFD\n"_s};
    // The end of the second part reads as an empty name, empty traits and level 1, since this
    // system has neither names nor traits. The CR LF before the race is the end of the row above.
    QTest::newRow("csv") << u"csv"_s
                         << QStringList{u"\r\n"_s + race + u',' + characterClass + u',',
                                        u","_s + skills + u"; "_s + lore + u",,,1,"_s};
}

void TestNpcCommand::controlsShownReplaced()
{
    QFETCH(QString, format);
    QFETCH(QStringList, shown);
    const Run result = run({u"--format"_s, format, u"--count"_s, u"2"_s, controls});
    QCOMPARE(result.status, 0);
    const QString out = QString::fromUtf8(result.out);
    // A CSV row's own line end is the only carriage return.
    QVERIFY2(!holdsControl(QString(out).remove(u"\r\n"_s)), readableText(out).constData());
    // Two characters are generated, and each part has to appear once for each of them.
    for (const QString& part : shown)
        QVERIFY2(out.count(part) == 2, readableText(part).constData());
}

// The JSON escapes the control characters, and reads back as the system file wrote them.
void TestNpcCommand::jsonEscapesControls()
{
    const Run result = run({u"--json"_s, controls});
    QCOMPARE(result.status, 0);
    const QByteArrayList escapes{
        R"("race":"Elf\u001b[6n\u0007\u202eflip\u202c",)"_ba,
        R"("racialAbilities":["Sees\u009b2J far\u0085away","Tab\there\u007f"])"_ba,
        R"("class":"Mage\u007f\u2069",)"_ba,
        R"x("classSkills":[{"name":"Climb\u2066x\u2069","keyAbility":"Str"},)x"
        R"x({"name":"Lore\u202a\u202b\u202d\u2067\u2068","keyAbility":"Int"}])x"_ba};
    for (const QByteArray& escaped : escapes)
        QVERIFY2(result.out.contains(escaped), escaped.constData());
    // The other half of the check: parsed again, the escapes have to give back the original
    // characters, with nothing replaced as in the other formats.
    const QJsonObject character = jsonLines(result.out).value(0);
    QCOMPARE(character[u"race"_s].toString(), u"Elf\x1b[6n\x07\u202Eflip\u202C"_s);
    QCOMPARE(character[u"racialAbilities"_s].toArray(),
             (QJsonArray{u"Sees\u009B2J far\u0085away"_s, u"Tab\there\x7f"_s}));
    QCOMPARE(character[u"class"_s].toString(), u"Mage\x7f\u2069"_s);
}

// The message of a failed load quotes the file's line, without its control characters.
void TestNpcCommand::loadFailureShownReplaced()
{
    const QString path = folder.filePath(u"bad-count.stm"_s);
    // The three bytes after "[6n" are the UTF-8 form of U+202E, so the quoted line holds two
    // control characters and the message has to show two U+FFFD.
    writeFile(path, "//RaceCount\r\nmany\x1b[6n\xE2\x80\xAE\r\n//End\r\n//EOF\r\n");
    const Run result = run({path});
    QCOMPARE(result.status, 1);
    const QString err = QString::fromUtf8(result.err);
    QVERIFY2(!holdsControl(err), readableText(err).constData());
    QVERIFY2(err.contains(u"\"many\uFFFD[6n\uFFFD\""_s), readableText(err).constData());
}

// A failed load is one line of the command's own, without the window's request for another
// file: the file, the line and the problem, or why the file cannot be opened.
void TestNpcCommand::loadFailureInOneLine_data()
{
    QTest::addColumn<QString>("name");     // in the test's folder: a file, a folder, or nothing
    QTest::addColumn<QString>("expected"); // %1: the path

    QTest::newRow("bad line") << u"one-line.stm"_s
                              << u"kinsmith npc: %1: line 2: \"two\" is not a number; a count is "
                                 "a whole number from 1 to 32767\n"_s;
    QTest::newRow("missing file")
        << u"none.stm"_s << u"kinsmith npc: cannot open '%1': there is no file of that name\n"_s;
    QTest::newRow("folder") << u"folder.stm"_s
                            << u"kinsmith npc: cannot open '%1': the path names a folder, not a "
                               "file\n"_s;
}

void TestNpcCommand::loadFailureInOneLine()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const QString path = folder.filePath(name);
    // Both the file and the folder are made again for every row, whichever one the row uses;
    // mkpath() also succeeds when the folder already exists.
    writeFile(folder.filePath(u"one-line.stm"_s), "//RaceCount\r\ntwo\r\n//End\r\n//EOF\r\n");
    QVERIFY(QDir(folder.path()).mkpath(u"folder.stm"_s));
    const Run result = run({path});
    QCOMPARE(result.status, 1);
    QVERIFY(result.out.isEmpty());
    QCOMPARE(QString::fromUtf8(result.err), expected.arg(path));
}

// Without FILE: default.stm beside the program, else the installed one in share/.
void TestNpcCommand::defaultSystemFound()
{
    const QStringList seeded{u"--json"_s, u"--seed"_s, u"4"_s};
    QCOMPARE(run(seeded).out, run(seeded + QStringList{defaultSystem}).out);

    // Rebuilds an installed layout. No default.stm lies beside this copy of the program in bin, so
    // the search has to go on to share.
    const QDir prefix(folder.filePath(u"prefix"_s));
    QVERIFY(prefix.mkpath(u"bin"_s) && prefix.mkpath(u"share/simple-kinsmith"_s));
    const QString program = prefix.filePath(u"bin/kinsmith"_s);
    QVERIFY(QFile::copy(QStringLiteral(KINSMITH_BINARY_DIR "/kinsmith"), program));
    QVERIFY(QFile::copy(twoElves, prefix.filePath(u"share/simple-kinsmith/default.stm"_s)));
    const Run installed = run(seeded, program);
    QCOMPARE(installed.status, 0);
    // Scout is the one class in the copied elves.stm, which ties the character to the installed
    // file whatever the seed draws.
    QCOMPARE(jsonLines(installed.out).value(0)[u"class"_s].toString(), u"Scout"_s);
}

void TestNpcCommand::writeErrorFails_data()
{
    QTest::addColumn<QStringList>("arguments");

    // The short outputs fit in the buffer, so the failed write shows up when it is flushed at the
    // end. The batches of 1000 fail on the way. Both have to end in the same single message.
    QTest::newRow("text") << QStringList{defaultSystem};
    QTest::newRow("json") << QStringList{u"--json"_s, defaultSystem};
    QTest::newRow("text, more than the buffer holds")
        << QStringList{u"--count"_s, u"1000"_s, defaultSystem};
    QTest::newRow("csv, more than the buffer holds")
        << QStringList{u"--format"_s, u"csv"_s, u"--count"_s, u"1000"_s, defaultSystem};
}

void TestNpcCommand::writeErrorFails()
{
    QFETCH(QStringList, arguments);
    // /dev/full is a Linux device that can be opened as usual and refuses each write as if the
    // disk had no space left.
    const Run result = runKinsmithInto(u"/dev/full"_s, QStringList{u"npc"_s} + arguments);
    QCOMPARE(QString::fromUtf8(result.err), u"kinsmith: write error: No space left on device\n"_s);
    QCOMPARE(result.status, 1);
}

void TestNpcCommand::limitedOrClosedOutputFails_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("sizeLimit");     // of a file the run writes, or 0 for none
    QTest::addColumn<QList<int>>("closed"); // the descriptors closed before it starts
    QTest::addColumn<QString>("errors");
    QTest::addColumn<int>("status");

    // A hundred characters take far more than the 300 bytes allowed, so the limit is met in the
    // middle of the output.
    const QStringList many{u"--count"_s, u"100"_s, defaultSystem};
    const QString tooLarge = u"kinsmith: write error: File too large\n"_s;
    const QString closedError = u"kinsmith: write error: Bad file descriptor\n"_s;
    QTest::newRow("a file-size limit") << many << 300 << QList<int>{} << tooLarge << 1;
    QTest::newRow("a file-size limit, json")
        << QStringList{u"--json"_s} + many << 300 << QList<int>{} << tooLarge << 1;
    // The descriptor that Qt makes first would otherwise take the closed one's number.
    QTest::newRow("standard output closed") << many << 0 << QList<int>{1} << closedError << 1;
    QTest::newRow("standard output closed, one character")
        << QStringList{defaultSystem} << 0 << QList<int>{1} << closedError << 1;
    QTest::newRow("standard input and output closed")
        << many << 0 << QList<int>{0, 1} << closedError << 1;
    // Without output nothing fails to be written, so a closed descriptor alone is no error, and
    // the status is 0 with an empty standard error.
    QTest::newRow("standard output closed, nothing to write")
        << QStringList{u"--count"_s, u"0"_s, defaultSystem} << 0 << QList<int>{1} << QString() << 0;
}

// As the standard tools: a file-size limit or a closed standard output is a write error, with
// one line and status 1, not an end by a signal nor output that goes somewhere else.
void TestNpcCommand::limitedOrClosedOutputFails()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, sizeLimit);
    QFETCH(QList<int>, closed);
    QFETCH(QString, errors);
    QFETCH(int, status);

    QTemporaryDir output;
    const QString outputFile = output.filePath(u"npc.txt"_s);
    QProcess kinsmith;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The messages end in the system's error text, which follows the locale; the C locale gives
    // the wording the table expects.
    environment.insert(u"LC_ALL"_s, u"C"_s);
    kinsmith.setProcessEnvironment(environment);
    kinsmith.setStandardOutputFile(outputFile);
    // Runs in the child between fork and exec, after QProcess has connected the output file. The
    // limit and the closed descriptors so affect kinsmith alone and not the test program. The
    // values are captured by copy.
    kinsmith.setChildProcessModifier([sizeLimit, closed] {
        // The signal as a shell leaves it; the limit for this process alone.
        std::signal(SIGXFSZ, SIG_DFL);
        if (sizeLimit > 0) {
            const rlimit limit{rlim_t(sizeLimit), rlim_t(sizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        // Closing comes last, when descriptor 1 already stands for the output file, so the child
        // really starts without it.
        for (const int descriptor : closed)
            ::close(descriptor);
    });
    kinsmith.start(QStringLiteral(KINSMITH_BINARY_DIR "/kinsmith"),
                   QStringList{u"npc"_s} + arguments);
    const Run result = finishedRun(kinsmith);
    // By default SIGXFSZ ends a process that writes beyond its limit. A normal exit shows that the
    // program got the failed write back as an error and could report it.
    QCOMPARE(kinsmith.exitStatus(), QProcess::NormalExit);
    QCOMPARE(QString::fromUtf8(result.err), errors);
    QCOMPARE(result.status, status);
    // With a limit of 300 the file is filled to the last allowed byte. In the other rows sizeLimit
    // is 0 and the file, which QProcess has created, has to stay empty.
    QCOMPARE(QFileInfo(outputFile).size(), sizeLimit);
}

// `kinsmith npc --count N | head -1`: once head has gone, the next write fails. With SIGPIPE at
// its default the signal ends kinsmith; with it ignored (`trap '' PIPE` in the shell) the write
// error does. Either way it stops there and does not generate the rest of the ten million.
void TestNpcCommand::stopsWhenReaderLeaves_data()
{
    QTest::addColumn<bool>("ignoresSignal");
    QTest::newRow("SIGPIPE at its default") << false;
    QTest::newRow("SIGPIPE ignored") << true;
}

void TestNpcCommand::stopsWhenReaderLeaves()
{
    QFETCH(bool, ignoresSignal);
    QProcess kinsmith;
    QProcess head;
    kinsmith.setStandardOutputProcess(&head);
    // An ignored signal stays ignored across exec, so the choice made here reaches kinsmith.
    // Setting the default explicitly matters too, as the test itself may have been started with
    // SIGPIPE ignored.
    kinsmith.setChildProcessModifier(
        [ignoresSignal] { std::signal(SIGPIPE, ignoresSignal ? SIG_IGN : SIG_DFL); });
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LC_ALL"_s, u"C"_s);
    kinsmith.setProcessEnvironment(environment);
    head.start(u"head"_s, {u"-n"_s, u"1"_s});
    kinsmith.start(QStringLiteral(KINSMITH_BINARY_DIR "/kinsmith"),
                   {u"npc"_s, u"--count"_s, u"10000000"_s, defaultSystem});
    // head ends after its first line and thereby closes the reading end of the pipe, which is the
    // event the rest of the test depends on.
    QVERIFY(head.waitForFinished(60000));
    QCOMPARE(head.readAllStandardOutput().count('\n'), 1);
    // Ten million characters would take minutes; a stop takes a moment.
    const bool stopped = kinsmith.waitForFinished(30000);
    // A program still running is ended before the check below, because a failed QVERIFY2 returns
    // at once and would leave it working on its ten million characters.
    if (!stopped) {
        kinsmith.kill();
        kinsmith.waitForFinished();
    }
    QVERIFY2(stopped, "kinsmith went on after its reader had gone");
    if (ignoresSignal) {
        // With the signal ignored the write returns an error, so kinsmith ends by itself, with the
        // message and status 1. With the default it is ended in the write and has no chance to
        // print anything.
        QCOMPARE(kinsmith.exitStatus(), QProcess::NormalExit);
        QCOMPARE(QString::fromUtf8(kinsmith.readAllStandardError()),
                 u"kinsmith: write error: Broken pipe\n"_s);
        QCOMPARE(kinsmith.exitCode(), 1);
    } else {
        QCOMPARE(kinsmith.exitStatus(), QProcess::CrashExit);
        QCOMPARE(kinsmith.exitCode(), SIGPIPE); // the signal, as QProcess reports a crash
        QCOMPARE(kinsmith.readAllStandardError(), QByteArray());
    }
}

// Makes a main() without an application object; the tests wait for their child processes with
// blocking calls and need no event loop. The .moc file below is included because the Q_OBJECT
// class is defined in this source and not in a header.
QTEST_APPLESS_MAIN(TestNpcCommand)
#include "tst_npc_command.moc"
