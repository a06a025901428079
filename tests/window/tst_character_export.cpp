/*
 * Each test builds a Program, which writes a system file into a temporary folder, starts a window
 * on it and leaves a known text on the clipboard. The test then fixes the random draws, clicks
 * Generate, works a command, and compares the outcome with a character that expectedCharacter
 * draws from the sample system without a window. Fakes stand in for the file dialogs and messages
 * and record their calls; an answer has to be queued before the key, click or drop that asks for
 * it. Saves go to a second temporary folder, so a listing of it shows what the save left behind.
 */
#include "generation/CharacterFile.h"
#include "generation/CharacterGenerator.h"
#include "generation/CharacterReport.h"
#include "support/ControlCharacters.h"
#include "support/FakeServices.h"
#include "support/TestFiles.h"
#include "window/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Copy, Save, the history and the drop of a system file, worked in the real window through
// its keys, its context menu and drag events, with fake services.
class TestCharacterExport final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs the private slots in the order declared. A slot with a twin ending in _data
    // gets its rows from that twin and runs once for each row, with a fresh Program each time.
    void copyPutsTheStatBlockHtmlAndJsonOnTheClipboard_data();
    void copyPutsTheStatBlockHtmlAndJsonOnTheClipboard();
    void ctrlCInATextBoxCopiesItsSelection();
    void nothingToTakeOutWithoutACharacter_data();
    void nothingToTakeOutWithoutACharacter();
    void contextMenuOffersTheCommandsWithTheirKeys();
    void visitLinkFromTheKeyboardAndTheMenu_data();
    void visitLinkFromTheKeyboardAndTheMenu();
    void saveWritesTheFormatChosen_data();
    void saveWritesTheFormatChosen();
    void saveReportsAFailedWrite_data();
    void saveReportsAFailedWrite();
    void saveNamesAFolderThatCannotBeWritten();
    void copyAndSaveKeepControlsFromReaders_data();
    void copyAndSaveKeepControlsFromReaders();
    void altLeftAndAltRightStepThroughTheCharacters();
    void droppedSystemFileLoads_data();
    void droppedSystemFileLoads();
};

namespace {
const QString sampleSystem = sampleSystemPath();
// A copy of plain selected text lacks this type, so its presence tells a copied character from
// copied text.
const QString jsonType = QStringLiteral("application/vnd.kinsmith.npc+json");
// A whole system with a name, one race and no link. Tests recognise its load by the name "Other
// Rules" and by the link label being hidden.
const QByteArray otherSystem = "//System\r\nOther Rules\r\n//End\r\n//RaceCount\r\n1\r\n//End\r\n"
                               "//Races\r\nGnome;+0,+0,+0,+0,+0,+0,Small\r\n//End\r\n//EOF\r\n";
// The race count is a word where a number belongs, so loading this is expected to fail with one
// message.
const QByteArray brokenSystem = "//RaceCount\r\nmany\r\n//End\r\n//EOF\r\n";

// What stands where a save is to go.
enum class Blocker { File, Folder, Fifo };

// What a Generate with every draw at value gives from the sample system, computed by the
// generator in memory.
Character expectedCharacter(double value)
{
    // Program::generate must be given the same value, or the window's draws and these part ways
    // and the comparison means nothing.
    FeedRandom random = FeedRandom::always(value);
    const GameSystem system = loadSystemFile(sampleSystem, GameSystem()).system;
    CharacterGenerator generator(std::make_shared<const GameSystem>(system), random);
    // No test picks another method in the window, so these arguments have to match what the window
    // starts with.
    return generator.generate(Method::Average, false);
}

// The window, started on a program folder that holds the system (the sample's, unless told)
// as default.stm.
struct Program {
    // The order matters: default.stm must be in the folder before the window starts on it, and the
    // window must be active before a test sends keys, since without an active window no widget has
    // the focus.
    explicit Program(const QByteArray& system = sampleSystemContent())
    {
        writeFile(folder.filePath(u"default.stm"_s), system);
        window = std::make_unique<MainWindow>(fakes.forProgramIn(folder.path()));
        window->start();
        if (!QTest::qWaitForWindowActive(window.get()))
            qFatal("the window did not become active");
        // Something to tell an untouched clipboard by.
        QGuiApplication::clipboard()->setText(u"untouched"_s);
    }

    // Finds a descendant of the window at any depth by its type and object name. A wrong name or
    // type ends the whole run at once, so callers use the result without a null check.
    template <typename Widget> Widget* find(const char* name) const
    {
        auto* widget = window->findChild<Widget*>(QLatin1String(name));
        // QVERIFY leaves its function with a bare return, which a function that returns a value
        // cannot have; hence qFatal in the helpers.
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }

    void generate(double value)
    {
        // Set before the click, because mouseClick returns only after the button's handler has run
        // and made its draws.
        fakes.random.afterwards = value;
        QTest::mouseClick(find<QPushButton>("cmdGenerate"), Qt::LeftButton);
    }

