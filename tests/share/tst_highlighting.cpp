/*
 * Runs the real Kate and Vim highlighters on system files and checks the name each gives to each
 * character. Output from both programs is turned into the same shape, a list of names by line and
 * column, so one table of cases serves both. The results for the shared fixture are kept after the
 * first run, while the section keys are checked on a file generated from the format's own table. A
 * last test checks which files Vim takes for system files. Cases that need a program that is not
 * installed are skipped before it is started.
 */
#include "data/SystemFileFormat.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

using namespace Qt::StringLiterals;

// The highlighting files of share/ read by the real highlighters: KSyntaxHighlighting's
// kate-syntax-highlighter and Vim, each told of the kind of every piece of a system file.
class TestHighlighting final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void kateNamesEachKindOfText_data();
    void kateNamesEachKindOfText();
    void vimNamesEachKindOfText_data();
    void vimNamesEachKindOfText();
    void everySectionKeyIsKnown_data();
    void everySectionKeyIsKnown();
    void vimTakesOnlySystemFilesForOurs_data();
    void vimTakesOnlySystemFilesForOurs();
};

namespace {
// KINSMITH_SHARE has to be defined by the build as a string literal, since QStringLiteral works on
// literals only.
const QString share = QStringLiteral(KINSMITH_SHARE);
const QString fixture = fixturePath(u"highlighting.stm"_s);

// What a highlighter calls each column of each line, from line 1 and column 0.
using Kinds = QList<QStringList>;

// Runs a program to its end and returns its standard output as text. The entries of `environment`
// are "NAME=value" and are laid over the inherited variables. A failure ends the whole test
// program through qFatal, not just the current case, so callers check installed() first.
QString run(const QString& program, const QStringList& arguments,
            const QStringList& environment = {})
{
    QProcess process;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    // Only the first "=" divides name from value; later ones stay in the value.
    for (const QString& variable : environment)
        variables.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    process.setProcessEnvironment(variables);
    process.start(program, arguments);
    // The exit code means something only once the process has finished, so the wait is tested
    // first. It also fails if the program could not start or needs more than 60 seconds.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The trace of kate-syntax-highlighter: each line of text, then pairs of rows under it, a row of
// "|" where a piece starts and a row of names (each in reverse video), each at the column where
// its piece starts. A piece runs to the start of the next one.
Kinds kateKinds(const QString& output, const QStringList& lines)
{
    const QStringList rows = output.split(u'\n');
    // Reverse video marks a row of names. The bounds check lets the loop below ask about the row
    // after the last one.
    const auto isNameRow = [&rows](qsizetype i) {
        return i < rows.size() && rows[i].contains(u"\x1b[7m"_s);
    };
    // One map for each line of text, from the column where a piece starts to its name. All pairs
    // of rows under a line fill the same map, which keeps the starts sorted by column whatever
    // pair they came from.
    QList<QMap<qsizetype, QString>> starts;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!isNameRow(i)) {
            // A row directly above a row of names holds only the "|" marks and is passed over. Any
            // other row is text and opens a new map, so a text row must come before the first
            // names for starts.last() to exist.
            if (!isNameRow(i + 1))
                starts.append(QMap<qsizetype, QString>());
            continue;
        }
        const QString& row = rows[i];
        qsizetype column = 0;
        // `at` counts characters of the raw row, `column` only those that show on screen. Escape
        // sequences move `at` alone, which keeps the names aligned with the text above.
        for (qsizetype at = 0; at < row.size();) {
            if (row[at] != u'\x1b') {
                ++column;
                ++at;
                continue;
            }
            const bool name = QStringView(row).mid(at).startsWith(u"\x1b[7m");
            // Skips the escape character and "[", then the parameters up to the letter that ends
            // the sequence. For "\x1b[7m" the loop passes "7", stops at "m", and the step after it
            // lands on the name's first letter.
            at += 2;
            while (at < row.size() && !(row[at] >= u'@' && row[at] <= u'~'))
                ++at;
            ++at;
            if (!name)
                continue;
            // The name lasts until the next escape sequence, or to the end of the row if there is
            // none; a length of -1 makes mid() take the rest.
            const qsizetype end = row.indexOf(u'\x1b', at);
            const QString text = row.mid(at, end < 0 ? -1 : end - at);
            starts.last().insert(column, text);
            column += text.size();
            // Stops on the closing sequence instead of after it, so the next round skips it
            // without counting columns.
            at = end < 0 ? row.size() : end;
        }
    }
    Kinds kinds;
    // The shorter list sets the limit, as splitting the output can give an extra empty row at its
    // end.
    for (qsizetype l = 0; l < lines.size() && l < starts.size(); ++l) {
        QStringList line(lines[l].size());
        // Each piece fills the line from its start to the end, and the next one overwrites the
        // tail. With starts at 0, 5 and 6 in "Dwarf;+0", columns 0 to 4 keep the first name, 5 the
        // second, and 6 and 7 the third. This relies on the map's ascending order.
        for (auto start = starts[l].cbegin(); start != starts[l].cend(); ++start)
            for (qsizetype c = start.key(); c < line.size(); ++c)
                line[c] = start.value();
        kinds.append(line);
    }
    return kinds;
}

