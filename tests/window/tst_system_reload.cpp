/*
 * Drives a SystemFileWatch on its own, and then a whole MainWindow with fake services, by writing,
 * renaming and removing real files and checking what comes of it. The watch tests count changed
 * signals with a QSignalSpy; the window tests go through Program, which starts the window on a
 * default.stm in a temporary folder and reads the result back from the widgets by name. The files
 * are built by systemText from short lists of races and classes. What should happen is waited for
 * with QTRY_COMPARE; what should not is given several quiet times to show itself before the check.
 */
#include "support/FakeServices.h"
#include "support/TestFiles.h"
#include "window/AccessKeyLabel.h"
#include "window/MainWindow.h"
#include "window/SystemFileWatch.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <unistd.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// The window reads the system file it shows again when it is saved, or on F5, without a
// dialog: the watch is driven by real files in a temporary folder and a short quiet time.
class TestSystemReload final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest runs these slots in this order and fills the table of each from the slot of the same
    // name with _data added, so the two names must be changed together.
    void watchTellsOfEachSaveOnce_data();
    void watchTellsOfEachSaveOnce();
    void watchTellsNothingOfOtherChanges_data();
    void watchTellsNothingOfOtherChanges();
    void watchFollowsTheFileReadableAgain();
    void reloadKeepsTheCharacter_data();
    void reloadKeepsTheCharacter();
    void saveReloadsTheWindow_data();
    void saveReloadsTheWindow();
    void failedReloadKeepsTheSystemShown_data();
    void failedReloadKeepsTheSystemShown();
    void startThatFailedLoadsWhenMended();
    void changeWaitsForAnOpenDialog_data();
    void changeWaitsForAnOpenDialog();
    void watchFollowsTheSystemShown_data();
    void watchFollowsTheSystemShown();
};