    // A key as the user presses it, to the widget with the focus.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers) const
    {
        // QTest offers a key to the shortcuts before the widget itself, so the window's commands
        // answer here as they do to a keyboard. With no focus widget the window gets the key.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window.get(), key, modifiers);
    }

    // The context menu of the window's background, opened as a right click on a label does.
    QMenu* openContextMenu() const
    {
        // What the offscreen platform says of every popup.
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
        // An expected message that does not come fails the test, so both are registered once per
        // opening, and before the popup is shown.
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support grabbing the keyboard");
        auto* label = find<QLabel>("Label7");
        // A context menu event that the label ignores climbs to its parents, as in a real right
        // click. The global position is worked out from the same point, so that the two agree.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2),
                                label->mapToGlobal(QPoint(2, 2)));
        // sendEvent returns once the handlers have finished, so this relies on the menu being
        // shown without an event loop of its own; the wait below does the waiting.
        QApplication::sendEvent(label, &event);
        auto* menu = find<QMenu>("mnuCharacter");
        if (!QTest::qWaitForWindowExposed(menu))
            qFatal("the context menu did not open");
        return menu;
    }

    // Matches the exact text, dots included, as in "Save Character...". It does not open the menu,
    // so tests can also read or trigger an entry while the menu is closed. Triggering a disabled
    // entry does nothing.
    QAction* menuEntry(const QString& text) const
    {
        for (QAction* action : find<QMenu>("mnuCharacter")->actions())
            if (action->text() == text)
                return action;
        qFatal("no menu entry %s", qPrintable(text));
    }

    QByteArray clipboardJson() const
    {
        // data() gives an empty array for a type that is absent, so a comparison with real JSON
        // then fails and does not crash.
        return QGuiApplication::clipboard()->mimeData()->data(jsonType);
    }

    // Members are destroyed in reverse order: first the window, then the fakes it works with, and
    // last the folder, which deletes its files. Keep the window below the other two.
    QTemporaryDir folder;
    FakeServices fakes;
    std::unique_ptr<MainWindow> window;
};
} // namespace

void TestCharacterExport::copyPutsTheStatBlockHtmlAndJsonOnTheClipboard_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<int>("level"); // the window's
    QTest::newRow("Ctrl+C") << false << 1;
    QTest::newRow("the context menu") << true << 1;
    QTest::newRow("Ctrl+C at level 7") << false << 7;
    QTest::newRow("the context menu at level 20") << true << 20;
}

void TestCharacterExport::copyPutsTheStatBlockHtmlAndJsonOnTheClipboard()
{
    QFETCH(bool, fromMenu);
    QFETCH(int, level);

    Program program;
    program.generate(0.4);
    // Set after the draw: expectedCharacter takes no level, so the same character is expected in
    // each row and the level affects only how it is written out.
    program.window->setLevel(level);
    if (fromMenu) {
        program.openContextMenu();
        program.menuEntry(u"Copy Character"_s)->trigger();
    } else {
        program.press(Qt::Key_C, Qt::ControlModifier);
    }

    const Character expected = expectedCharacter(0.4);
    // The clipboard owns this object and may replace it at the next copy, so nothing is copied
    // between here and the last check.
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    // The character at the level the window shows.
    QCOMPARE(copied->text(), statBlock(expected, level));
    QCOMPARE(copied->data(jsonType), characterJson(expected, level));
    // The same bytes are offered under the general JSON type, for programs that do not know the
    // special one.
    QCOMPARE(copied->data(u"application/json"_s), characterJson(expected, level));
    QCOMPARE(copied->html(), characterHtml(expected, level));
    // The comparisons above take their expected values from the formatting functions. These lines
    // pin literal text, so a change inside those functions shows up too.
    QVERIFY(copied->text().startsWith(u"Lowlander Soldier\n"));
    // arg() fills both places marked %1: at level 7 the text must hold "Level 7 · HD 7d".
    QVERIFY(copied->text().contains(u"Level %1 \u00B7 HD %1d"_s.arg(level)));
    QVERIFY(copied->html().contains(u"<h2>Lowlander Soldier</h2>"));
}

// Ctrl+C has two meanings while a text box has the focus, and the test goes through both in one
// window: first with no selection, then with all text selected.
void TestCharacterExport::ctrlCInATextBoxCopiesItsSelection()
{
    Program program;
    program.generate(0.4);
    auto* box = program.find<QPlainTextEdit>("txtRaceAbilities");
    box->setFocus();
    program.press(Qt::Key_C, Qt::ControlModifier); // nothing selected: the character
    // Without a level argument, characterJson has to give what the window copies at its starting
    // level.
    QCOMPARE(program.clipboardJson(), characterJson(expectedCharacter(0.4)));

    box->selectAll();
    program.press(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), box->toPlainText());
    // The box's copy replaces the whole clipboard, so the JSON of the first copy must be gone. If
    // the window answered the key as well, it would still be here.
    QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasFormat(jsonType));
    QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasFormat(u"application/json"_s));

    // The menu's entry copies the character, whatever is selected.
    program.openContextMenu();
    program.menuEntry(u"Copy Character"_s)->trigger();
    QCOMPARE(program.clipboardJson(), characterJson(expectedCharacter(0.4)));
}