// What each column of each line is, by the piece that starts last at or before it.
Kinds kateTrace(const QString& path)
{
    // An empty data folder holding only the definition from share/ keeps the user's and the
    // system's own definition files out of the run. It is removed when this function returns,
    // after the program has ended.
    QTemporaryDir home;
    const QString syntax = home.filePath(u"org.kde.syntax-highlighting/syntax"_s);
    QDir().mkpath(syntax);
    QFile::copy(share + u"/org.kde.syntax-highlighting/syntax/kinsmith-system.xml"_s,
                syntax + u"/kinsmith-system.xml"_s);
    // No -s: the definition is picked by the file's extension.
    const QString output =
        run(u"kate-syntax-highlighter"_s,
            {u"-b"_s, u"-f"_s, u"ansi"_s, u"--syntax-trace"_s, u"format"_s, path},
            {u"XDG_DATA_HOME="_s + home.path(), u"XDG_DATA_DIRS=/nonexistent"_s});
    const QStringList lines = QString::fromUtf8(readInput(path)).split(u'\n');
    return kateKinds(output, lines);
}

// Vim's file type and, for each line, the syntax group of each column ("" for none).
struct VimView {
    QString fileType;
    Kinds kinds;
};

// Opens the file in Vim without the user's settings and has a script write the results to a file,
// which is read back here. Vim counts columns in bytes and the tests count them in UTF-16 units,
// so the two agree only where the text before a column is ASCII.
VimView vimView(const QString& path)
{
    QTemporaryDir scratch;
    const QString dump = scratch.filePath(u"dump.vim"_s);
    const QString out = scratch.filePath(u"out.txt"_s);
    // The script writes the file type first, then a row for each line with the group names joined
    // by single blanks. Vim's lines and columns start at 1, hence the ranges.
    writeFile(dump, "let s:out = [&filetype]\n"
                    "for s:l in range(1, line('$'))\n"
                    "  let s:names = []\n"
                    "  for s:c in range(1, max([1, col([s:l, '$']) - 1]))\n"
                    "    call add(s:names, synIDattr(synID(s:l, s:c, 1), 'name'))\n"
                    "  endfor\n"
                    "  call add(s:out, join(s:names, ' '))\n"
                    "endfor\n"
                    "call writefile(s:out, '" +
                        out.toUtf8() + "')\nqall!\n");
    // The order counts: the runtime path is set by --cmd before the other commands run, and file
    // type detection and syntax are on before the file is opened, so that opening it triggers
    // both. The dump runs last and quits Vim.
    run(u"vim"_s, {u"-es"_s, u"-N"_s, u"-u"_s, u"NONE"_s, u"-i"_s, u"NONE"_s, u"--cmd"_s,
                   u"set rtp^="_s + share + u"/vim/vimfiles"_s, u"-c"_s, u"filetype on"_s, u"-c"_s,
                   u"syntax on"_s, u"-c"_s, u"edit "_s + path, u"-c"_s, u"source "_s + dump});
    QStringList rows = QString::fromUtf8(readInput(out)).split(u'\n');
    VimView view{rows.takeFirst(), {}};
    // A group numbered by its place in the line is of the kind its name says.
    static const QRegularExpression place(u"[0-9]+$"_s);
    for (const QString& row : rows) {
        // Columns without a group give empty names, which show as two blanks in a row. Splitting
        // keeps these empty parts, so the index in the list remains the column.
        QStringList groups = row.split(u' ');
        for (QString& group : groups)
            group.remove(place);
        view.kinds.append(groups);
    }
    return view;
}