namespace {
// The waits that expect nothing scale with this: waitLongerThanQuiet takes six of them, 240 ms.
constexpr auto quietTime = 40ms;

// Builds a file of sections, each a //key line, its content and //End, joined by CRLF and closed
// by //EOF. An empty list leaves out both its count and its section instead of writing a count of
// 0.
QByteArray systemText(const QString& name, const QStringList& races, const QStringList& classes,
                      const QString& link = QString())
{
    QStringList lines = {u"//System"_s, name, u"//End"_s};
    // Appends to lines by reference, so the order of the calls below is the order of the sections
    // in the file.
    auto section = [&lines](const QString& key, const QStringList& content) {
        lines << u"//"_s + key << content << u"//End"_s;
    };
    if (!races.isEmpty()) {
        // The count is taken from the list itself, so the two agree: {folk, dwarf} gives a
        // RaceCount of 2.
        section(u"RaceCount"_s, {QString::number(races.size())});
        section(u"Races"_s, races);
    }
    // The one skill is the same in all files built here; they differ only in name, races, classes
    // and link.
    section(u"SkillCount"_s, {u"1"_s});
    section(u"Skills"_s, {u"Climb;Str"_s});
    if (!classes.isEmpty()) {
        section(u"ClassCount"_s, {QString::number(classes.size())});
        section(u"Classes"_s, classes);
    }
    if (!link.isEmpty())
        section(u"NotesLink"_s, {link});
    lines << u"//EOF"_s;
    return lines.join(u"\r\n"_s).toUtf8();
}

// Six adjustments follow the name, one for each score. The dwarf's +2 on the third and -2 on the
// sixth turn scores of 12 each into 12, 12, 14, 12, 12, 10, so a test can see from the scores
// whether the race is applied.
const QString folk = u"Folk;+0,+0,+0,+0,+0,+0,Sees well"_s;
const QString dwarf = u"Dwarf;+0,+0,+2,+0,+0,-2,Tough"_s;
const QString fighter = u"Fighter;d10;1:1;OMM;2;O"_s;
const QString wizard = u"Wizard;d4;1:2;MMO;2;-"_s;

// Dwarf and wizard must stay second in their lists: Program::generate draws the second of each,
// and the tests expect a Dwarf Wizard.
QByteArray firstSystem(const QString& link = QString())
{
    return systemText(u"First Rules"_s, {folk, dwarf}, {fighter, wizard}, link);
}

// As an editor that writes a new file and renames it over the old one.
void saveByRename(const QString& path, const QByteArray& content)
{
    // Beside the target, so that the rename stays within one file system and puts a different file
    // under the old name.
    const QString temporary = path + u".new"_s;
    writeFile(temporary, content);
    // QDir::rename does not replace an existing file, so where path exists the first try fails,
    // the old file is removed and the rename is tried again. In between there is no file at path,
    // and a watch has to get over that gap.
    if (!QDir().rename(temporary, path) && !(QFile::remove(path) && QDir().rename(temporary, path)))
        qFatal("cannot rename over %s", qPrintable(path));
}

// As an editor that empties the file and then writes it in pieces, a moment apart.
void saveInPlace(const QString& path, const QByteArray& content, int pause = 0)
{
    QFile file(path);
    // The open itself empties the file, so a reader that comes before the first piece finds
    // nothing in it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.flush();
    // At most eight pieces: 223 bytes give pieces of 28 and a last one of 27. The 1 added keeps
    // the step above zero for content of fewer than 8 bytes, where the loop would otherwise not
    // end.
    const qsizetype piece = content.size() / 8 + 1;
    for (qsizetype at = 0; at < content.size(); at += piece) {
        // The wait runs the event loop, so a watch in this thread can handle what it is told
        // between two pieces.
        QTest::qWait(pause);
        file.write(content.mid(at, piece));
        // Without the flush the pieces would gather in QFile's buffer and reach the disk together
        // when the file is closed.
        file.flush();
    }
}

using Save = void (*)(const QString&, const QByteArray&);
// A default argument is not part of a function's type, so saveInPlace with its third parameter
// cannot be used as a Save; this wrapper can.
void saveInPlaceAtOnce(const QString& path, const QByteArray& content)
{
    saveInPlace(path, content);
}

// A program folder whose default.stm is the first system, the fake services and the window,
// started, with a short quiet time.
struct Program {
    // The file has to be there before start() reads it. A system that fails to load has shown its
    // message and the chooser by the time the constructor returns, so a test can count them at
    // once.
    explicit Program(const QByteArray& system = firstSystem())
    {
        writeFile(file(), system);
        window = std::make_unique<MainWindow>(fakes.forProgramIn(folder.path()));
        window->start();
        window->systemFileWatch().setQuietTime(quietTime);
    }
    QString file() const { return folder.filePath(u"default.stm"_s); }

