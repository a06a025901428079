/*
 * Runs the kinsmith program as a child process and checks what a user or script sees of it: exit
 * status, report, JSON, usage errors and help. initTestCase comes first and writes the shared
 * fixtures into one temporary folder; the tests pass their paths on the command line and add
 * fixtures of their own with write(). Most tests go through runKinsmith, which hands back status,
 * standard output and standard error, and read JSON through jsonLines, one object for each file
 * checked. Tests with a matching _data function run once for each row of it. Many expectations are
 * exact texts and line numbers, so a changed fixture or message has to be changed here too.
 */
#include "support/ControlCharacters.h"
#include "support/KinsmithRun.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Qt Test finds the tests through the private slots: it calls initTestCase before the others and
// fills the rows of a test from the slot of the same name ending in _data. A renamed test
// therefore needs its _data slot renamed with it. Helpers such as write() stay outside the slots
// section, or they would be taken for tests.
class TestCheckCommand final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void exitStatus_data();
    void exitStatus();
    void dashIsAFileName_data();
    void dashIsAFileName();
    void usageErrorForm_data();
    void usageErrorForm();
    void helpAndVersion_data();
    void helpAndVersion();
    void writeErrorFails_data();
    void writeErrorFails();
    void jsonOfExample();
    void freshOrInSequence();
    void jsonOfFailureInSequence();
    void compilerForm();
    void manyWarningsWholeAndInOrder();
    void flagWarningsOneAfterAnother();
    void longListsShortened_data();
    void longListsShortened();
    void encodingNoteInJsonOnly();
    void terminalGetsNoControlCharacters();
    void everyKindOfControlKeptFromReaders();
    void defaultSystemLoads();
    void nameOutsideEncodingLoads();
    void linkTheWindowRefuses_data();
    void linkTheWindowRefuses();

private:
    // Puts a fixture into the shared folder and returns its path. The lines come with bare "\n"
    // ends and are written with "\r\n"; a name used before is overwritten.
    QString write(const QString& name, const QByteArray& lines);

    // Holds the fixtures made by write() and is deleted with its contents when the test object
    // goes.
    QTemporaryDir folder;
    // Read and copied but not written to; the variants of it are made in the shared folder.
    const QString sample = QStringLiteral(KINSMITH_FIXTURES "/sample.stm");
    // Loads, with warnings: its race section is misspelt.
    QString misspelt;
    // Fails alone (its races have no count) but loads after sample.stm, on sample's count.
    QString racesOnly;
    // 800 classes of one flag for two skills, a warning each; each name holds an ESC.
    QString manyWarnings;
    // Loads, with warnings: its Names section holds remarks, no names lines.
    QString remarks;
};

// Called from initTestCase and from single tests, also once for each data row, so a path such as
// that of many.stm holds the text of the latest call.
QString TestCheckCommand::write(const QString& name, const QByteArray& lines)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    // QVERIFY cannot be used here, as on failure it returns without a value and this function
    // returns a QString. Ending the run also keeps later tests from checking a file that is not
    // there.
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write a fixture");
    // The replacement works on a copy, since replace() changes its object and the parameter is
    // const. Text that already held "\r\n" would come out as "\r\r\n", which is why initTestCase
    // turns the sample's line ends into "\n" first. The bytes are flushed when the QFile closes at
    // the return.
    file.write(QByteArray(lines).replace("\n", "\r\n"));
    return path;
}

// Builds the fixtures that the data functions name in their rows, so the members have to be set
// here, before any of those functions runs.
void TestCheckCommand::initTestCase()
{
    QVERIFY(folder.isValid());
    QFile sampleFile(sample);
    QVERIFY(sampleFile.open(QIODevice::ReadOnly));
    misspelt = write(u"misspelt.stm"_s,
                     sampleFile.readAll().replace("\r\n", "\n").replace("//Races\n", "//races\n"));
    racesOnly = write(u"races-only.stm"_s, "//Races\nNew;+1,+1,+1,+1,+1,+1,\n//End\n//EOF\n");
    QByteArray classes = "//SkillCount\n2\n//End\n//Skills\nA;Str\nB;Dex\n//End\n"
                         "//RaceCount\n1\n//End\n//Races\nR;+0,+0,+0,+0,+0,+0,\n//End\n"
                         "//ClassCount\n800\n//End\n//Classes\n";
    // The last field is a single "O" where the two skills call for two flags, which gives one
    // warning for each class and still lets the file load.
    for (int i = 0; i < 800; ++i)
        classes += "Class\x1b" + QByteArray::number(i) + ";d8;1:1;OPP;4;O\n";
    manyWarnings = write(u"many-warnings.stm"_s, classes + "//End\n//EOF\n");
    // The first readAll() left the file at its end; without going back, the next one would return
    // nothing and remarks.stm would be an empty file.
    QVERIFY(sampleFile.seek(0));
    remarks = write(u"remarks.stm"_s,
                    sampleFile.readAll()
                        .replace("\r\n", "\n")
                        .replace("//EOF\n", "//Names\nNames we like: short ones\n//End\n//EOF\n"));
}

