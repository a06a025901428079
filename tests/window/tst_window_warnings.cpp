/*
 * Runs a main window with fake services on a rules file in a temporary folder and checks the
 * button that counts the file's warnings. The expected list is not written out here: it is parsed
 * from what the check command reports on the same file, so window and command must agree on
 * wording and line numbers. The fakes record messages and lists, which the tests read back after
 * each action. The last test does without the main window and opens the real dialog, which a timer
 * callback inspects and closes while the call blocks.
 */
#include "support/FakeServices.h"
#include "support/KinsmithRun.h"
#include "support/TestFiles.h"
#include "window/DesktopServices.h"
#include "window/MainWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// After a load or a reload whose file gives warnings, the window says how many in one line, a
// button that lists them as kinsmith check words them.
class TestWindowWarnings final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lineCountsTheWarningsAndListsThemAsCheck_data();
    void lineCountsTheWarningsAndListsThemAsCheck();
    void reloadShowsTheWarningsOfTheFileAsItIsNow();
    void failedLoadShowsNoWarnings();
    void keyboardReachesTheLineAndOpensTheList_data();
    void keyboardReachesTheLineAndOpensTheList();
    void realListIsReadOnlyAndClosesWithEscape();
};

namespace {
// Class lines and a last line, in a system of one race and one skill.
QByteArray systemWith(const QStringList& classes, const QString& after = QString())
{
    QStringList lines = {u"//System"_s,
                         u"Warned Rules"_s,
                         u"//End"_s,
                         u"//RaceCount"_s,
                         u"1"_s,
                         u"//End"_s,
                         u"//Races"_s,
                         u"Folk;+0,+0,+0,+0,+0,+0,-"_s,
                         u"//End"_s,
                         u"//SkillCount"_s,
                         u"1"_s,
                         u"//End"_s,
                         u"//Skills"_s,
                         u"Climb;Str"_s,
                         u"//End"_s,
                         u"//ClassCount"_s,
                         QString::number(classes.size()),
                         u"//End"_s,
                         u"//Classes"_s};
    lines << classes << u"//End"_s;
    if (!after.isEmpty())
        lines << after;
    lines << u"//EOF"_s;
    return lines.join(u"\r\n"_s).toUtf8();
}

const QString soundClass = u"Fighter;d10;1:1;OOO;2;O"_s;
// One flag too many; a name with a control character, which a report shows as U+FFFD.
const QString tooManyFlags = u"Fig\u0007hter;d10;1:1;OOO;2;OO"_s;
// Two digits of skill points.
const QString twoDigitPoints = u"Corsair;d8;3:4;OOO;12;O"_s;

// These three are built at program start from the strings above. Objects in one source file are
// initialized in the order of their definition, so they must stay below those strings.
const QByteArray twoWarnings = systemWith({tooManyFlags, twoDigitPoints});
const QByteArray oneWarning = systemWith({twoDigitPoints});
const QByteArray noWarning = systemWith({soundClass});

// The warnings of kinsmith check's report on the file, each as "line N: " and its message.
QStringList checkWarnings(const QString& path)
{
    const KinsmithRun run = runKinsmith({u"check"_s, path});
    QStringList warnings;
    const QString prefix = path + u':';
    for (const QString& line : QString::fromUtf8(run.out).split(u'\n')) {
        // In "<path>:20: warning: text" this finds the blank after "20:". A line of the report
        // that lacks this mark, or does not start with the path and a colon, is skipped.
        const qsizetype label = line.indexOf(u" warning: "_s);
        if (!line.startsWith(prefix) || label < 0)
            continue;
        // Between the prefix and the mark stands "20:", and dropping its last character leaves the
        // number.
        const QString number = line.mid(prefix.size(), label - prefix.size()).chopped(1);
        // The mark " warning: " is 10 characters long, so the message starts 10 after it; the two
        // must change together.
        const QString message = line.mid(label + 10);
        warnings.append(number.isEmpty() ? message : u"line "_s + number + u": "_s + message);
    }
    return warnings;
}

// A started window with the folder and fakes it works on. The window is declared last and so is
// destroyed first, while the folder and the services it was made with still exist.
struct Program {
    explicit Program(const QByteArray& system)
    {
        // The file has to be there before start(), because the tests look at the result of the
        // first load as soon as the constructor returns.
        writeFile(file(), system);
        window = std::make_unique<MainWindow>(fakes.forProgramIn(folder.path()));
        window->start();
    }
    QString file() const { return folder.filePath(u"default.stm"_s); }
    QPushButton* line() const
    {
        // The button must stay a direct child of the window under this object name: findChild()
        // gives null otherwise, and the callers use the result unchecked.
        return window->findChild<QPushButton*>(u"cmdWarnings"_s, Qt::FindDirectChildrenOnly);
    }
    QString shownLine() const
    {
        // isVisibleTo() asks whether the button would show if the window did, so the answer does
        // not depend on the window being on the screen. A hidden button counts as an empty line,
        // whatever text it still holds.
        return line()->isVisibleTo(window.get()) ? line()->text() : QString();
    }
    QList<QStringList> listsShown() const
    {
        QList<QStringList> lists;
        for (const FakeMessages::ShownList& list : fakes.messages.warningLists)
            lists.append(list.lines);
        return lists;
    }