    // Ends the run with the widget's name instead of returning null, so callers use the result
    // unchecked. Both the type and the object name must match.
    template <typename Widget> Widget* find(const char* name) const
    {
        auto* widget = window->findChild<Widget*>(QLatin1String(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    QString systemName() const { return find<AccessKeyLabel>("lblSystem")->caption(); }
    QString race() const { return find<QComboBox>("cmbRace")->currentText(); }
    QString characterClass() const { return find<QComboBox>("cmbClass")->currentText(); }
    QStringList stats() const
    {
        QStringList values;
        for (int i = 0; i < 6; ++i)
            values.append(find<QLineEdit>(qPrintable(u"txtStat%1"_s.arg(i)))->text());
        return values;
    }
    // Scores of 12 each, the second race and the second class.
    void generate()
    {
        // Replaces the whole feed, so nothing left over from the start or an earlier call shifts
        // these draws. The six scores come first, then the race and the class.
        fakes.random = FeedRandom(FeedRandom::roll({4, 4, 4, 4, 4, 4}) +
                                  QList<double>{FeedRandom::draw(1, 2), FeedRandom::draw(1, 2)});
        QTest::mouseClick(find<QPushButton>("cmdGenerate"), Qt::LeftButton);
    }
    void pressF5() const
    {
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // window is waited for first; the key goes to the window itself if nothing in it has the
        // focus.
        if (!QTest::qWaitForWindowActive(window.get()))
            qFatal("the window did not become active");
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window.get(), Qt::Key_F5);
    }

    // Members are destroyed in reverse order: the window goes first, while the fakes and the
    // folder it was given still exist. Keep window last.
    QTemporaryDir folder;
    FakeServices fakes;
    std::unique_ptr<MainWindow> window;
};

// Long enough for a watch to tell of a change it has seen.
void waitLongerThanQuiet()
{
    QTest::qWait(int(quietTime.count()) * 6);
}
} // namespace

void TestSystemReload::watchTellsOfEachSaveOnce_data()
{
    // One letter for each save, in order: Rpp is a rename with the old file held open, then two
    // saves in place.
    QTest::addColumn<QString>("saves"); // r: by rename (R: the old file held open), p: in place
    QTest::newRow("in place") << u"ppp"_s;
    QTest::newRow("by rename") << u"rrr"_s;
    QTest::newRow("in place after a rename") << u"rpp"_s;
    QTest::newRow("by rename after one in place") << u"prp"_s;
    // Another program reading the old file keeps it alive after the rename.
    QTest::newRow("in place after a rename, the old file held open") << u"Rpp"_s;
}

// Each save is told of once, after its last piece: the pieces are written closer together than
// the quiet time, but take longer than it in all. After a rename the watch is on the new file.
void TestSystemReload::watchTellsOfEachSaveOnce()
{
    QFETCH(QString, saves);
    // The files saved here are cut into eight pieces 30 ms apart, 240 ms in all: each gap is well
    // within the 150 ms, the whole save is not. A watch that counted from the first piece would
    // tell too early.
    constexpr auto quiet = 150ms;
    QTemporaryDir folder;
    const QString path = folder.filePath(u"mine.stm"_s);
    writeFile(path, firstSystem());
    SystemFileWatch watch(quiet);
    QSignalSpy changed(&watch, &SystemFileWatch::changed);
    watch.watch(path);

    // Declared outside the loop, so that a file opened for R stays open through the saves that
    // follow.
    QFile reader(path);
    for (int i = 0; i < saves.size(); ++i) {
        const QByteArray content = systemText(u"Saved %1"_s.arg(i), {folk}, {fighter});
        if (saves[i] == u'R')
            QVERIFY(reader.open(QIODevice::ReadOnly));
        if (saves[i].toLower() == u'r')
            saveByRename(path, content);
        else
            saveInPlace(path, content, 30);
        // Three checks for each save: nothing told while it was being written, then one signal,
        // then still one after two more quiet times.
        QCOMPARE(changed.size(), i);
        QTRY_COMPARE(changed.size(), i + 1);
        QTest::qWait(int(quiet.count()) * 2);
        QCOMPARE(changed.size(), i + 1);
    }
}

void TestSystemReload::watchTellsNothingOfOtherChanges_data()
{
    // The words choose the branch in the test, and one that matches no branch there is treated as
    // unwatch.
    QTest::addColumn<QString>("change");
    QTest::newRow("another file written") << u"write other"_s;
    QTest::newRow("another file made after a save") << u"make other after a save"_s;
    QTest::newRow("another file renamed") << u"rename other"_s;
    QTest::newRow("the file removed") << u"remove"_s;
    QTest::newRow("no longer watched") << u"unwatch"_s;
}

void TestSystemReload::watchTellsNothingOfOtherChanges()
{
    QFETCH(QString, change);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"mine.stm"_s);
    // In the same folder as the watched file, so whatever is done to it also changes that folder.
    const QString other = folder.filePath(u"mine.stm~"_s);
    writeFile(path, firstSystem());
    writeFile(other, "x");
    SystemFileWatch watch(quietTime);
    QSignalSpy changed(&watch, &SystemFileWatch::changed);
    watch.watch(path);