void TestCharacterExport::nothingToTakeOutWithoutACharacter_data()
{
    QTest::addColumn<bool>("loadAfterGenerate");
    QTest::newRow("before the first Generate") << false;
    QTest::newRow("after a load emptied the window") << true;
}

void TestCharacterExport::nothingToTakeOutWithoutACharacter()
{
    QFETCH(bool, loadAfterGenerate);

    Program program;
    if (loadAfterGenerate) {
        // Two characters are made, so that Alt+Left would have one to go back to if the load
        // failed to clear the history.
        program.generate(0.4);
        program.generate(0.2);
        // The click on cmdChange asks the fake chooser for a file at once, so the answer has to be
        // waiting.
        program.fakes.chooser.answers.enqueue(sampleSystem);
        QTest::mouseClick(program.find<QPushButton>("cmdChange"), Qt::LeftButton);
    }
    program.press(Qt::Key_C, Qt::ControlModifier);
    program.press(Qt::Key_S, Qt::ControlModifier);
    program.press(Qt::Key_Left, Qt::AltModifier);
    // "untouched" was put there by Program's constructor; any copy would have replaced it.
    QCOMPARE(QGuiApplication::clipboard()->text(), u"untouched"_s);
    // Counts the save dialogs asked for: Ctrl+S must stop before it reaches the dialog, not merely
    // write nothing.
    QCOMPARE(program.fakes.characterFiles.calls, 0);
    // An index of -1 means that the list has no choice, so Alt+Left brought no old character back.
    QCOMPARE(program.find<QComboBox>("cmbRace")->currentIndex(), -1);

    // The system can always be read again, and what a Generate keeps always be set.
    QMenu* menu = program.openContextMenu();
    const QStringList always = {u"Reload System"_s, u"Visit Link"_s, u"Keep Race"_s,
                                u"Keep Class"_s};
    // The check runs one way: an entry outside the list must be disabled, while a listed one may
    // be in either state.
    for (QAction* entry : menu->actions())
        QVERIFY2(entry->isSeparator() || !entry->isEnabled() || always.contains(entry->text()),
                 qPrintable(entry->text()));
    menu->close();
}

void TestCharacterExport::contextMenuOffersTheCommandsWithTheirKeys()
{
    Program program;
    program.generate(0.4);
    // A second character gives the history a step back but none forward, which the enabled states
    // below rely on.
    program.generate(0.7); // River Folk

    QMenu* menu = program.openContextMenu();
    QStringList entries, keys;
    QList<bool> enabled, checkable;
    // The four lists grow together, so one index means the same entry in each. Separators are
    // skipped and do not count as places.
    for (QAction* entry : menu->actions()) {
        if (entry->isSeparator())
            continue;
        entries.append(entry->text());
        keys.append(entry->shortcut().toString());
        enabled.append(entry->isEnabled());
        checkable.append(entry->isCheckable());
        // Qt can hide shortcuts in context menus, so having a shortcut does not yet mean that the
        // user sees it.
        QVERIFY(entry->isShortcutVisibleInContextMenu());
    }
    QCOMPARE(entries,
             (QStringList{u"Copy Character"_s, u"Save Character..."_s, u"Previous Character"_s,
                          u"Next Character"_s, u"Reload System"_s, u"Visit Link"_s, u"Keep Race"_s,
                          u"Keep Class"_s, u"New Name"_s, u"New Traits"_s}));
    // toString() uses the portable form by default, so these names do not change with the platform
    // or its language.
    QCOMPARE(keys, (QStringList{u"Ctrl+C"_s, u"Ctrl+S"_s, u"Alt+Left"_s, u"Alt+Right"_s, u"F5"_s,
                                u"Ctrl+L"_s, u"Ctrl+Shift+R"_s, u"Ctrl+Shift+L"_s, u"Ctrl+N"_s,
                                u"Ctrl+T"_s}));
    // The sample has a link, and no names and no traits to draw.
    QCOMPARE(enabled, (QList<bool>{true, true, true, false, true, true, true, true, false, false}));
    QCOMPARE(checkable,
             (QList<bool>{false, false, false, false, false, false, true, true, false, false}));

    menu->close();
    // Goes from the second character back to the first. At that end of the history the two states
    // swap: Previous is off and Next is on.
    program.menuEntry(u"Previous Character"_s)->trigger();
    QCOMPARE(program.find<QComboBox>("cmbRace")->currentText(), u"Lowlander"_s);
    program.openContextMenu();
    QVERIFY(!program.menuEntry(u"Previous Character"_s)->isEnabled());
    QVERIFY(program.menuEntry(u"Next Character"_s)->isEnabled());
    menu->close();
}