    QTemporaryDir folder;
    FakeServices fakes;
    std::unique_ptr<MainWindow> window;
};
} // namespace

void TestWindowWarnings::lineCountsTheWarningsAndListsThemAsCheck_data()
{
    QTest::addColumn<QByteArray>("system");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("count");
    QTest::newRow("two") << twoWarnings << u"2 warnings in this file"_s << 2;
    QTest::newRow("one") << oneWarning << u"1 warning in this file"_s << 1;
    QTest::newRow("none") << noWarning << QString() << 0;
}

void TestWindowWarnings::lineCountsTheWarningsAndListsThemAsCheck()
{
    QFETCH(QByteArray, system);
    QFETCH(QString, line);
    QFETCH(int, count);
    Program program(system);
    // Warnings alone must not raise a message; they are told by the line only.
    QVERIFY(program.fakes.messages.shown.isEmpty());
    QCOMPARE(program.shownLine(), line);
    const QStringList check = checkWarnings(program.file());
    QCOMPARE(check.size(), count);
    // Without warnings the button is hidden and the list is empty, so first() below would have no
    // element to return.
    if (count == 0)
        return;
    QVERIFY(check.first().startsWith(u"line 20: "_s));
    // The class with the control character comes first in the file with two warnings and is absent
    // from the file with one, so U+FFFD is expected in the first warning exactly when the count is
    // 2.
    QCOMPARE(check.first().contains(u'\uFFFD'), count == 2);

    // A screen reader hears a button named by the line.
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(program.line());
    QVERIFY(button);
    QCOMPARE(button->role(), QAccessible::Button);
    QCOMPARE(button->text(QAccessible::Name), line);
    QVERIFY(!button->state().disabled);
    QVERIFY(button->state().focusable);

    QTest::mouseClick(program.line(), Qt::LeftButton);
    QCOMPARE(program.listsShown(), QList<QStringList>{check});
    QCOMPARE(program.fakes.messages.warningLists.first().title, u"Warnings"_s);
    QVERIFY(program.fakes.messages.warningLists.first().ownerVisible);
}

void TestWindowWarnings::reloadShowsTheWarningsOfTheFileAsItIsNow()
{
    Program program(noWarning);
    QCOMPARE(program.shownLine(), QString());
    // Starting from none, the line has to appear, change to the singular, vanish and come back, so
    // a count left over from the load before would show up in one of the steps.
    for (const auto& [system, line] :
         {std::pair(twoWarnings, u"2 warnings in this file"_s),
          std::pair(oneWarning, u"1 warning in this file"_s), std::pair(noWarning, QString()),
          std::pair(twoWarnings, u"2 warnings in this file"_s)}) {
        writeFile(program.file(), system);
        program.window->reloadSystem();
        QCOMPARE(program.shownLine(), line);
    }
    // The list is the file's as it is now.
    writeFile(program.file(), oneWarning);
    program.window->reloadSystem();
    QTest::mouseClick(program.line(), Qt::LeftButton);
    // The expected list is computed after the file was rewritten, so it holds the one warning left
    // and not the two of the last loop step.
    QCOMPARE(program.listsShown(), QList<QStringList>{checkWarnings(program.file())});
    QCOMPARE(program.listsShown().first().size(), 1);
    // A reload that fails keeps the system shown, and its warnings.
    writeFile(program.file(), systemWith({tooManyFlags, u"Broken"_s}));
    program.window->reloadSystem();
    // The fake collects messages from the start of the window, so a count of one also shows that
    // the five reloads before this one raised none.
    QCOMPARE(program.fakes.messages.shown.size(), 1);
    QCOMPARE(program.shownLine(), u"1 warning in this file"_s);
}

// A failed load's warnings stop at its failure, which its message gives: the window shows none.
// A cancel after it shows again the system before, with its warnings.
void TestWindowWarnings::failedLoadShowsNoWarnings()
{
    Program program(twoWarnings);
    QCOMPARE(program.shownLine(), u"2 warnings in this file"_s);
    const QString broken = program.folder.filePath(u"broken.stm"_s);
    writeFile(broken, systemWith({tooManyFlags, u"Broken"_s}));
    // Starts as true so that the test fails if the callback never runs. The line has to be sampled
    // while the message is up, because by the time loadSystem() returns the earlier system is
    // shown again with its 2 warnings.
    bool lineWhileFailed = true;
    program.fakes.messages.whileShown = [&] { lineWhileFailed = !program.shownLine().isEmpty(); };
    program.window->loadSystem(broken);
    QCOMPARE(program.fakes.messages.shown.size(), 1);
    QVERIFY(!lineWhileFailed);
    QCOMPARE(program.shownLine(), u"2 warnings in this file"_s);

    // At the start, whose failed load stays shown after a cancel.
    Program failed(systemWith({tooManyFlags, u"Broken"_s}));
    // This message was raised inside the constructor, by start(). No earlier system exists to go
    // back to, so the line stays empty.
    QCOMPARE(failed.fakes.messages.shown.size(), 1);
    QCOMPARE(failed.shownLine(), QString());
}