    if (change == u"make other after a save") {
        // What the watch last told of is what it compares with from then on.
        saveInPlace(path, firstSystem(u"https://example.org"_s));
        QTRY_COMPARE(changed.size(), 1);
        // Drops the signal of the save itself, so that the 0 checked at the end counts only what
        // the new file beside it caused.
        changed.clear();
        writeFile(folder.filePath(u"mine.bak"_s), "another file");
    } else if (change == u"write other")
        writeFile(other, "another text");
    else if (change == u"rename other")
        QVERIFY(QDir().rename(other, folder.filePath(u"mine.bak"_s)));
    else if (change == u"remove")
        QVERIFY(QFile::remove(path));
    else {
        // An empty path ends the watching. The save after it has new content, so a watch still on
        // the file would have something to tell.
        watch.watch(QString());
        saveByRename(path, firstSystem(u"https://example.org"_s));
    }
    // A signal comes only after the quiet time, so a check made at once would pass whatever the
    // watch did.
    waitLongerThanQuiet();
    QCOMPARE(changed.size(), 0);
    if (change == u"remove") {
        // Written anew, it is seen.
        writeFile(path, firstSystem());
        // The text is the one the file had before it was removed, so a file that comes back is
        // told of even with its old content.
        QTRY_COMPARE(changed.size(), 1);
    }
}

// A file that could not be read for a moment could not be watched; once it can be read again,
// its saves in place are told of again. Root watches a file of any mode, so as root the test
// runs itself again as an unprivileged user.
void TestSystemReload::watchFollowsTheFileReadableAgain()
{
    if (::geteuid() == 0) {
        QProcess child;
        // Merged so that the output read below also holds what setpriv writes to its error
        // channel, and a failed check can show all of it.
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The test's name as argument makes the child run this function alone; no longer root, it
        // goes past this branch to the test proper.
        child.start(u"setpriv"_s, {u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s,
                                   QCoreApplication::applicationFilePath(),
                                   u"watchFollowsTheFileReadableAgain"_s});
        if (!child.waitForStarted())
            QSKIP("setpriv is not there to run the test as an unprivileged user");
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        // Output that starts this way comes from setpriv itself, which could not change the user:
        // the test never ran, so it is skipped and not failed.
        if (output.startsWith("setpriv:"))
            QSKIP(output.constData());
        // A QTest program exits with 0 when no test failed, so the child's result becomes the
        // result here.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 output.constData());
        return;
    }
    QTemporaryDir folder;
    const QString path = folder.filePath(u"mine.stm"_s);
    writeFile(path, firstSystem());
    SystemFileWatch watch(quietTime);
    QSignalSpy changed(&watch, &SystemFileWatch::changed);
    watch.watch(path);

    // No permission at all, for longer than the quiet time, so that the watch meets the file while
    // it cannot be read.
    QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
    waitLongerThanQuiet();
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    waitLongerThanQuiet();
    // Whether the changes of mode are told of is left open; only the saves from here on are
    // counted.
    changed.clear();
    saveInPlace(path, systemText(u"Saved Rules"_s, {folk}, {fighter}));
    QTRY_COMPARE(changed.size(), 1);
    // The second save shows that the watch stays on the file after it has told of the first.
    saveInPlace(path, systemText(u"Saved Again"_s, {folk}, {fighter}));
    QTRY_COMPARE(changed.size(), 2);
}

void TestSystemReload::reloadKeepsTheCharacter_data()
{
    QTest::addColumn<QStringList>("races");
    QTest::addColumn<QStringList>("classes");
    QTest::addColumn<QString>("race");
    QTest::addColumn<QString>("characterClass");
    QTest::addColumn<QStringList>("stats");
    QTest::addColumn<bool>("byMenu");
    QTest::addColumn<QString>("told"); // what the box says of a pick dropped, before the path

    // The scores of 12 with the dwarf's +2 on the third and -2 on the sixth.
    const QStringList dwarfStats = {u"12"_s, u"12"_s, u"14"_s, u"12"_s, u"12"_s, u"10"_s};
    QTest::newRow("the same lists")
        << QStringList{folk, dwarf} << QStringList{fighter, wizard} << u"Dwarf"_s << u"Wizard"_s
        << dwarfStats << false << QString();
    QTest::newRow("from the menu") << QStringList{folk, dwarf} << QStringList{fighter, wizard}
                                   << u"Dwarf"_s << u"Wizard"_s << dwarfStats << true << QString();
    QTest::newRow("moved in the lists")
        << QStringList{dwarf, folk, u"Elf;+0,+2,+0,+0,+0,+0,Quick"_s}
        << QStringList{wizard, fighter} << u"Dwarf"_s << u"Wizard"_s << dwarfStats << false
        << QString();
    // The name is the same but the row is new: 12 + 4 gives 16 for the third score, and the sixth
    // loses its -2. Scores still at 14 and 10 would mean the old row was kept.
    QTest::newRow("new adjustments")
        << QStringList{folk, u"Dwarf;+0,+0,+4,+0,+0,+0,Tougher"_s} << QStringList{fighter, wizard}
        << u"Dwarf"_s << u"Wizard"_s
        << QStringList{u"12"_s, u"12"_s, u"16"_s, u"12"_s, u"12"_s, u"12"_s} << false << QString();
    // Without a race no adjustment is left, so all six go back to 12.
    QTest::newRow("the race gone")
        << QStringList{folk} << QStringList{fighter, wizard} << QString() << u"Wizard"_s
        << QStringList(6, u"12"_s) << false
        << u"The race \"Dwarf\" is no longer listed in the system file"_s;
    QTest::newRow("the class gone")
        << QStringList{folk, dwarf} << QStringList{fighter} << u"Dwarf"_s << QString() << dwarfStats
        << false << u"The class \"Wizard\" is no longer listed in the system file"_s;
    QTest::newRow("both gone") << QStringList{folk} << QStringList{fighter} << QString()
                               << QString() << QStringList(6, u"12"_s) << false
                               << u"The race \"Dwarf\" and the class \"Wizard\" are no longer "
                                  "listed in the system file"_s;
    // The second row is expected, at the place the character's race had before: its +4 gives 16
    // and 12, where the first row would give 14 and 10.
    QTest::newRow("a name listed twice")
        << QStringList{dwarf, u"Dwarf;+0,+0,+4,+0,+0,+0,Tougher"_s} << QStringList{fighter, wizard}
        << u"Dwarf"_s << u"Wizard"_s
        << QStringList{u"12"_s, u"12"_s, u"16"_s, u"12"_s, u"12"_s, u"12"_s} << false << QString();
}

// Generate draws the second race and class; the reload picks them again by name.
void TestSystemReload::reloadKeepsTheCharacter()
{
    QFETCH(QStringList, races);
    QFETCH(QStringList, classes);
    QFETCH(QString, race);
    QFETCH(QString, characterClass);
    QFETCH(QStringList, stats);
    QFETCH(bool, byMenu);
    QFETCH(QString, told);
    Program program;
    program.generate();
    QCOMPARE(program.race(), u"Dwarf"_s);
    QCOMPARE(program.characterClass(), u"Wizard"_s);
    // A copy taken before the reload, so that the checks below compare the character with its
    // earlier state.
    const Character before = program.window->character();

    writeFile(program.file(), systemText(u"Second Rules"_s, races, classes));
    if (byMenu) {
        QMenu* menu = program.find<QMenu>("mnuCharacter");
        const QList<QAction*> entries = menu->actions();
        const auto entry = std::find_if(entries.begin(), entries.end(), [](QAction* action) {
            return action->text() == u"Reload System"_s;
        });
        QVERIFY(entry != entries.end());
        (*entry)->trigger();
    } else {
        program.pressF5();
    }

    // Checked without waiting, so the reload has to be finished when the key press or the menu
    // entry returns.
    QCOMPARE(program.systemName(), u"Second Rules"_s);
    QCOMPARE(program.race(), race);
    QCOMPARE(program.characterClass(), characterClass);
    QCOMPARE(program.stats(), stats);
    const Character& after = program.window->character();
    QCOMPARE(after.baseScores, before.baseScores);
    QCOMPARE(after.name, before.name);
    QCOMPARE(after.characterClass.record.has_value(), !characterClass.isEmpty());
    QVERIFY(program.window->hasCharacter());
    // The one entry is from Generate: a reload changes the character shown without adding to the
    // history.
    QCOMPARE(program.window->history().entries().size(), 1);
    QVERIFY(program.find<QPushButton>("cmdReroll")->isEnabled());
    QVERIFY(program.find<QPushButton>("cmdGenerate")->isEnabled());
    if (told.isEmpty()) {
        QVERIFY(program.fakes.messages.shown.isEmpty());
    } else {
        QCOMPARE(program.fakes.messages.shown.size(), 1);
        // The whole text is compared, path and line ends included. Its last word follows from
        // told: only the row that loses both picks contains " and ", and so ends in "them."
        QCOMPARE(program.fakes.messages.shown.first().text,
                 told + u": \""_s + program.file() +
                     u"\"\r\n\r\nThe character is shown without "_s +
                     (told.contains(u" and "_s) ? u"them."_s : u"it."_s));
    }
    QVERIFY(program.fakes.chooser.calls.isEmpty());
}

void TestSystemReload::saveReloadsTheWindow_data()
{
    QTest::addColumn<Save>("save");
    // The cast gives the value the exact type of the column, which QTest checks; a bare function
    // name is not yet a pointer.
    QTest::newRow("in place") << Save(saveInPlaceAtOnce);
    QTest::newRow("by rename") << Save(saveByRename);
}

void TestSystemReload::saveReloadsTheWindow()
{
    QFETCH(Save, save);
    Program program;
    program.generate();

    save(program.file(), systemText(u"Second Rules"_s, {folk, dwarf}, {fighter, wizard}));
    // Waiting for the first load keeps the two saves from falling into one quiet time. The second
    // save then shows that the watch is still on the file, also where a rename has put a new one
    // in its place.
    QTRY_COMPARE(program.systemName(), u"Second Rules"_s);
    QCOMPARE(program.race(), u"Dwarf"_s);
    QCOMPARE(program.characterClass(), u"Wizard"_s);
    save(program.file(), systemText(u"Third Rules"_s, {folk, dwarf}, {fighter, wizard}));
    QTRY_COMPARE(program.systemName(), u"Third Rules"_s);
    QVERIFY(program.fakes.messages.shown.isEmpty());
}

void TestSystemReload::failedReloadKeepsTheSystemShown_data()
{
    QTest::addColumn<QByteArray>("shown");
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<QString>("problem"); // "" for a reload that succeeds

    QTest::newRow("a bad line")
        << firstSystem()
        << QByteArray("//System\r\nBroken\r\n//End\r\n//RaceCount\r\nmany\r\n//End")
        << u"line 5: "_s;
    // A file without races and classes is refused only where the system shown has some. Either
    // list alone is enough to load, as the next two rows show, and the last row starts from a
    // system that has neither.
    QTest::newRow("no races and no classes")
        << firstSystem() << systemText(u"Second Rules"_s, {}, {})
        << u"the file lists no races and no classes: \""_s;
    QTest::newRow("races alone") << firstSystem() << systemText(u"Second Rules"_s, {folk}, {})
                                 << QString();
    QTest::newRow("classes alone")
        << firstSystem() << systemText(u"Second Rules"_s, {}, {fighter}) << QString();
    QTest::newRow("none shown before either") << systemText(u"First Rules"_s, {}, {})
                                              << systemText(u"Second Rules"_s, {}, {}) << QString();
}

// The failure is said once, without the chooser; the window shows what it showed, and the next
// good save loads.
void TestSystemReload::failedReloadKeepsTheSystemShown()
{
    QFETCH(QByteArray, shown);
    QFETCH(QByteArray, saved);
    QFETCH(QString, problem);
    Program program(shown);
    program.generate();
    const QString race = program.race();
    const QStringList stats = program.stats();

    saveByRename(program.file(), saved);
    if (problem.isEmpty()) {
        QTRY_COMPARE(program.systemName(), u"Second Rules"_s);
        // No failure is told; only the picks that the file no longer lists.
        for (const FakeMessages::Shown& box : program.fakes.messages.shown)
            QVERIFY2(box.text.contains(u" no longer listed in the system file: "_s),
                     qPrintable(box.text));
        return;
    }
    QTRY_COMPARE(program.fakes.messages.shown.size(), 1);
    const FakeMessages::Shown& box = program.fakes.messages.shown.first();
    QCOMPARE(box.title, u"Error"_s);
    QVERIFY2(box.text.startsWith(problem), qPrintable(box.text));
    QVERIFY2(box.text.contains(program.file()), qPrintable(box.text));
    // Time for a second try, which would show the same message again.
    waitLongerThanQuiet();
    QCOMPARE(program.fakes.messages.shown.size(), 1);
    QVERIFY(program.fakes.chooser.calls.isEmpty());
    QCOMPARE(program.systemName(), u"First Rules"_s);
    QCOMPARE(program.race(), race);
    QCOMPARE(program.characterClass(), u"Wizard"_s);
    QCOMPARE(program.stats(), stats);
    // Looks at the system held by the window as well as at its widgets, so a half-replaced system
    // would be noticed.
    QCOMPARE(program.window->system().classNames.size(), 2);
    QVERIFY(program.find<QPushButton>("cmdGenerate")->isEnabled());
    QVERIFY(program.find<QPushButton>("cmdReroll")->isEnabled());
    QCOMPARE(program.window->history().entries().size(), 1);

    saveByRename(program.file(), systemText(u"Mended Rules"_s, {folk, dwarf}, {fighter, wizard}));
    QTRY_COMPARE(program.systemName(), u"Mended Rules"_s);
    QCOMPARE(program.race(), race);
    QCOMPARE(program.fakes.messages.shown.size(), 1);
}

// At the start the failed file stays shown, once the chooser is cancelled: its next good save
// loads.
void TestSystemReload::startThatFailedLoadsWhenMended()
{
    // Message and chooser both come up within the constructor; the fake chooser has no answer
    // queued and so counts as cancelled.
    Program program("//System\r\nBroken\r\n//End\r\n//RaceCount\r\nmany\r\n//End\r\n//EOF");
    QCOMPARE(program.fakes.messages.shown.size(), 1);
    QCOMPARE(program.fakes.chooser.calls.size(), 1);
    QVERIFY(!program.find<QPushButton>("cmdGenerate")->isEnabled());

    saveInPlace(program.file(), firstSystem());
    QTRY_COMPARE(program.systemName(), u"First Rules"_s);
    QVERIFY(program.find<QPushButton>("cmdGenerate")->isEnabled());
    QCOMPARE(program.window->system().raceNames, (QStringList{u"Folk"_s, u"Dwarf"_s}));
    // Still the counts of the start: neither the pieces of the save nor the load brought up a box
    // or the chooser.
    QCOMPARE(program.fakes.messages.shown.size(), 1);
    QCOMPARE(program.fakes.chooser.calls.size(), 1);
}

void TestSystemReload::changeWaitsForAnOpenDialog_data()
{
    QTest::addColumn<bool>("messageBox");
    QTest::newRow("a message box") << true;
    QTest::newRow("the chooser of Change, cancelled") << false;
}

void TestSystemReload::changeWaitsForAnOpenDialog()
{
    QFETCH(bool, messageBox);
    Program program(firstSystem(u"ftp://example.org/rules"_s));
    program.generate();
    QString shownWhileOpen;
    // Called by the fake while its dialog counts as open. It saves, runs the event loop long
    // enough for the watch to tell of it, and notes which system the window shows at that moment.
    const auto saveWhileOpen = [&program, &shownWhileOpen] {
        saveByRename(program.file(), systemText(u"Second Rules"_s, {folk, dwarf}, {fighter}));
        waitLongerThanQuiet();
        shownWhileOpen = program.systemName();
    };

    if (messageBox) {
        // A link that cannot be opened says so in a box.
        program.fakes.messages.whileShown = saveWhileOpen;
        QTest::mouseClick(program.find<AccessKeyLabel>("lblLink"), Qt::LeftButton);
        // The file saved no longer lists the wizard, so loading it brings a box of its own. A
        // count of 1 here means that load has not run before the click returned.
        QCOMPARE(program.fakes.messages.shown.size(), 1);
    } else {
        program.fakes.chooser.whileChoosing = saveWhileOpen;
        QTest::mouseClick(program.find<QPushButton>("cmdChange"), Qt::LeftButton);
        QCOMPARE(program.fakes.chooser.calls.size(), 1);
    }
    QCOMPARE(shownWhileOpen, u"First Rules"_s);
    // No further save is made: the change seen during the dialog has to be kept and loaded once it
    // is closed.
    QTRY_COMPARE(program.systemName(), u"Second Rules"_s);
    QCOMPARE(program.race(), u"Dwarf"_s);
    QCOMPARE(program.characterClass(), QString());
}

void TestSystemReload::watchFollowsTheSystemShown_data()
{
    QTest::addColumn<bool>("changeLoads");
    QTest::newRow("after a Change to another file") << true;
    QTest::newRow("after a failed Change, cancelled") << false;
}

void TestSystemReload::watchFollowsTheSystemShown()
{
    QFETCH(bool, changeLoads);
    Program program;
    const QString other = program.folder.filePath(u"other.stm"_s);
    writeFile(other, changeLoads ? systemText(u"Other Rules"_s, {folk}, {fighter})
                                 : QByteArray("//System\r\nBroken\r\n//End\r\n//RaceCount\r\n0"));
    // Queued before the click, since the chooser is asked while the click is being handled.
    program.fakes.chooser.answers.enqueue(other);
    QTest::mouseClick(program.find<QPushButton>("cmdChange"), Qt::LeftButton);
    // The file the window should now follow and the one it should not: other.stm and default.stm
    // after a Change that loads, the other way round after one that fails.
    const QString shown = changeLoads ? other : program.file();
    const QString left = changeLoads ? program.file() : other;
    QCOMPARE(program.window->shownSystemFile(), shown);
    const QString name = program.systemName();
    // A failed Change may already have shown a box, so later ones are counted from here.
    const qsizetype boxes = program.fakes.messages.shown.size();

    saveByRename(left, systemText(u"Left Rules"_s, {folk}, {fighter}));
    // The wait must come before the next save, or a wrong load of the file left behind could be
    // hidden by the right one.
    waitLongerThanQuiet();
    QCOMPARE(program.systemName(), name);
    saveInPlace(shown, systemText(u"Saved Rules"_s, {folk}, {fighter}));
    QTRY_COMPARE(program.systemName(), u"Saved Rules"_s);
    // No character was generated, so lists without the dwarf and the wizard drop no pick and bring
    // up no box.
    QCOMPARE(program.fakes.messages.shown.size(), boxes);
}

// The test class is declared in this source file, so its moc output has to be included here as
// well; without it the program does not link.
QTEST_MAIN(TestSystemReload)
#include "tst_system_reload.moc"