void TestCharacterExport::visitLinkFromTheKeyboardAndTheMenu_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("Ctrl+L") << false;
    QTest::newRow("the context menu") << true;
}

// Visit Link opens the link as a click on it does, without a mouse; after a load of a system
// without a link, whose hidden label keeps the caption of the one before, it opens nothing.
void TestCharacterExport::visitLinkFromTheKeyboardAndTheMenu()
{
    QFETCH(bool, fromMenu);
    Program program;
    QVERIFY(QDir(program.folder.path()).mkdir(u"rules"_s));
    // The sample's link is expected to lead to this path below the program folder, so the file is
    // put there before the first visit.
    const QString document = program.folder.filePath(u"rules/sample-heroic-rules-reference.html"_s);
    writeFile(document, "<p>Rules</p>");
    // Works the command by the row's route and tells whether it was on offer. A key press cannot
    // show that, so the keyboard route answers true in any case.
    const auto visit = [&] {
        if (fromMenu) {
            program.openContextMenu();
            QAction* entry = program.menuEntry(u"Visit Link"_s);
            // Read before the trigger, so that it is the state the user would meet. The trigger
            // follows even for a disabled entry, to show that nothing opens.
            const bool enabled = entry->isEnabled();
            entry->trigger();
            // An open popup takes the input, so it is closed before the test goes on.
            program.find<QMenu>("mnuCharacter")->close();
            return enabled;
        }
        program.press(Qt::Key_L, Qt::ControlModifier);
        return true;
    };

    QVERIFY(visit());
    QCOMPARE(program.fakes.links.opened, QList<QUrl>{QUrl::fromLocalFile(document)});

    const QString other = program.folder.filePath(u"other.stm"_s);
    writeFile(other, otherSystem);
    program.window->loadSystem(other);
    QVERIFY(!program.find<QLabel>("lblLink")->isVisible());
    // From the menu the entry must now be disabled, so visit() gives false; from the keyboard it
    // gives true. Both equal !fromMenu.
    QCOMPARE(visit(), !fromMenu);
    // Still the one link of the first visit: the second opened nothing by either route.
    QCOMPARE(program.fakes.links.opened.size(), 1);
}

void TestCharacterExport::saveWritesTheFormatChosen_data()
{
    QTest::addColumn<QString>("name");
    // filter is what the dialog reports as chosen and written is the format expected in the file;
    // they differ where the extension overrules the filter.
    QTest::addColumn<CharacterFormat>("filter");
    QTest::addColumn<CharacterFormat>("written");
    QTest::addColumn<QByteArray>("existing"); // what the file held before, if it was there
    QTest::addColumn<int>("level");           // the window's

    const auto text = CharacterFormat::PlainText;
    const auto markdown = CharacterFormat::Markdown;
    const auto json = CharacterFormat::Json;
    QTest::newRow("plain text") << u"npc.txt"_s << text << text << QByteArray() << 1;
    QTest::newRow("Markdown") << u"npc.md"_s << markdown << markdown << QByteArray() << 1;
    QTest::newRow("JSON") << u"npc.json"_s << json << json << QByteArray() << 1;
    // A known extension decides, in upper or lower case, and otherwise the filter does. So npc.md
    // with the JSON filter becomes Markdown, while npc.notes with the same filter becomes JSON and
    // keeps its name.
    QTest::newRow("the extension over the filter")
        << u"npc.md"_s << json << markdown << QByteArray() << 1;
    QTest::newRow("an upper-case extension") << u"NPC.JSON"_s << text << json << QByteArray() << 1;
    QTest::newRow("no extension: the filter")
        << u"npc"_s << markdown << markdown << QByteArray() << 1;
    QTest::newRow("another extension: the filter")
        << u"npc.notes"_s << json << json << QByteArray() << 1;
    // The 20000 bytes are meant to outlast the new text: if the old content were overwritten
    // without being cut off, a tail of x would remain and the comparison would fail.
    QTest::newRow("a longer file replaced whole")
        << u"npc.txt"_s << text << text << QByteArray(20000, 'x') << 1;
    QTest::newRow("plain text at level 12") << u"npc.txt"_s << text << text << QByteArray() << 12;
    QTest::newRow("JSON at level 20") << u"npc.json"_s << json << json << QByteArray() << 20;
}