// The statuses told apart are 0 for files that loaded, 1 for a failed file or, with --strict, a
// warning, and 2 for a command line that cannot be followed.
void TestCheckCommand::exitStatus_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");

    const QString missing = u"/nonexistent.stm"_s;
    const QString check = u"check"_s;
    const QString sequence = u"--sequence"_s;
    // The sample is not free of warnings: its link names a missing file, as jsonOfExample shows.
    // Status 0 here thus also means that a warning alone does not fail a check without --strict.
    QTest::newRow("good file") << QStringList{check, sample} << 0;
    QTest::newRow("missing file") << QStringList{check, sample, missing} << 1;
    // The failure comes first here and in the next row, so that a status taken from the last file
    // alone would show as a wrong 0.
    QTest::newRow("first fails, the next loads") << QStringList{check, missing, sample} << 1;
    QTest::newRow("first fails, the next loads, in sequence")
        << QStringList{check, sequence, missing, sample} << 1;
    // The same two files as in the next row, without --sequence: each starts from a fresh state,
    // so the sample's race count does not reach the second file.
    QTest::newRow("fails alone") << QStringList{check, sample, racesOnly} << 1;
    QTest::newRow("loads in sequence") << QStringList{check, sequence, sample, racesOnly} << 0;
    QTest::newRow("warnings") << QStringList{check, misspelt} << 0;
    QTest::newRow("warnings, strict") << QStringList{check, u"--strict"_s, misspelt} << 1;
    // The unfit line is a warning and not an error, so it takes --strict to turn the status into
    // 1.
    QTest::newRow("names line that does not fit") << QStringList{check, remarks} << 0;
    QTest::newRow("names line that does not fit, strict")
        << QStringList{check, u"--strict"_s, remarks} << 1;
    QTest::newRow("no command") << QStringList{} << 2;
    QTest::newRow("unknown command") << QStringList{u"frobnicate"_s} << 2;
    // An option does not count as a file, so this is a usage error and not a check of nothing that
    // succeeds.
    QTest::newRow("no files") << QStringList{check, u"--json"_s} << 2;
    QTest::newRow("unknown option") << QStringList{check, u"--xml"_s, sample} << 2;
    // After "--" the word --json is a file name. There is no such file, so the status is 1, a
    // failed load, and not the 2 of the row without files.
    QTest::newRow("a file named like an option") << QStringList{check, u"--"_s, u"--json"_s} << 1;
    // /dev/zero has no end, so a program that tried to read it whole would not finish; it has to
    // be turned down as a file that fails to load.
    QTest::newRow("device, not a file") << QStringList{check, u"/dev/zero"_s} << 1;
}

void TestCheckCommand::exitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QCOMPARE(runKinsmith(arguments).status, status);
}

// "-" names a file of that name in the working folder, as any other name does; standard input
// is not read.
void TestCheckCommand::dashIsAFileName_data()
{
    // Both rows offer the same text on standard input; only the file in the working folder
    // differs, so it alone can decide the status.
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<int>("status");
    QTest::newRow("a file named -") << true << 0;
    QTest::newRow("no file named -") << false << 1;
}

void TestCheckCommand::dashIsAFileName()
{
    QFETCH(bool, fileThere);
    QFETCH(int, status);
    // A folder of its own, as "-" is looked up in the working folder and must be there only when
    // the row says so.
    QTemporaryDir working;
    QFile sampleFile(sample);
    if (fileThere)
        QVERIFY(sampleFile.copy(working.filePath(u"-"_s)));
    QProcess process;
    process.setWorkingDirectory(working.path());
    process.start(QStringLiteral(KINSMITH_BINARY_DIR "/kinsmith"),
                  {u"check"_s, u"--json"_s, u"-"_s});
    // A well-formed system with another name than the sample's. If standard input were read, the
    // report would say "From standard input", and the row without a file would load instead of
    // failing.
    process.write("//System\r\nFrom standard input\r\n//End\r\n//EOF\r\n");
    // Closing the channel gives end of input, so a program that did read it would go on to a wrong
    // answer and not wait for more.
    process.closeWriteChannel();
    const KinsmithRun result = finishedRun(process);
    QCOMPARE(result.status, status);
    // value(0) gives an empty object when nothing was written, so the comparisons below fail in
    // the usual way instead of indexing past the end.
    const QJsonObject report = jsonLines(result.out).value(0);
    QCOMPARE(report[u"file"_s].toString(), u"-"_s);
    // Without the file there is no system name; toString() of such a value is empty and compares
    // equal to QString().
    QCOMPARE(report[u"system"_s].toString(), fileThere ? u"Sample Heroic Rules"_s : QString());
    QCOMPARE(report[u"error"_s].isNull(), fileThere);
}

// A usage error: one line naming the problem on standard error, then where the help is.
void TestCheckCommand::usageErrorForm_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("problem");

    QTest::newRow("no command") << QStringList{} << u"kinsmith: no command given"_s;
    QTest::newRow("unknown command")
        << QStringList{u"frobnicate"_s} << u"kinsmith: unknown command 'frobnicate'"_s;
    QTest::newRow("unknown option") << QStringList{u"check"_s, u"--xml"_s, sample}
                                    << u"kinsmith check: unknown option '--xml'"_s;
    QTest::newRow("no files") << QStringList{u"check"_s}
                              << u"kinsmith check: no system file given"_s;
}

// Compares standard error as a whole, so a further line in it fails the test as much as a missing
// one.
void TestCheckCommand::usageErrorForm()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, problem);
    const KinsmithRun result = runKinsmith(arguments);
    QCOMPARE(result.status, 2);
    // Standard output stays empty, so a script that reads the report does not take a usage error
    // for part of it.
    QVERIFY(result.out.isEmpty());
    // The text before the first colon is the command whose help is pointed to: "kinsmith check:
    // unknown option '--xml'" gives "kinsmith check", while "kinsmith: no command given" gives
    // "kinsmith".
    const QString command = problem.section(u':', 0, 0);
    QCOMPARE(QString::fromUtf8(result.err),
             problem + u"\nTry '"_s + command + u" --help' for more information.\n"_s);
}