// The highlighters are run once, on the first case that needs them.
std::optional<Kinds> kateOfFixture;
// Empty until a case fills it; a skipped case leaves it so.
std::optional<VimView> vimOfFixture;

// The table behind both fixture tests, each of which fetches the expected column for its own
// highlighter. Lines count from 1 and columns from 0. Adding or removing a line in the fixture
// shifts all rows below it, so the numbers here must move with it.
void kindsOfEachPiece()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text"); // what stands there, to read the case by
    QTest::addColumn<QString>("kate");
    QTest::addColumn<QString>("vim");
    const auto row = [](const char* name, int line, int column, const QString& text,
                        const QString& kate, const QString& vim) {
        // Vim's groups share the prefix "kinsmith", so the rows give only the rest: "Header" is
        // checked as "kinsmithHeader".
        QTest::newRow(name) << line << column << text << kate << u"kinsmith"_s + vim;
    };
    row("header", 1, 0, u"//System"_s, u"Header"_s, u"Header"_s);
    row("system name", 2, 0, u"Test Rules"_s, u"System Name"_s, u"SystemName"_s);
    row("end line", 3, 0, u"//End"_s, u"End"_s, u"End"_s);
    row("count with a fraction", 5, 0, u"2.5"_s, u"Count"_s, u"Count"_s);
    row("race name", 8, 0, u"Dwarf"_s, u"Entry Name"_s, u"EntryName"_s);
    row("race name's separator", 8, 5, u";"_s, u"Separator"_s, u"Separator"_s);
    row("first adjustment", 8, 6, u"+0"_s, u"Adjustment"_s, u"Adjustment"_s);
    row("separator after an adjustment", 8, 8, u","_s, u"Separator"_s, u"Separator"_s);
    // Two characters and a separator for each adjustment put the sixth at 6 + 5 * 3 = 21.
    row("sixth adjustment", 8, 21, u"-2"_s, u"Adjustment"_s, u"Adjustment"_s);
    row("separator after the sixth", 8, 23, u","_s, u"Separator"_s, u"Separator"_s);
    row("racial ability", 8, 24, u"Darkvision"_s, u"Racial Ability"_s, u"RacialAbility"_s);
    row("between racial abilities", 8, 34, u"\\"_s, u"Separator"_s, u"AbilitySeparator"_s);
    row("next racial ability", 8, 35, u"Speed"_s, u"Racial Ability"_s, u"RacialAbility"_s);
    row("field that is no adjustment", 9, 4, u"x1"_s, u"Error"_s, u"Error"_s);
    row("any character separates fields", 9, 9, u";"_s, u"Separator"_s, u"Separator"_s);
    // A bad field is marked alone; the fields after it on the line are still recognised.
    row("adjustment after a bad field", 9, 10, u"-2"_s, u"Adjustment"_s, u"Adjustment"_s);
    row("count that is no number", 12, 0, u"two"_s, u"Error"_s, u"Error"_s);
    row("skill name", 15, 0, u"Climb"_s, u"Entry Name"_s, u"EntryName"_s);
    row("key ability", 15, 6, u"Str"_s, u"Key Ability"_s, u"KeyAbility"_s);
    row("class name", 21, 0, u"Soldier"_s, u"Entry Name"_s, u"EntryName"_s);
    row("hit die", 21, 8, u"d10"_s, u"Hit Die"_s, u"HitDie"_s);
    // Vim has separate groups for separators by context, where Kate uses one name for them all.
    row("class separator", 21, 11, u";"_s, u"Separator"_s, u"ClassSeparator"_s);
    row("attack progression", 21, 12, u"1:1"_s, u"Attack Progression"_s, u"AttackProgression"_s);
    row("good save", 21, 16, u"O"_s, u"Good Save"_s, u"GoodSave"_s);
    row("moderate save", 21, 17, u"M"_s, u"Moderate Save"_s, u"ModerateSave"_s);
    row("poor save", 21, 18, u"-"_s, u"Poor Save"_s, u"PoorSave"_s);
    row("separator before the skill points", 21, 19, u";"_s, u"Separator"_s, u"ClassSeparator"_s);
    row("skill points", 21, 20, u"2"_s, u"Skill Points"_s, u"SkillPoints"_s);
    row("separator before the flags", 21, 21, u";"_s, u"Separator"_s, u"ClassSeparator"_s);
    // Place decides, not the letter: "O" is a good save at column 16 and a class skill flag here,
    // just as "-" is a poor save at 18 and a plain flag at 23.
    row("class skill flag", 21, 22, u"O"_s, u"Class Skill Flag"_s, u"ClassSkillFlag"_s);
    row("flag of no class skill", 21, 23, u"-"_s, u"Flag"_s, u"Flag"_s);
    row("last flag", 21, 25, u"O"_s, u"Class Skill Flag"_s, u"ClassSkillFlag"_s);
    row("good save last", 22, 14, u"O"_s, u"Good Save"_s, u"GoodSave"_s);
    row("skill points that are no digit", 22, 16, u"x"_s, u"Error"_s, u"Error"_s);
    // Skill points are a single digit, so both characters of "12" must be marked as an error. The
    // separator at 16 + 2 = 18 is recognised again.
    row("skill points of two digits", 23, 16, u"12"_s, u"Error"_s, u"Error"_s);
    row("separator after them", 23, 18, u";"_s, u"Separator"_s, u"ClassSeparator"_s);
    // The section before is still open here, so a known header counts as misplaced. The end line
    // on the next row closes the section as usual.
    row("header inside a section", 24, 0, u"//Notes"_s, u"Misplaced Header"_s,
        u"MisplacedHeader"_s);
    row("end line after it", 25, 0, u"//End"_s, u"End"_s, u"End"_s);
    row("comment header", 26, 0, u"//Comment"_s, u"Comment"_s, u"Comment"_s);
    row("comment", 27, 7, u";"_s, u"Comment"_s, u"Comment"_s);
    row("unknown header", 29, 0, u"//Bogus"_s, u"Unknown Header"_s, u"UnknownHeader"_s);
    // The text looks like an adjustment, but everything under an unknown header is shown as a
    // comment.
    row("skipped section", 30, 8, u"+0"_s, u"Comment"_s, u"Comment"_s);
    row("names header", 32, 0, u"//Names"_s, u"Header"_s, u"Header"_s);
    row("race of names", 33, 0, u"Dwarf"_s, u"Race"_s, u"Race"_s);
    row("separator after the race", 33, 5, u";"_s, u"Separator"_s, u"Separator"_s);
    row("given name", 33, 6, u"Borin"_s, u"Given Name"_s, u"GivenName"_s);
    row("between given names", 33, 11, u"\\"_s, u"Separator"_s, u"ListSeparator"_s);
    row("next given name", 33, 12, u"Dagna"_s, u"Given Name"_s, u"GivenName"_s);
    row("separator before the family names", 33, 17, u";"_s, u"Separator"_s, u"Separator"_s);
    row("family name", 33, 18, u"Ironhand"_s, u"Family Name"_s, u"FamilyName"_s);
    row("between family names", 33, 26, u"\\"_s, u"Separator"_s, u"ListSeparator"_s);
    row("next family name", 33, 27, u"Stone"_s, u"Family Name"_s, u"FamilyName"_s);
    row("every other race", 34, 0, u"*"_s, u"Race"_s, u"Race"_s);
    row("given names alone", 34, 2, u"Ann"_s, u"Given Name"_s, u"GivenName"_s);
    // A names line has room for two separators; the error covers the third and the text after it.
    row("third separator in names", 35, 15, u";Star"_s, u"Error"_s, u"Error"_s);
    row("names line without a separator", 36, 0, u"Orc"_s, u"Error"_s, u"Error"_s);
    row("end line of names", 37, 0, u"//End"_s, u"End"_s, u"End"_s);
    row("traits header", 38, 0, u"//Traits"_s, u"Header"_s, u"Header"_s);
    row("trait label", 39, 0, u"Demeanour"_s, u"Trait Label"_s, u"TraitLabel"_s);
    row("separator after the label", 39, 9, u";"_s, u"Separator"_s, u"Separator"_s);
    row("option", 39, 10, u"Curt"_s, u"Trait Option"_s, u"TraitOption"_s);
    row("between options", 39, 14, u"\\"_s, u"Separator"_s, u"ListSeparator"_s);
    // Only the first ";" of a traits line separates; later ones belong to the option's text.
    row("option holding a separator", 39, 15, u"Cheerful;Wary"_s, u"Trait Option"_s,
        u"TraitOption"_s);
    row("traits line without a label", 40, 0, u";Loud"_s, u"Error"_s, u"Error"_s);
    row("names header inside traits", 41, 0, u"//Names"_s, u"Misplaced Header"_s,
        u"MisplacedHeader"_s);
    row("line where a header should be", 43, 0, u"Stray line"_s, u"Error"_s, u"Error"_s);
    row("header after it", 44, 0, u"//NotesLink"_s, u"Header"_s, u"Header"_s);
    row("link", 45, 0, u"https"_s, u"Link"_s, u"Link"_s);
    // The end of the file is recognised even though the link section above it has no end line.
    // From there on, even a good header is "Not Read".
    row("end of file in a section", 46, 0, u"//EOF"_s, u"End of File"_s, u"EndOfFile"_s);
    row("header after the end of file", 47, 0, u"//Races"_s, u"Not Read"_s, u"NotRead"_s);
}