void TestCharacterExport::saveWritesTheFormatChosen()
{
    QFETCH(QString, name);
    QFETCH(CharacterFormat, filter);
    QFETCH(CharacterFormat, written);
    QFETCH(QByteArray, existing);
    QFETCH(int, level);

    Program program;
    program.generate(0.4);
    program.window->setLevel(level);
    // Kept apart from the program folder, so that default.stm does not appear in the listing
    // below.
    QTemporaryDir target;
    const QString path = target.filePath(name);
    // An empty value means that no file was there, so a row cannot ask for an existing but empty
    // file.
    if (!existing.isEmpty())
        writeFile(path, existing);
    program.fakes.characterFiles.answers.enqueue({path, filter});
    program.press(Qt::Key_S, Qt::ControlModifier);

    QCOMPARE(program.fakes.characterFiles.calls, 1);
    // The dialog names the file after the character on screen.
    QCOMPARE(suggestedFileName(program.fakes.characterFiles.offered.value(0), filter),
             suggestedFileName(expectedCharacter(0.4), filter));
    QVERIFY(program.fakes.messages.shown.isEmpty());
    QCOMPARE(readFile(path), characterFileContent(expectedCharacter(0.4), written, level));
    // Exactly one file under the chosen name: no temporary file is left behind and no extension
    // has been added to a name such as npc.
    QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList{name});
    // The save must leave the program's own system file as it was.
    QCOMPARE(readFile(program.folder.filePath(u"default.stm"_s)), sampleSystemContent());
}

void TestCharacterExport::saveReportsAFailedWrite_data()
{
    // The tests may run as root, for whom no permission fails, so each target is one that no
    // user can write, or the write meets a file-size limit as it would a full disk.
    QTest::addColumn<QString>("blocker"); // made first: a file with the text "kept", or another
    QTest::addColumn<Blocker>("kind");
    QTest::addColumn<QString>("name"); // the target, under the test's folder
    QTest::addColumn<bool>("diskFull");
    QTest::addColumn<QString>("reason"); // or empty for any
    const auto file = Blocker::File;
    // The path runs through notes, which is a file, so nothing can be created below it. The
    // wording of the reason is left open.
    QTest::newRow("its folder is a file")
        << u"notes"_s << file << u"notes/npc.txt"_s << false << QString();
    QTest::newRow("a folder in its place") << u"npc.txt"_s << Blocker::Folder << u"npc.txt"_s
                                           << false << u"It is a folder, not a regular file"_s;
    // Here the target could be written; the save is refused for its extension, to keep a character
    // from replacing a system.
    QTest::newRow("a system file") << u"rules.stm"_s << file << u"rules.stm"_s << false
                                   << u"A character is not saved as a system file (.stm)"_s;
    // A plain open for writing on a FIFO waits for a reader, and there is none here, so a save
    // that did not look first would hang the test.
    QTest::newRow("a FIFO in its place") << u"npc.txt"_s << Blocker::Fifo << u"npc.txt"_s << false
                                         << u"It is a FIFO, not a regular file"_s;
    // This is the system's text for EFBIG, which a write past the file-size limit returns; a disk
    // that is really full gives another error.
    QTest::newRow("a full disk") << u"npc.txt"_s << file << u"npc.txt"_s << true
                                 << u"File too large"_s;
}

void TestCharacterExport::saveReportsAFailedWrite()
{
    QFETCH(QString, blocker);
    QFETCH(Blocker, kind);
    QFETCH(QString, name);
    QFETCH(bool, diskFull);
    QFETCH(QString, reason);

    Program program;
    program.generate(0.4);
    QTemporaryDir target;
    // The C calls below take the path as bytes in the file system's encoding. The array is kept in
    // a variable because constData() points into it.
    const QByteArray blockerName = QFile::encodeName(target.filePath(blocker));
    if (kind == Blocker::Folder)
        QVERIFY(QDir(target.path()).mkdir(blocker));
    else if (kind == Blocker::Fifo)
        QCOMPARE(::mkfifo(blockerName.constData(), 0600), 0);
    else
        writeFile(target.filePath(blocker), "kept");
    const QString path = target.filePath(name);
    program.fakes.characterFiles.answers.enqueue({path, CharacterFormat::PlainText});
    {
        // A file may grow to 4 bytes, in this process alone.
        rlimit limit{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limit), 0);
        const rlimit before = limit;
        // Both guards stand before the limit is lowered, so that a failed check, which returns
        // early, still puts things back. Otherwise later file writes of this process would be held
        // to 4 bytes as well.
        const auto restore = qScopeGuard([&] { ::setrlimit(RLIMIT_FSIZE, &before); });
        // By default SIGXFSZ ends the process. When it is ignored, the write fails with an error
        // that the window can report. signal() returns the former handler, so the variable holds
        // what has to be put back.
        const auto ignored = std::signal(SIGXFSZ, SIG_IGN);
        const auto restoreSignal = qScopeGuard([&] { std::signal(SIGXFSZ, ignored); });
        // Only the soft limit goes down. A process may raise that again up to its hard limit
        // without special rights, so the restore works for any user.
        limit.rlim_cur = 4;
        // The other rows run without the limit. The 4 bytes of "kept" fit within it, but a
        // character's text does not.
        if (diskFull)
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        program.press(Qt::Key_S, Qt::ControlModifier);
    }

    QCOMPARE(program.fakes.messages.shown.size(), 1);
    const FakeMessages::Shown& message = program.fakes.messages.shown.first();
    QCOMPARE(message.title, u"Error"_s);
    const QString start = u"The character could not be saved to \""_s + path + u"\":\r\n\r\n"_s;
    // The size test demands a reason after the fixed opening, which matters for the row that names
    // none.
    QVERIFY2(message.text.startsWith(start) && message.text.size() > start.size(),
             qPrintable(message.text));
    if (!reason.isEmpty())
        QCOMPARE(message.text.mid(start.size()), reason);
    // System brings FIFOs into the listing and Hidden brings dot files, so a leftover temporary
    // file would be seen. Only the blocker may remain.
    QCOMPARE(QDir(target.path())
                 .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{blocker});
    struct stat status;
    // lstat() looks at the entry itself and does not follow a link, so a link put in the blocker's
    // place would not pass for the FIFO.
    QCOMPARE(::lstat(blockerName.constData(), &status), 0);
    // The old content must survive the failed save, also in the full-disk row, so the file may not
    // be emptied before the new text is written.
    if (kind == Blocker::File)
        QCOMPARE(readFile(target.filePath(blocker)), QByteArray("kept"));
    QCOMPARE(S_ISFIFO(status.st_mode), kind == Blocker::Fifo);
}