void TestCheckCommand::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("firstLine");

    // Put together from the build's version macros, so a new version number needs no change here.
    const QString version = u"kinsmith (Simple Kinsmith) %1.%2.%3"_s.arg(KINSMITH_VERSION_MAJOR)
                                .arg(KINSMITH_VERSION_MINOR)
                                .arg(KINSMITH_VERSION_PATCH);
    const QString tool = u"Usage: kinsmith COMMAND [OPTION]... [FILE]..."_s;
    const QString check = u"Usage: kinsmith check [OPTION]... FILE..."_s;
    const QString npc = u"Usage: kinsmith npc [OPTION]... [FILE]"_s;
    const QString lsp = u"Usage: kinsmith lsp [OPTION]..."_s;
    QTest::newRow("--help") << QStringList{u"--help"_s} << tool;
    QTest::newRow("-h") << QStringList{u"-h"_s} << tool;
    QTest::newRow("help") << QStringList{u"help"_s} << tool;
    QTest::newRow("check --help") << QStringList{u"check"_s, u"--help"_s} << check;
    // The help is asked for after a file name and still wins: the first line is the usage line,
    // not a report on the sample.
    QTest::newRow("check -h among files") << QStringList{u"check"_s, sample, u"-h"_s} << check;
    QTest::newRow("help check") << QStringList{u"help"_s, u"check"_s} << check;
    QTest::newRow("npc --help") << QStringList{u"npc"_s, u"--help"_s} << npc;
    QTest::newRow("help npc") << QStringList{u"help"_s, u"npc"_s} << npc;
    QTest::newRow("lsp --help") << QStringList{u"lsp"_s, u"--help"_s} << lsp;
    QTest::newRow("help lsp") << QStringList{u"help"_s, u"lsp"_s} << lsp;
    QTest::newRow("--version") << QStringList{u"--version"_s} << version;
    QTest::newRow("check --version") << QStringList{u"check"_s, u"--version"_s} << version;
    QTest::newRow("npc --version") << QStringList{u"npc"_s, u"--version"_s} << version;
}

// The texts help2man reads: a usage line and option lines on standard output, exit status 0;
// a command's help ends with an example of it, which the manual shows in its section.
void TestCheckCommand::helpAndVersion()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, firstLine);
    const KinsmithRun result = runKinsmith(arguments);
    QCOMPARE(result.status, 0);
    QVERIFY(result.err.isEmpty());
    // Text that ends in a line end splits into one more, empty, item. The sizes compared below
    // count that item.
    const QStringList lines = QString::fromUtf8(result.out).split(u'\n');
    QCOMPARE(lines.first(), firstLine);
    if (firstLine.startsWith(u"Usage:"_s)) {
        QVERIFY(lines.contains(u"Options:"_s));
        // Exactly two spaces before the option and at least one after it are asked for, and the
        // line must occur once.
        static const QRegularExpression helpOption(u"^  -h, --help +show this help and exit$"_s);
        QCOMPARE(lines.filter(helpOption).size(), 1);
        for (const QString& line : lines)
            QVERIFY2(line.size() <= 100, qPrintable(line));
        // The tool's own help is left out, as only the help of a single command is expected to end
        // with an example.
        if (!firstLine.startsWith(u"Usage: kinsmith COMMAND"_s)) {
            const qsizetype example = lines.indexOf(u"Example:"_s);
            // indexOf() returns -1 when there is no such line, and this stops the test before the
            // sum below is made from it.
            QVERIFY(example > 0);
            // With "Example:" at index 10, the command is at 11, what it does at 12 and the empty
            // item at 13, which makes 14 items. Anything after the example makes the list longer
            // and fails.
            QCOMPARE(lines.size(), example + 4); // the command, what it does, the line end
        }
    } else {
        QCOMPARE(lines.size(), 2); // one line and its line end
    }
}

// As a failed load, a report that could not be written fails, said in one line on standard
// error; the same for the help, so that `kinsmith --help > file` on a full disk is not taken for
// a written help.
void TestCheckCommand::writeErrorFails_data()
{
    QTest::addColumn<QStringList>("arguments");

    // The sample fifty times makes a report long enough, going by the row's name, to be written in
    // parts, so that a write fails before the end and not only at the last flush.
    QStringList manyFiles{u"check"_s};
    for (int i = 0; i < 50; ++i)
        manyFiles.append(sample);
    QTest::newRow("check") << QStringList{u"check"_s, sample};
    QTest::newRow("check --json") << QStringList{u"check"_s, u"--json"_s, sample};
    QTest::newRow("check, more than the buffer holds") << manyFiles;
    QTest::newRow("check, many warnings") << QStringList{u"check"_s, manyWarnings};
    QTest::newRow("check --json, many classes")
        << QStringList{u"check"_s, u"--json"_s, manyWarnings};
    QTest::newRow("--help") << QStringList{u"--help"_s};
    QTest::newRow("help check") << QStringList{u"help"_s, u"check"_s};
    QTest::newRow("npc --help") << QStringList{u"npc"_s, u"--help"_s};
    QTest::newRow("--version") << QStringList{u"--version"_s};
}