bool installed(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// Makes sure the fixture still holds the expected text at this place, so that a shifted line shows
// up as wrong text and not as a puzzling wrong kind. A line past the end reads as empty instead of
// failing an index check.
void checkText(int line, int column, const QString& text)
{
    const QStringList lines = QString::fromUtf8(readInput(fixture)).split(u'\n');
    QCOMPARE(lines.value(line - 1).mid(column, text.size()), text);
}

// Gives an empty string for a place outside the lists. No case expects an empty kind, so a line or
// column that a highlighter did not report fails the comparison.
QString kindAt(const Kinds& kinds, int line, int column)
{
    return kinds.value(line - 1).value(column);
}
} // namespace

void TestHighlighting::kateNamesEachKindOfText_data()
{
    kindsOfEachPiece();
}

void TestHighlighting::kateNamesEachKindOfText()
{
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, kate);
    if (!installed(u"kate-syntax-highlighter"_s))
        QSKIP("kate-syntax-highlighter is not installed (libkf5syntaxhighlighting-tools)");
    checkText(line, column, text);
    if (!kateOfFixture)
        kateOfFixture = kateTrace(fixture);
    // Every character of the piece is compared, so a highlighter that names only its beginning
    // correctly fails. Where the piece ends is seen only by a row for the text after it.
    for (int c = column; c < column + text.size(); ++c)
        QCOMPARE(kindAt(*kateOfFixture, line, c), kate);
}