// A save into a folder that cannot be written says so in the window's message. Root writes into
// any folder of its mode, so as root the folder is a read-only file system of the test's own.
void TestCharacterExport::saveNamesAFolderThatCannotBeWritten()
{
    Program program;
    program.generate(0.4);
    QTemporaryDir target;
    const QString locked = target.filePath(u"locked"_s);
    QVERIFY(QDir(target.path()).mkdir(u"locked"_s));
    const QByteArray lockedName = QFile::encodeName(locked);
    // The effective user is what counts for file permissions, so that is the one asked for.
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        // Mounting can be refused even to root, for instance inside a container, so the test is
        // skipped then. The guard is not yet set at that point, and nothing needs undoing.
        if (::mount("tmpfs", lockedName.constData(), "tmpfs", MS_RDONLY, "size=16k") != 0)
            QSKIP("as root, a read-only file system is needed and cannot be mounted here");
    } else {
        // 0555 leaves the folder open to reading and entering but not to writing, so the final
        // listing still works.
        QCOMPARE(::chmod(lockedName.constData(), 0555), 0);
    }
    // Declared after target, so it runs before target is destroyed, and the temporary folder can
    // then be deleted. MNT_DETACH takes the mount out of the tree even if something still uses it.
    const auto unlock = qScopeGuard([&] {
        if (asRoot)
            ::umount2(lockedName.constData(), MNT_DETACH);
        else
            ::chmod(lockedName.constData(), 0755);
    });
    const QString path = locked + u"/npc.txt"_s;
    program.fakes.characterFiles.answers.enqueue({path, CharacterFormat::PlainText});

    program.press(Qt::Key_S, Qt::ControlModifier);

    QCOMPARE(program.fakes.messages.shown.size(), 1);
    // The reason depends on the way the folder was locked: a read-only file system gives EROFS,
    // missing write permission gives EACCES. strerror() answers in the local encoding.
    QCOMPARE(program.fakes.messages.shown.first().text,
             u"The character could not be saved to \""_s + path + u"\":\r\n\r\nThe folder \""_s +
                 locked + u"\" cannot be written ("_s +
                 QString::fromLocal8Bit(std::strerror(asRoot ? EROFS : EACCES)) + u")"_s);
    QVERIFY(QDir(locked).isEmpty(QDir::AllEntries | QDir::System | QDir::Hidden |
                                 QDir::NoDotAndDotDot));
}

// Each type on the clipboard and each saved form keeps the control characters of the system
// file from its reader: the texts show them as U+FFFD, the JSON escapes them and reads back as
// the file wrote them. The window itself shows the names as they are.
void TestCharacterExport::copyAndSaveKeepControlsFromReaders_data()
{
    // A row fills either name or type. An empty name picks the clipboard, and type then says which
    // of its forms to read.
    QTest::addColumn<QString>("name"); // the file saved, or none for the clipboard
    QTest::addColumn<QString>("type"); // the clipboard's
    QTest::addColumn<bool>("json");
    QTest::newRow("the clipboard's text") << QString() << u"text/plain"_s << false;
    QTest::newRow("the clipboard's HTML") << QString() << u"text/html"_s << false;
    QTest::newRow("the clipboard's JSON") << QString() << jsonType << true;
    QTest::newRow("saved as plain text") << u"npc.txt"_s << QString() << false;
    QTest::newRow("saved as Markdown") << u"npc.md"_s << QString() << false;
    QTest::newRow("saved as JSON") << u"npc.json"_s << QString() << true;
}