void TestCheckCommand::writeErrorFails()
{
    QFETCH(QStringList, arguments);
    // /dev/full is a Linux device that can be opened, but each write to it fails with "No space
    // left on device". The failure therefore shows only when output is written or flushed.
    const KinsmithRun result = runKinsmithInto(u"/dev/full"_s, arguments);
    // The whole of standard error is compared, so the message must come once even where a long
    // report could fail in several writes.
    QCOMPARE(QString::fromUtf8(result.err), u"kinsmith: write error: No space left on device\n"_s);
    // The fixtures in the rows load, and help and version exit with 0 elsewhere, so the 1 comes
    // from the failed write alone.
    QCOMPARE(result.status, 1);
}

// Pins the JSON form on the sample: first the order of the keys in the raw text, then the values
// after parsing.
void TestCheckCommand::jsonOfExample()
{
    const KinsmithRun result = runKinsmith({u"check"_s, u"--json"_s, sample});
    QCOMPARE(result.status, 0);
    const QList<QJsonObject> objects = jsonLines(result.out);
    QCOMPARE(objects.size(), 1);
    // The keys in their order; those after generateEnabled are the newer ones.
    const QStringList keys{u"file"_s,      u"ok"_s,         u"error"_s,           u"system"_s,
                           u"notes"_s,     u"link"_s,       u"raceList"_s,        u"classList"_s,
                           u"raceCount"_s, u"skillCount"_s, u"classCount"_s,      u"races"_s,
                           u"skills"_s,    u"classes"_s,    u"generateEnabled"_s, u"warnings"_s,
                           u"encoding"_s};
    // The order is checked in the raw bytes because QJsonObject does not keep the order in which
    // keys were written.
    qsizetype at = 0;
    for (const QString& key : keys) {
        // Each search begins where the last key was found, so a key that comes too early is not
        // found and gives -1. The first key passes "found > at" as the opening brace puts it at 1
        // or later.
        const qsizetype found = result.out.indexOf(QByteArray("\"" + key.toUtf8() + "\":"), at);
        QVERIFY2(found > at, qPrintable(key));
        at = found;
    }
    const QJsonObject& o = objects[0];
    // The loop above finds missing keys; this finds a key that was added without being listed.
    QCOMPARE(o.size(), keys.size());
    QCOMPARE(o[u"ok"_s].toBool(), true);
    QVERIFY(o[u"error"_s].isNull());
    QCOMPARE(o[u"system"_s].toString(), u"Sample Heroic Rules"_s);
    QCOMPARE(
        o[u"notes"_s].toString(),
        u"Roll the scores first, then pick a race and a class.\r\nSkill points are per level.\r\n"_s);
    // The caption shortens the target, which follows in full: of its 40 characters the first 20
    // and the last 10 remain, with "..." between them.
    QCOMPARE(o[u"link"_s][u"caption"_s].toString(),
             u"Visit Link (rules/sample-heroic-...rence.html)"_s);
    QCOMPARE(o[u"link"_s][u"target"_s].toString(), u"rules/sample-heroic-rules-reference.html"_s);
    QCOMPARE(o[u"raceList"_s].toArray(), (QJsonArray{u"Lowlander"_s, u"River Folk"_s}));
    QCOMPARE(o[u"classList"_s].toArray(), (QJsonArray{u"Soldier"_s, u"Scholar"_s}));
    QCOMPARE(o[u"raceCount"_s].toInt(), 2);
    QCOMPARE(o[u"skillCount"_s].toInt(), 3);
    QCOMPARE(o[u"classCount"_s].toInt(), 2);
    const QJsonObject river = o[u"races"_s][1].toObject();
    // One number for each of the six scores, as in a race line, with the zeros kept.
    QCOMPARE(river[u"adjustments"_s].toArray(), (QJsonArray{0, 2, 0, 0, -2, 0}));
    QCOMPARE(river[u"abilities"_s].toString(), u"\u00B7 Swims well\r\n\u00B7 Holds breath long"_s);
    QCOMPARE(o[u"skills"_s][1].toArray(), (QJsonArray{u"Lore"_s, u"Int"_s}));
    const QJsonObject soldier = o[u"classes"_s][0].toObject();
    QCOMPARE(soldier[u"hitDie"_s].toString(), u"d10"_s);
    QCOMPARE(soldier[u"bab"_s].toString(), u"1:1"_s);
    QCOMPARE(soldier[u"fort"_s].toString(), u"good"_s);
    QCOMPARE(soldier[u"ref"_s].toString(), u"moderate"_s);
    QCOMPARE(soldier[u"skillPoints"_s].toInt(), 2);
    // One value for each skill in the order of the skills table, so its size goes with the
    // skillCount of 3; here the first and third are class skills.
    QCOMPARE(soldier[u"classSkills"_s].toArray(), (QJsonArray{true, false, true}));
    QCOMPARE(o[u"classes"_s][1][u"will"_s].toString(), u"good"_s);
    QCOMPARE(o[u"generateEnabled"_s].toBool(), true);
    // The sample's link names a file that is not beside it.
    const QJsonArray warnings = o[u"warnings"_s].toArray();
    QCOMPARE(warnings.size(), 1);
    QCOMPARE(warnings[0][u"line"_s].toInt(), 31);
    QCOMPARE(warnings[0][u"code"_s].toString(), u"link-missing"_s);
    QCOMPARE(o[u"encoding"_s].toString(), u"utf-8"_s);
}