void TestHighlighting::vimNamesEachKindOfText_data()
{
    kindsOfEachPiece();
}

void TestHighlighting::vimNamesEachKindOfText()
{
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, vim);
    if (!installed(u"vim"_s))
        QSKIP("vim is not installed (vim-nox)");
    checkText(line, column, text);
    if (!vimOfFixture)
        vimOfFixture = vimView(fixture);
    // Nothing sets the type by hand in the run, so this also shows that Vim detected the fixture
    // by itself.
    QCOMPARE(vimOfFixture->fileType, u"kinsmith"_s);
    for (int c = column; c < column + text.size(); ++c)
        QCOMPARE(kindAt(vimOfFixture->kinds, line, c), vim);
}

// Every key of the format's table of sections is a header to both highlighters, also where a
// missing end line makes it a line of the section before, and the author's guide lists it.
void TestHighlighting::everySectionKeyIsKnown_data()
{
    QTest::addColumn<QString>("key");
    for (const QString& key : sectionKeys())
        QTest::newRow(qPrintable(key)) << key;
}

void TestHighlighting::everySectionKeyIsKnown()
{
    QFETCH(QString, key);
    QFile guide(QStringLiteral(KINSMITH_GUIDE));
    QVERIFY(guide.open(QIODevice::ReadOnly));
    // Looks for the start of a table row, "| `key` |" at the beginning of a line, so a mention of
    // the key in running text is not enough. This check comes before the skips and needs neither
    // highlighter.
    QVERIFY2(QString::fromUtf8(guide.readAll()).contains(u"\n| `"_s + key + u"` |"_s),
             "the guide's table of sections lacks it");

    // Each key as a header with its end line, then each as a line of a section left open.
    static QTemporaryDir folder;
    static const QString path = folder.filePath(u"keys.stm"_s);
    const auto& keys = sectionKeys();
    // The rows of this test share one file, written by the first of them and removed with the
    // static folder when the program ends.
    if (!QFile::exists(path)) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (const QString& each : keys)
            file.write("//" + each.toUtf8() + "\n//End\n");
        // This section stays open while every key follows as a line of it, which is what makes
        // those headers misplaced.
        file.write("//Notes\n");
        for (const QString& each : keys)
            file.write("//" + each.toUtf8() + "\n");
        file.write("//End\n//EOF\n");
    }
    const int place = int(std::find(keys.begin(), keys.end(), key) - keys.begin());
    const int header = 2 * place + 1;
    const int misplaced = 2 * int(keys.size()) + 2 + place;
    // The two slashes belong to the header and must have its kind too.
    const int width = int(key.size()) + 2;

    if (!installed(u"kate-syntax-highlighter"_s))
        QSKIP("kate-syntax-highlighter is not installed (libkf5syntaxhighlighting-tools)");
    // A static local is filled when control first gets here, so the file must be complete and the
    // program known to be installed by then. Later rows reuse the result.
    static const Kinds kate = kateTrace(path);
    if (!installed(u"vim"_s))
        QSKIP("vim is not installed (vim-nox)");
    static const VimView vim = vimView(path);
    for (int c = 0; c < width; ++c) {
        QCOMPARE(kindAt(kate, header, c), u"Header"_s);
        QCOMPARE(kindAt(vim.kinds, header, c), u"kinsmithHeader"_s);
        QCOMPARE(kindAt(kate, misplaced, c), u"Misplaced Header"_s);
        QCOMPARE(kindAt(vim.kinds, misplaced, c), u"kinsmithMisplacedHeader"_s);
    }
}