void TestCharacterExport::copyAndSaveKeepControlsFromReaders()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(bool, json);

    Program program(readInput(fixturePath(u"controls.stm"_s)));
    program.generate(0.4);
    // Four characters here are not for display: 1b, 07, 202E and 202C. Each turns into one U+FFFD,
    // while the printable "[6n" after the first one stays.
    const QString race = u"Elf\x1b[6n\x07\u202Eflip\u202C"_s;
    // The window shows the controls as U+FFFD; what is copied and saved is the core's.
    QCOMPARE(program.find<QComboBox>("cmbRace")->currentText(),
             u"Elf\uFFFD[6n\uFFFD\uFFFDflip\uFFFD"_s);
    QByteArray written;
    if (name.isEmpty()) {
        program.press(Qt::Key_C, Qt::ControlModifier);
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        // text() and html() return decoded strings, which go back to UTF-8. The JSON is taken as
        // raw bytes, since its escapes are checked as written.
        written = type == u"text/plain"  ? copied->text().toUtf8()
                  : type == u"text/html" ? copied->html().toUtf8()
                                         : copied->data(type);
    } else {
        QTemporaryDir target;
        const QString path = target.filePath(name);
        // The filter says plain text in every row, so npc.md and npc.json also rely on the
        // extension overruling it.
        program.fakes.characterFiles.answers.enqueue({path, CharacterFormat::PlainText});
        program.press(Qt::Key_S, Qt::ControlModifier);
        // Read inside the block, because target deletes its folder at the end of it.
        written = readFile(path);
    }

    if (json) {
        const QByteArrayList escapes{R"("race":"Elf\u001b[6n\u0007\u202eflip\u202c",)"_ba,
                                     R"("class":"Mage\u007f\u2069",)"_ba,
                                     R"("racialAbilities":["Sees\u009b2J far)"_ba};
        for (const QByteArray& escaped : escapes)
            QVERIFY2(written.contains(escaped), escaped.constData());
        // Broken JSON gives an empty object, so the comparisons below fail on it too.
        const QJsonObject read = QJsonDocument::fromJson(written).object();
        QCOMPARE(read[u"race"_s].toString(), race);
        QCOMPARE(read[u"class"_s].toString(), u"Mage\x7f\u2069"_s);
        return;
    }
    const QString text = QString::fromUtf8(written);
    // The texts keep their line ends and a tab, as the strings below show, so holdsControl has to
    // let those pass.
    QVERIFY2(!holdsControl(text), readableText(text).constData());
    // What must follow an entry: the next tag in HTML, a line end in the other texts. This shows
    // that nothing comes after the replaced characters.
    const QString end = type == u"text/html" ? u"<"_s : u"\n"_s;
    // The first string joins race and class, the class ending in two replaced characters, 7f and
    // 2069. "Tab\there" is a tab followed by "here": the tab is kept, not replaced.
    for (const QString& shown :
         QStringList{u"[6n\uFFFD\uFFFDflip\uFFFD Mage\uFFFD\uFFFD"_s + end,
                     u"Sees\uFFFD2J far\uFFFDaway"_s + end, u"Tab\there\uFFFD"_s + end,
                     u"Climb\uFFFDx\uFFFD (Str)"_s})
        QVERIFY2(text.contains(shown), readableText(shown).constData());
}

void TestCharacterExport::altLeftAndAltRightStepThroughTheCharacters()
{
    Program program;
    auto* race = program.find<QComboBox>("cmbRace");
    QList<QByteArray> shown;
    // Takes the character on screen by way of the clipboard and appends its JSON, so places 0, 1
    // and 2 of shown become the history in order.
    const auto copy = [&] {
        program.press(Qt::Key_C, Qt::ControlModifier);
        shown.append(program.clipboardJson());
    };
    program.generate(0.4);
    copy();
    race->setFocus();
    // Changing the race by hand has to count as a character of its own in the history, just as a
    // Generate does.
    QTest::keyClick(race, Qt::Key_Down); // River Folk, by hand
    copy();
    program.generate(0.2); // other scores
    copy();
    // All three must differ, or the steps below could show the wrong one and still pass.
    QCOMPARE(QSet<QByteArray>(shown.begin(), shown.end()).size(), 3);

    // The keys work with the focus on a list too; each step shows one character again.
    for (int expected : {1, 0, 0}) {
        // From the third character the steps give 1, then 0, then 0 again: at the oldest one the
        // key changes nothing. Each copy lands at place 3 and takeLast removes it, so places 0 to
        // 2 keep their meaning.
        program.press(Qt::Key_Left, Qt::AltModifier);
        copy();
        QCOMPARE(shown.takeLast(), shown[expected]);
    }
    QCOMPARE(race->currentText(), u"Lowlander"_s);
    for (int expected : {1, 2, 2}) {
        // The way forward mirrors this: 1, then 2, then 2 again at the newest.
        program.press(Qt::Key_Right, Qt::AltModifier);
        copy();
        QCOMPARE(shown.takeLast(), shown[expected]);
    }
    // Having stepped through the history, the user can still reroll the character on screen.
    QVERIFY(program.find<QPushButton>("cmdReroll")->isEnabled());
}