// Each file on its own, or one after another into one state.
void TestCheckCommand::freshOrInSequence()
{
    const KinsmithRun fresh = runKinsmith({u"check"_s, u"--json"_s, sample, racesOnly});
    const KinsmithRun sequence =
        runKinsmith({u"check"_s, u"--json"_s, u"--sequence"_s, sample, racesOnly});
    const QJsonObject alone = jsonLines(fresh.out).value(1);
    QCOMPARE(alone[u"error"_s][u"kind"_s].toString(), u"out-of-range"_s);
    QCOMPARE(alone[u"error"_s][u"line"_s].toInt(), 2);
    QCOMPARE(alone[u"raceCount"_s].toInt(), 0);
    QCOMPARE(alone[u"warnings"_s].toArray(), QJsonArray{});

    const QJsonObject after = jsonLines(sequence.out).value(1);
    QCOMPARE(after[u"ok"_s].toBool(), true);
    QCOMPARE(after[u"raceCount"_s].toInt(), 2); // the count of sample.stm
    // The count is carried over but the list is not: the sample's two races are gone from it and
    // only the race of this file is listed.
    QCOMPARE(after[u"raceList"_s].toArray(), QJsonArray{u"New"_s});
    const QJsonArray warnings = after[u"warnings"_s].toArray();
    QCOMPARE(warnings.size(), 2);
    QCOMPARE(warnings[0][u"code"_s].toString(), u"count-carried-over"_s);
    QCOMPARE(warnings[0][u"line"_s].toInt(), 1);
    QCOMPARE(warnings[1][u"code"_s].toString(), u"empty-system"_s);
    // This warning concerns the file as a whole, so its line is null and not 0.
    QVERIFY(warnings[1][u"line"_s].isNull());
}

// Checks what is reported of a file that fails halfway in a sequence: what it had read so far,
// over the state the first file left.
void TestCheckCommand::jsonOfFailureInSequence()
{
    const QString bad = write(u"bad.stm"_s, "//Races\nNew;+1,+1,+1,+1,+1,+1,\nX\n");
    const KinsmithRun result =
        runKinsmith({u"check"_s, u"--json"_s, u"--sequence"_s, sample, bad, u"/nonexistent.stm"_s});
    QCOMPARE(result.status, 1);
    const QList<QJsonObject> objects = jsonLines(result.out);
    QCOMPARE(objects.size(), 3);
    const QJsonObject& failed = objects[1];
    QCOMPARE(failed[u"ok"_s].toBool(), false);
    QCOMPARE(failed[u"error"_s][u"kind"_s].toString(), u"invalid-argument"_s);
    QCOMPARE(failed[u"error"_s][u"line"_s].toInt(), 3);
    QCOMPARE(failed[u"error"_s][u"message"_s].toString(),
             u"line 3: no \";\" after the race's name; a race line is the name, \";\" and six "
             "adjustments each followed by \",\", such as \"Dwarf;+0,+0,+2,+0,+0,-2,\""_s);
    // The race read before the failing line stays in the list; a failure does not undo it.
    QCOMPARE(failed[u"raceList"_s].toArray(), QJsonArray{u"New"_s});
    QCOMPARE(failed[u"raceCount"_s].toInt(), 2); // the table of the first file
    // Only one race was read from the bad file, so the second place of the table still holds the
    // sample's race.
    QCOMPARE(failed[u"races"_s][1][u"name"_s].toString(), u"River Folk"_s);
    QCOMPARE(failed[u"generateEnabled"_s].toBool(), false);
    QVERIFY(failed[u"link"_s].isNull());
    // Up to the failing line: the races that rely on the first file's count.
    QCOMPARE(failed[u"warnings"_s][0][u"code"_s].toString(), u"count-carried-over"_s);
    // A failed file does not end the sequence: the one after it gets an object of its own.
    const QJsonObject& missing = objects[2];
    QCOMPARE(missing[u"error"_s][u"kind"_s].toString(), u"file-not-found"_s);
    QVERIFY(missing[u"error"_s][u"line"_s].isNull());
    QVERIFY(missing[u"encoding"_s].isNull());
}

// FILE:LINE: warning: and FILE:LINE: error: lines, then the summary.
void TestCheckCommand::compilerForm()
{
    const QString failing = write(u"failing.stm"_s, "//races\nx\n//End\n//RaceCount\nabc\n");
    // The byte E9 is "é" in windows-1252 and, followed by a line end, is not valid UTF-8, so the
    // file takes the other way of decoding.
    const QString latin = write(u"latin.stm"_s, "//System\nCaf\xe9\n//End\n//EOF\n");
    const KinsmithRun result =
        runKinsmith({u"check"_s, failing, u"/nonexistent.stm"_s, misspelt, latin});
    QCOMPARE(result.status, 1);
    // The first nine lines of the report, in full. The failed file still has its summary, with
    // empty values after the colons and the space kept, while the file that was not found has
    // none.
    const QStringList expected{
        failing +
            u":1: warning: section 'races' is not known and its lines are skipped; did you mean "
            "'Races'?"_s,
        failing + u":5: error: \"abc\" is not a number; a count is a whole number from 1 to "
                  "32767"_s,
        failing + u": FAILED (1 warning)"_s,
        u"  System: "_s,
        u"  Races: 0 declared, 0 listed: "_s,
        u"  Skills: 0 declared"_s,
        u"  Classes: 0 declared, 0 listed: "_s,
        u"/nonexistent.stm: error: there is no file of that name"_s,
        u"/nonexistent.stm: FAILED"_s,
    };
    const QStringList lines = QString::fromUtf8(result.out).split(u'\n');
    QCOMPARE(lines.mid(0, expected.size()), expected);
    const QString out = QString::fromUtf8(result.out);
    QVERIFY(out.contains(misspelt + u":7: warning: section 'races'"_s));
    // The count is in a section of its own and is still read, so two races are declared; the lines
    // of the misspelt section are skipped, so none is listed.
    QVERIFY(out.contains(misspelt + u": OK (4 warnings)\n  System: Sample Heroic Rules\n"_s +
                         u"  Races: 2 declared, 0 listed: \n"_s));
    QVERIFY(out.contains(latin + u": warning: the system lists no races and no classes"_s));
    QVERIFY(out.contains(u"  System: Caf\u00e9\n"_s));
    QVERIFY(!out.contains(u"Please open"_s));
}