void TestWindowWarnings::keyboardReachesTheLineAndOpensTheList_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
}

void TestWindowWarnings::keyboardReachesTheLineAndOpensTheList()
{
    QFETCH(int, key);
    Program program(twoWarnings);
    // Keyboard focus belongs to the active window; before that, focusWidget() could be null and
    // the lines below use it unchecked.
    QVERIFY(QTest::qWaitForWindowActive(program.window.get()));
    QCOMPARE(QApplication::focusWidget()->objectName(), u"cmdGenerate"_s);
    QWidget* before = nullptr;
    // The limit of 30 ends the loop if Tab never reaches the button, and the comparison after it
    // then fails. At the end, before holds the widget that had the focus just ahead of the button.
    for (int tab = 0; tab < 30 && QApplication::focusWidget() != program.line(); ++tab) {
        before = QApplication::focusWidget();
        QTest::keyClick(before, Qt::Key_Tab);
    }
    QCOMPARE(QApplication::focusWidget(), program.line());
    // Flat, it shows its frame while it has the focus, which the style draws no other way.
    QVERIFY(!program.line()->isFlat());
    // After the design's controls, before the band.
    QCOMPARE(before->objectName(), u"cmbClass"_s);
    QTest::keyClick(program.line(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), u"spnLevel"_s);
    QVERIFY(program.line()->isFlat());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), program.line());

    QVERIFY(program.listsShown().isEmpty());
    QTest::keyClick(program.line(), Qt::Key(key));
    QCOMPARE(program.listsShown().size(), 1);
    QCOMPARE(program.listsShown().first().size(), 2);
}

// The real list: a modal dialog over the window, each line in a read-only box whose text can be
// selected, with a Close button; Escape closes it.
void TestWindowWarnings::realListIsReadOnlyAndClosesWithEscape()
{
    QWidget owner;
    owner.show();
    const QStringList lines = {u"line 3: one <b>thing</b>"_s, u"the whole file"_s};
    QString title, text;
    bool readOnly = false, selectable = false, modal = false, hasClose = false;
    QWidget* parent = nullptr;
    bool focusOnBox = false;
    bool closedByEscape = false;
    // A std::function, not a plain auto lambda, because the callback has to name itself to be
    // posted again. It captures locals by reference, which works since showWarningList() does not
    // return until the dialog is closed.
    std::function<void()> answer = [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // The timer may fire before the dialog is up; it then tries again on the next turn of the
        // event loop.
        if (!dialog) {
            QTimer::singleShot(0, qApp, answer);
            return;
        }
        title = dialog->windowTitle();
        modal = dialog->isModal();
        parent = dialog->parentWidget();
        if (auto* box = dialog->findChild<QPlainTextEdit*>()) {
            text = box->toPlainText();
            readOnly = box->isReadOnly();
            selectable = box->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard);
        }
        if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
            hasClose = buttons->button(QDialogButtonBox::Close) != nullptr;
        QWidget* focus = dialog->focusWidget();
        focusOnBox = qobject_cast<QPlainTextEdit*>(focus) != nullptr;
        // The key goes to the widget with the focus, as a user's would, so the text box must let
        // Escape through to the dialog. All properties are read before this, while the dialog is
        // still open.
        QTest::keyClick(focus ? focus : dialog, Qt::Key_Escape);
        closedByEscape = !dialog->isVisible();
        // If Escape did not work, the dialog is closed this way so that the test fails on
        // closedByEscape instead of blocking forever.
        if (!closedByEscape)
            dialog->reject();
    };
    // Posted before the call below, which runs its own event loop and would otherwise wait with
    // nobody to close the dialog.
    QTimer::singleShot(0, qApp, answer);
    ErrorMessageBox().showWarningList(&owner, lines, u"Warnings"_s);
    QCOMPARE(title, u"Warnings"_s);
    // One line contains <b> tags: were they taken as markup, toPlainText() would return the text
    // without them.
    QCOMPARE(text, lines.join(u'\n'));
    QVERIFY(readOnly);
    QVERIFY(selectable);
    QVERIFY(modal);
    QVERIFY(hasClose);
    QCOMPARE(parent, &owner);
    QVERIFY(focusOnBox);
    QVERIFY(closedByEscape);
}

QTEST_MAIN(TestWindowWarnings)
#include "tst_window_warnings.moc"