void TestCharacterExport::droppedSystemFileLoads_data()
{
    QTest::addColumn<QStringList>("dropped"); // file names in the test's folder, or addresses
    QTest::addColumn<QString>("target");      // the widget dropped on
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("system"); // the system shown afterwards
    // Counts the messages and also the chooser calls, since a failed load is expected to bring one
    // of each.
    QTest::addColumn<int>("messages");
    QTest::addColumn<bool>("emptied"); // the window and the history, by a load

    const QString sample = u"Sample Heroic Rules"_s;
    QTest::newRow("a system file")
        << QStringList{u"other.stm"_s} << u"frmMain"_s << true << u"Other Rules"_s << 0 << true;
    QTest::newRow("an upper-case extension")
        << QStringList{u"OTHER.STM"_s} << u"frmMain"_s << true << u"Other Rules"_s << 0 << true;
    QTest::newRow("onto a text box")
        << QStringList{u"other.stm"_s} << u"txtBAB"_s << true << u"Other Rules"_s << 0 << true;
    // The cancel shows the window as before the drop.
    QTest::newRow("a broken system file, then a cancelled chooser")
        << QStringList{u"broken.stm"_s} << u"frmMain"_s << true << sample << 1 << false;
    // The file holds a valid system, so it is turned away for its name and not for its content.
    QTest::newRow("another kind of file")
        << QStringList{u"notes.txt"_s} << u"frmMain"_s << false << sample << 0 << false;
    // Either file would load alone; a drop of more than one is refused as a whole.
    QTest::newRow("two system files") << QStringList{u"other.stm"_s, u"OTHER.STM"_s} << u"frmMain"_s
                                      << false << sample << 0 << false;
    QTest::newRow("a web address") << QStringList{u"https://example.org/other.stm"_s}
                                   << u"frmMain"_s << false << sample << 0 << false;
}

void TestCharacterExport::droppedSystemFileLoads()
{
    QFETCH(QStringList, dropped);
    QFETCH(QString, target);
    QFETCH(bool, accepted);
    QFETCH(QString, system);
    QFETCH(int, messages);
    QFETCH(bool, emptied);

    Program program;
    program.generate(0.4);
    QTemporaryDir files;
    writeFile(files.filePath(u"other.stm"_s), otherSystem);
    writeFile(files.filePath(u"OTHER.STM"_s), otherSystem);
    writeFile(files.filePath(u"broken.stm"_s), brokenSystem);
    writeFile(files.filePath(u"notes.txt"_s), otherSystem);
    QList<QUrl> urls;
    // A colon marks an address, which is used as it is; other names become files in the test's
    // folder.
    for (const QString& each : dropped)
        urls.append(each.contains(u':') ? QUrl(each) : QUrl::fromLocalFile(files.filePath(each)));
    // The events keep only a pointer to this data, so it has to outlive both of them.
    QMimeData data;
    data.setUrls(urls);

    // findChild looks below the window and does not return the window itself, hence the separate
    // case.
    QWidget* widget =
        target == u"frmMain" ? program.window.get() : program.window->findChild<QWidget*>(target);
    const QPoint at = widget->rect().center();
    // The enter has to come first: Qt remembers the widget that accepted it and hands the drop to
    // that one. This is how a drop on txtBAB can reach a parent that takes files.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    QCOMPARE(drop.isAccepted(), accepted);
    // Runs whatever the drop left in the event queue, so that a load put off until after the drop
    // is done before the checks.
    QCoreApplication::processEvents();

    QCOMPARE(program.find<QLabel>("lblSystem")->text(), system);
    QCOMPARE(program.fakes.messages.shown.size(), messages);
    // No answer is queued in the fake chooser, which stands for the user cancelling it.
    QCOMPARE(program.fakes.chooser.calls.size(), messages);
    // A load empties the window and the history; a refused drop keeps both.
    QCOMPARE(program.find<QComboBox>("cmbRace")->currentIndex(), emptied ? -1 : 0);
    program.press(Qt::Key_C, Qt::ControlModifier);
    // Checks both directions: after a load there is nothing to copy and the text stays, while a
    // kept character must replace it.
    QCOMPARE(QGuiApplication::clipboard()->text() == u"untouched"_s, emptied);
}

// Makes a main() with a QApplication, which widgets need. The .moc include below is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestCharacterExport)
#include "tst_character_export.moc"