// A report of more warnings than are written at once has every one whole and in order, with
// the control characters of the file replaced, then its summary.
void TestCheckCommand::manyWarningsWholeAndInOrder()
{
    const KinsmithRun result = runKinsmith({u"check"_s, manyWarnings});
    QCOMPARE(result.status, 0);
    const QStringList lines = QString::fromUtf8(result.out).split(u'\n');
    // 800 warnings and the summary line; checked first so that the indexing below stays within the
    // list.
    QCOMPARE_GE(lines.size(), 801);
    for (int i = 0; i < 800; ++i)
        QCOMPARE(lines[i], manyWarnings + u':' + QString::number(18 + i) +
                               u": warning: class 'Class\uFFFD"_s + QString::number(i) +
                               u"' has 1 class-skill flag for 2 skills: its last flag, 'O', "
                               "stands for the remaining 1 skill too, making them class skills"_s);
    QCOMPARE(lines[800], manyWarnings + u": OK (800 warnings)"_s);
}

// Flag warnings of other counts and last flags one after another: each report line says what
// the JSON's message says.
void TestCheckCommand::flagWarningsOneAfterAnother()
{
    // Three skills are declared, so a class line with any other number of flags than three is
    // warned about.
    QByteArray lines = "//RaceCount\n1\n//End\n//Races\nA;+0,+0,+0,+0,+0,+0,\n//End\n"
                       "//SkillCount\n3\n//End\n//Skills\nS1;Str\nS2;Dex\nS3;Con\n//End\n"
                       "//ClassCount\n12\n//End\n//Classes\n";
    // Names of a byte a unit, of UTF-16 units and longer than a message shows, of a byte a unit
    // as long as a message shows and one longer.
    const QByteArrayList names{"C",
                               "M\xc3\xb6nch",
                               "\xe9\xa8\x8e\xe5\xa3\xab",
                               QByteArray(70, 'x') + "\xe2\x80\x94",
                               QByteArray(59, 'y') + "\xc3\xa9",
                               QByteArray(61, 'z')};
    int i = 0;
    // None of the twelve has three flags, and they change between too few and too many and between
    // "O" and "-" at the end, so text kept from the warning before would show. The six names are
    // used in turn: the seventh class has the first one's name again.
    for (const char* flags :
         {"O", "-", "O", "OO", "-O", "OOOO", "OOOOO", "OOOOO", "-", "--", "OOOO", "O-"})
        lines += names[i++ % 6] + ";d6;1:2;OOO;2;" + flags + '\n';
    const QString file = write(u"flags.stm"_s, lines + "//End\n//EOF\n");
    // The same file is run twice, once for each form, and the report is held against the JSON's
    // messages instead of against texts written out here.
    const QStringList report = QString::fromUtf8(runKinsmith({u"check"_s, file}).out).split(u'\n');
    const QJsonArray warnings = jsonLines(runKinsmith({u"check"_s, u"--json"_s, file}).out)
                                    .value(0)[u"warnings"_s]
                                    .toArray();
    QStringList expected;
    for (const QJsonValue& warning : warnings)
        expected.append(file + u':' + QString::number(warning[u"line"_s].toInt()) +
                        u": warning: "_s + warning[u"message"_s].toString());
    // Fixes the number before the comparison, which would hold without showing anything if both
    // lists were empty.
    QCOMPARE(warnings.size(), 18); // twelve flag warnings, six for the repeated names
    QCOMPARE(report.mid(0, expected.size()), expected);
}

// The report shows the first twenty names of a list and how many more there are; the JSON
// keeps every one.
void TestCheckCommand::longListsShortened_data()
{
    QTest::addColumn<int>("races");
    QTest::addColumn<int>("sections"); // the Races section comes this many times
    QTest::addColumn<QString>("listed");

    // Also used in part by the last row, so these names must match those that longListsShortened
    // writes, "R" and a number from 1.
    QStringList twenty;
    for (int i = 1; i <= 20; ++i)
        twenty.append(u"R"_s + QString::number(i));
    const QString first = twenty.join(u", "_s);
    QTest::newRow("twenty, all shown") << 20 << 1 << first;
    QTest::newRow("twenty-one") << 21 << 1 << first + u", \u2026 and 1 more"_s;
    // 32767 is the largest count a file may declare; less the twenty shown, 32747 remain.
    QTest::newRow("many") << 32767 << 1 << first + u", \u2026 and 32747 more"_s;
    // Two Races sections of 12 races list 24 names for a table of 12. The twenty shown are R1 to
    // R12 and then R1 to R8, which leaves 4 more.
    QTest::newRow("a list longer than its table")
        << 12 << 2
        << twenty.first(12).join(u", "_s) + u", "_s + twenty.first(8).join(u", "_s) +
               u", \u2026 and 4 more"_s;
}