// All cases use the same name, "rules.stm", so only the content can make the difference between
// the file types.
void TestHighlighting::vimTakesOnlySystemFilesForOurs_data()
{
    QTest::addColumn<QByteArray>("content"); // none: a new file
    QTest::addColumn<QString>("fileType");
    QTest::newRow("a system file")
        << QByteArray("//System\nRules\n//End\n//EOF\n") << u"kinsmith"_s;
    QTest::newRow("one that begins with a comment") << QByteArray("//Comment\n") << u"kinsmith"_s;
    QTest::newRow("server-side HTML") << QByteArray("<html><body></body></html>\n") << u"html"_s;
    QTest::newRow("a new file") << QByteArray() << u"kinsmith"_s;
}

void TestHighlighting::vimTakesOnlySystemFilesForOurs()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, fileType);
    if (!installed(u"vim"_s))
        QSKIP("vim is not installed (vim-nox)");
    QTemporaryDir folder;
    const QString path = folder.filePath(u"rules.stm"_s);
    // For the new file nothing is written: Vim is given a path that does not exist, which is not
    // the same as opening an empty file.
    if (!content.isEmpty())
        writeFile(path, content);
    QCOMPARE(vimView(path).fileType, fileType);
}

QTEST_APPLESS_MAIN(TestHighlighting)
#include "tst_highlighting.moc"