void TestCheckCommand::longListsShortened()
{
    QFETCH(int, races);
    QFETCH(int, sections);
    QFETCH(QString, listed);
    QByteArray lines = "//RaceCount\n" + QByteArray::number(races) + "\n//End\n";
    // Each section starts again at R1, so a second one repeats the names of the first and
    // lengthens the list but not the declared count.
    for (int section = 0; section < sections; ++section) {
        lines += "//Races\n";
        for (int i = 1; i <= races; ++i)
            lines += "R" + QByteArray::number(i) + ";+0,+0,+0,+0,+0,+0,\n";
        lines += "//End\n";
    }
    const QString file = write(u"many.stm"_s, lines + "//EOF\n");
    const QString out = QString::fromUtf8(runKinsmith({u"check"_s, file}).out);
    // The line end after the names belongs to the text looked for, so nothing may follow them:
    // with exactly twenty names there is no "more". On failure only the start of the output is
    // shown, as it can be very long.
    QVERIFY2(
        out.contains(u"\n  Races: %1 declared, %2 listed: "_s.arg(races).arg(races * sections) +
                     listed + u'\n'),
        qPrintable(out.left(1000)));
    const QJsonObject o = jsonLines(runKinsmith({u"check"_s, u"--json"_s, file}).out).value(0);
    const QJsonArray names = o[u"raceList"_s].toArray();
    QCOMPARE(names.size(), races * sections);
    // The last section ends with this name, so the JSON was not cut short; for two sections of 12
    // it is R12.
    QCOMPARE(names.last().toString(), u"R"_s + QString::number(races));
}

void TestCheckCommand::encodingNoteInJsonOnly()
{
    // The same single byte as in compilerForm, alone in its file, so that the JSON can be looked
    // at without other files.
    const QString latin = write(u"latin-only.stm"_s, "//System\nCaf\xe9\n//End\n//EOF\n");
    const QJsonObject o = jsonLines(runKinsmith({u"check"_s, u"--json"_s, latin}).out).value(0);
    QCOMPARE(o[u"encoding"_s].toString(), u"windows-1252"_s);
    QCOMPARE(o[u"system"_s].toString(), u"Caf\u00e9"_s);
    QCOMPARE(o[u"warnings"_s].toArray().size(), 1); // the system lists nothing
    QVERIFY(!runKinsmith({u"check"_s, latin}).out.contains("1252"));
}

// Text of the file reaches a terminal without the control characters of escape sequences; the
// JSON keeps it as it is.
void TestCheckCommand::terminalGetsNoControlCharacters()
{
    // The text is split after \x07 because "c" and "e" are hexadecimal digits and would otherwise
    // be read as part of the escape. The "[" after \x1b is no such digit, so no split is needed
    // there.
    const QString hostile = write(u"hostile.stm"_s, "//System\nBad\x1b[2JName\n//End\n//Ra\x07"
                                                    "ces\n//End\n//EOF\n");
    const KinsmithRun report = runKinsmith({u"check"_s, hostile});
    QVERIFY(!report.out.contains('\x1b') && !report.out.contains('\x07'));
    const QString out = QString::fromUtf8(report.out);
    // Only the ESC is replaced; the "[2J" after it stays as plain text, which has no effect on a
    // terminal without the ESC.
    QVERIFY(out.contains(u"System: Bad\uFFFD[2JName\n"_s));
    QVERIFY(out.contains(u"section 'Ra\uFFFDces'"_s));
    const QJsonObject o = jsonLines(runKinsmith({u"check"_s, u"--json"_s, hostile}).out).value(0);
    QCOMPARE(o[u"system"_s].toString(), u"Bad\x1b[2JName"_s);
}

// Every kind of control character, the bidirectional ones too, reaches the terminal as U+FFFD;
// the JSON escapes each, and reads back as the file wrote it.
void TestCheckCommand::everyKindOfControlKeptFromReaders()
{
    const QString controls = QStringLiteral(KINSMITH_FIXTURES "/controls.stm");
    const KinsmithRun report = runKinsmith({u"check"_s, controls});
    QCOMPARE(report.status, 0);
    const QString out = QString::fromUtf8(report.out);
    // On failure the text is shown through readableText and not as it is, since it holds what the
    // test is meant to keep out of a terminal.
    QVERIFY2(!holdsControl(out), readableText(out).constData());
    QVERIFY(out.contains(u"\n  System: Controls\uFFFD[6n Rules\uFFFD\n"_s));
    QVERIFY(out.contains(u"listed: Elf\uFFFD[6n\uFFFD\uFFFDflip\uFFFD\n"_s));
    QVERIFY(out.contains(u"listed: Mage\uFFFD\uFFFD\n"_s));

    const KinsmithRun json = runKinsmith({u"check"_s, u"--json"_s, controls});
    const QByteArrayList escapes{
        R"("system":"Controls\u001b[6n Rules\u202e",)"_ba,
        R"("raceList":["Elf\u001b[6n\u0007\u202eflip\u202c"],)"_ba,
        R"("classList":["Mage\u007f\u2069"],)"_ba,
        "\"abilities\":\"\xC2\xB7 Sees\\u009b2J far\\u0085away\\r\\n\xC2\xB7 Tab\\there\\u007f\""_ba,
        R"("skills":[["Climb\u2066x\u2069","Str"],["Lore\u202a\u202b\u202d\u2067\u2068","Int"]],)"_ba};
    // Looked for in the raw output, since parsing turns an escaped and an unescaped character into
    // the same string.
    for (const QByteArray& escaped : escapes)
        QVERIFY2(json.out.contains(escaped), escaped.constData());
    // The other half of the check: once parsed, the escapes give back the very characters, so
    // nothing is lost to a program that reads the JSON.
    const QJsonObject o = jsonLines(json.out).value(0);
    QCOMPARE(o[u"system"_s].toString(), u"Controls\x1b[6n Rules\u202E"_s);
    QCOMPARE(o[u"races"_s][0][u"abilities"_s].toString(),
             u"\u00B7 Sees\u009B2J far\u0085away\r\n\u00B7 Tab\there\x7f"_s);
    QCOMPARE(o[u"skills"_s][1][0].toString(), u"Lore\u202A\u202B\u202D\u2067\u2068"_s);
}

// Checks the default.stm of the build folder with --strict, so a warning in it fails the test as
// an error would.
void TestCheckCommand::defaultSystemLoads()
{
    const KinsmithRun result = runKinsmith({u"check"_s, u"--json"_s, u"--strict"_s,
                                            QStringLiteral(KINSMITH_BINARY_DIR "/default.stm")});
    QCOMPARE(result.status, 0);
    const QJsonObject o = jsonLines(result.out).value(0);
    // These two sizes are those of the default system and change with it when it gains or loses a
    // race or a class.
    QCOMPARE(o[u"raceList"_s].toArray().size(), 7);
    QCOMPARE(o[u"classList"_s].toArray().size(), 11);
    QCOMPARE(o[u"skills"_s].toArray().size(), o[u"skillCount"_s].toInt());
    // There is a link, and the empty list of warnings below means that it is neither missing nor
    // refused.
    QVERIFY(o[u"link"_s].isObject());
    QCOMPARE(o[u"warnings"_s].toArray(), QJsonArray{});
}

void TestCheckCommand::nameOutsideEncodingLoads()
{
    // The name's bytes reach kinsmith unchanged through the shell, as they would from a
    // terminal; QProcess would send the arguments as UTF-8.
    QTemporaryDir folder;
    // This folder is a local one that hides the member of the same name, so "x" is alone in it.
    QVERIFY(QFile::copy(QStringLiteral(KINSMITH_FIXTURES "/sample.stm"), folder.filePath(u"x"_s)));
    QProcess process;
    process.setWorkingDirectory(folder.path());
    // The shell takes the argument after the script as $0, here the path of kinsmith. printf turns
    // \377 into the byte FF, which does not occur in UTF-8. The status is saved before rm runs, as
    // rm would put its own in its place.
    process.start(u"/bin/sh"_s, {u"-c"_s,
                                 u"name=$(printf 'bad\\377name.stm'); mv x \"$name\" && "
                                 "\"$0\" check \"$name\"; status=$?; rm \"$name\"; "
                                 "exit $status"_s,
                                 QStringLiteral(KINSMITH_BINARY_DIR "/kinsmith")});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    // The one warning is that of the sample's link: only the system file was copied, so the file
    // it names is not here either.
    QVERIFY(process.readAllStandardOutput().contains(
        ": OK (1 warning)\n  System: Sample Heroic Rules"));
}

// The check warns about a link that the window would refuse, before a user clicks it.
void TestCheckCommand::linkTheWindowRefuses_data()
{
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<QStringList>("codes");

    QTest::newRow("web address") << "https://example.org/rules.html"_ba << QStringList{};
    QTest::newRow("document beside") << "linked.pdf"_ba << QStringList{};
    // The script is there, as the test writes it, so the code tells a refusal for the kind of file
    // from a missing file.
    QTest::newRow("script beside") << "linked.sh"_ba << QStringList{u"link-refused"_s};
    QTest::newRow("share") << "smb://host/share"_ba << QStringList{u"link-refused"_s};
    // A kind that is accepted, as the row of linked.pdf shows, but a name that is not written
    // anywhere, so only its absence is warned about.
    QTest::newRow("missing document") << "none.pdf"_ba << QStringList{u"link-missing"_s};
}

void TestCheckCommand::linkTheWindowRefuses()
{
    QFETCH(QByteArray, link);
    QFETCH(QStringList, codes);
    // Both targets lie in the folder of linked.stm and are written for each row, whichever link it
    // tries.
    write(u"linked.pdf"_s, "%PDF-1.4\n");
    write(u"linked.sh"_s, "#!/bin/sh\n");
    // Race, skill and class are complete and their counts fit, so the system gives no warning of
    // its own and the codes found come from the link alone.
    const QString linked =
        write(u"linked.stm"_s, "//RaceCount\n1\n//End\n//Races\nA;+0,+0,+0,+0,+0,+0,\n//End\n"
                               "//SkillCount\n1\n//End\n//Skills\nClimb;Str\n//End\n"
                               "//ClassCount\n1\n//End\n//Classes\nC;d6;1:2;OOO;2;O\n//End\n"
                               "//NotesLink\n" +
                                   link + "\n//End\n//EOF\n");
    const QJsonObject o = jsonLines(runKinsmith({u"check"_s, u"--json"_s, linked}).out).value(0);
    QStringList found;
    for (const QJsonValue warning : o[u"warnings"_s].toArray())
        found.append(warning[u"code"_s].toString());
    // Compares the whole list, so a second warning for the same link fails as well.
    QCOMPARE(found, codes);
}

// Runs the tests without making an application object, so nothing here can count on a running
// event loop; the child processes are waited for in blocking calls. The moc output is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_APPLESS_MAIN(TestCheckCommand)
#include "tst_check_command.moc"
