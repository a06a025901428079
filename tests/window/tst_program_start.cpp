#include "support/FakeServices.h"
#include "support/TestFiles.h"
#include "window/MainWindow.h"
#include "window/StartOptions.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <csignal>
#include <memory>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {
// What the window holds once the platform's first Expose of it has been handled, which paints
// its first frame, and whether a message came up while that Expose was being handled.
class FirstExpose final : public QObject {
public:
    // The filter sits on the application, since the window may have no QWindow yet when this is
    // made. It then sees the events of all objects in the main thread, so eventFilter has to pick
    // out the right one.
    explicit FirstExpose(const QWidget& window) : m_window(window)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    // True only while the window is handling its first Expose; a callback that runs then can read
    // it to learn that it was called from inside that frame.
    bool handling = false;
    bool handled = false;
    // Stays false when the button is missing as well as when it is hidden.
    bool generateShown = false;
    QString system;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An Expose is also sent when a window stops being exposed, hence isExposed(). The event
        // sent below passes through this filter again: handling lets that one through, and without
        // it the filter would call itself without end.
        if (event->type() != QEvent::Expose || handling || handled ||
            watched != m_window.windowHandle() || !m_window.windowHandle()->isExposed())
            return false;
        handling = true;
        // Sent from here so that the window has finished with the event when the call returns, and
        // its widgets can be read before anything else runs.
        QCoreApplication::sendEvent(watched, event);
        handling = false;
        handled = true;
        const auto* generate = m_window.findChild<QPushButton*>(u"cmdGenerate"_s);
        generateShown = generate && generate->isVisible();
        if (const auto* caption = m_window.findChild<QLabel*>(u"lblSystem"_s))
            system = caption->text();
        // The window has had this event already; true keeps Qt from delivering it a second time.
        return true;
    }

private:
    // Not owned: the window has to outlive this object, so it is declared first.
    const QWidget& m_window;
};

// Each widget by its name, with its place and whether it is shown, in the order made.
QStringList widgetsOf(const QWidget& window)
{
    QStringList widgets;
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        // A child that is a window of its own, such as a menu, is placed on the screen and not
        // inside this window.
        if (widget->isWindow())
            continue;
        const QRect place = widget->geometry();
        // A shown widget cmdChange at 10,20 of its parent, 80 wide and 24 high, gives "cmdChange
        // 10,20 80x24 1". isVisibleTo asks whether it would show along with the window, so the
        // last digit does not depend on the window being on the screen.
        widgets.append(u"%1 %2,%3 %4x%5 %6"_s.arg(widget->objectName())
                           .arg(place.x())
                           .arg(place.y())
                           .arg(place.width())
                           .arg(place.height())
                           .arg(widget->isVisibleTo(&window)));
    }
    return widgets;
}

// The window as a screen reader reads it: each node's role, name and description, depth first.
void addAccessibleNodes(QAccessibleInterface* node, int depth, QStringList& nodes)
{
    // One space for each level, so that the same nodes nested in another way make a different
    // list. Name and description go in through one call of arg, which keeps a % in the name from
    // being taken for a place to fill.
    nodes.append(u"%1%2 %3 / %4"_s.arg(QString(depth, u' '))
                     .arg(int(node->role()))
                     .arg(node->text(QAccessible::Name), node->text(QAccessible::Description)));
    for (int i = 0; i < node->childCount(); ++i)
        addAccessibleNodes(node->child(i), depth + 1, nodes);
}

QStringList accessibleTreeOf(QWidget& window)
{
    QStringList nodes;
    // The window is itself the first node, at depth 0, so its own name and description are
    // compared too.
    addAccessibleNodes(QAccessible::queryAccessibleInterface(&window), 0, nodes);
    return nodes;
}
} // namespace

// The command line of simple-kinsmith, and the start with the system file it names.
class TestProgramStart final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsTheCommandLine_data();
    void readsTheCommandLine();
    void startsWithTheFileGiven_data();
    void startsWithTheFileGiven();
    void windowMadeAtItsFirstFrameIsTheSameWindow_data();
    void windowMadeAtItsFirstFrameIsTheSameWindow();
    void answersWithoutAWindow_data();
    void answersWithoutAWindow();
    void fileSizeLimitEndsNothing();
};

// A file is kept for Action::Run alone: "rules.stm -h" gives Help and no file. A problem is given
// for UsageError alone.
void TestProgramStart::readsTheCommandLine_data()
{
    using Action = StartOptions::Action;
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("systemFile");
    QTest::addColumn<QString>("problem");

    // The arguments are those after the program's name, so an empty list is a start with nothing
    // typed.
    QTest::newRow("nothing") << QStringList{} << Action::Run << QString() << QString();
    QTest::newRow("a file") << QStringList{u"rules.stm"_s} << Action::Run << u"rules.stm"_s
                            << QString();
    QTest::newRow("a file that looks like an option, after --")
        << QStringList{u"--"_s, u"-odd.stm"_s} << Action::Run << u"-odd.stm"_s << QString();
    QTest::newRow("--help") << QStringList{u"--help"_s} << Action::Help << QString() << QString();
    QTest::newRow("-h after a file")
        << QStringList{u"rules.stm"_s, u"-h"_s} << Action::Help << QString() << QString();
    QTest::newRow("--version") << QStringList{u"--version"_s} << Action::Version << QString()
                               << QString();
    QTest::newRow("an unknown option")
        << QStringList{u"rules.stm"_s, u"--verbose"_s} << Action::UsageError << QString()
        << u"unknown option --verbose"_s;
    // The message names the option; xcb, which alone would be read as a file, is not mentioned.
    QTest::newRow("one of Qt's own") << QStringList{u"-platform"_s, u"xcb"_s} << Action::UsageError
                                     << QString() << u"unknown option -platform"_s;
    QTest::newRow("two files") << QStringList{u"a.stm"_s, u"b.stm"_s} << Action::UsageError
                               << QString() << u"give at most one system file"_s;
}

void TestProgramStart::readsTheCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(StartOptions::Action, action);
    QFETCH(QString, systemFile);
    QFETCH(QString, problem);

    const StartOptions options = readStartOptions(arguments);
    QCOMPARE(options.action, action);
    QCOMPARE(options.systemFile, systemFile);
    QCOMPARE(options.problem, problem);
}

void TestProgramStart::startsWithTheFileGiven_data()
{
    QTest::addColumn<QString>("given"); // a file in the program's folder, "" for none
    QTest::addColumn<QString>("system");
    QTest::addColumn<int>("messages");

    QTest::newRow("none: default.stm") << QString() << u"Sample Heroic Rules"_s << 0;
    QTest::newRow("a good file") << u"other.stm"_s << u"Other Rules"_s << 0;
    // The count holds for the chooser too: each message about the file is followed by one call of
    // it.
    QTest::newRow("a missing file, then a cancelled chooser") << u"missing.stm"_s << QString() << 1;
}

void TestProgramStart::startsWithTheFileGiven()
{
    QFETCH(QString, given);
    QFETCH(QString, system);
    QFETCH(int, messages);

    QTemporaryDir folder;
    QFile::copy(sampleSystemPath(), folder.filePath(u"default.stm"_s));
    writeFile(folder.filePath(u"other.stm"_s), "//System\r\nOther Rules\r\n//End\r\n//EOF\r\n");
    FakeServices fakes;
    MainWindow window(fakes.forProgramIn(folder.path()));
    const QString path = given.isEmpty() ? QString() : folder.filePath(given);
    window.start(path);

    QCOMPARE(window.findChild<QLabel*>(u"lblSystem"_s)->text(), system);
    QCOMPARE(fakes.messages.shown.size(), messages);
    QCOMPARE(fakes.chooser.calls.size(), messages);
    if (messages > 0)
        QVERIFY2(fakes.messages.shown.first().text.contains(u'"' + path + u'"'),
                 qPrintable(fakes.messages.shown.first().text));
}

// The exit code is 0 for an answer, 1 without a display and 2 for a wrong command line. Answers go
// to standard output and errors to standard error, and the other stream stays empty.
void TestProgramStart::answersWithoutAWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("errors");

    QTest::newRow("no display") << QStringList{} << 1 << QString()
                                << u"simple-kinsmith: no display found; set DISPLAY or "
                                   "WAYLAND_DISPLAY, or run it on a desktop\n"_s;
    // No rules.stm is made for this row: the missing display is reported before the file matters.
    QTest::newRow("no display, with a file") << QStringList{u"rules.stm"_s} << 1 << QString()
                                             << u"simple-kinsmith: no display found; set DISPLAY "
                                                "or WAYLAND_DISPLAY, or run it on a desktop\n"_s;
    QTest::newRow("--version") << QStringList{u"--version"_s} << 0
                               << u"simple-kinsmith (Simple Kinsmith) 2.0.0\n"_s << QString();
    // The expected text comes from helpText(), while the version line above is written out and has
    // to change with the version.
    QTest::newRow("--help") << QStringList{u"--help"_s} << 0 << helpText() << QString();
    QTest::newRow("an unknown option") << QStringList{u"--verbose"_s} << 2 << QString()
                                       << u"simple-kinsmith: unknown option --verbose\n"
                                          "Usage: simple-kinsmith [FILE]\n"
                                          "Try 'simple-kinsmith --help' for more information.\n"_s;
}

// The program itself, with no display in its environment: none of these opens a window.
void TestProgramStart::answersWithoutAWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, errors);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too: a test run often sets it to offscreen, and a child that inherited
    // it would start without any display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(KINSMITH_BINARY_DIR "/simple-kinsmith"), arguments);
    // False when the program did not start as well as when it is still running after ten seconds,
    // as it would be with a window open.
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    // QCOMPARE leaves the test at the first difference, so a wrong start reports its error text
    // before its exit code.
    QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()), errors);
    QCOMPARE(QString::fromLocal8Bit(program.readAllStandardOutput()), output);
    QCOMPARE(program.exitCode(), exitCode);
}

// The program ignores the signal of a file-size limit from its start, so that a write over the
// limit fails as on a full disk (the window's save then says so and keeps the old file, as
// tst_character_export shows) instead of ending it with the characters it holds.
void TestProgramStart::fileSizeLimitEndsNothing()
{
    QTemporaryDir folder;
    const QString outputFile = folder.filePath(u"version.txt"_s);
    QProcess program;
    program.setStandardOutputFile(outputFile);
    program.setChildProcessModifier([] {
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{10, 10};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    program.start(QStringLiteral(KINSMITH_BINARY_DIR "/simple-kinsmith"), {u"--version"_s});
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(QFileInfo(outputFile).size(), 10);
}

void TestProgramStart::windowMadeAtItsFirstFrameIsTheSameWindow_data()
{
    QTest::addColumn<QString>("fixture"); // copied as default.stm, "" for none
    QTest::addColumn<QString>("system");
    // The design's 521 pixels, the level's rows below them (86) and the band's other rows.
    QTest::addColumn<QSize>("size");

    QTest::newRow("no name or traits")
        << u"sample.stm"_s << u"Sample Heroic Rules"_s << QSize(486, 607);
    QTest::newRow("names and two traits")
        << u"names-traits.stm"_s << u"Named Heroic Rules"_s << QSize(486, 670);
    QTest::newRow("the shipped default.stm: names and three traits")
        << u"../../systems/default.stm"_s << u"Classic d20 Fantasy (3.5)"_s << QSize(486, 685);
    QTest::newRow("no file, then a cancelled chooser") << QString() << QString() << QSize(486, 607);
}

// The program's window is put on the screen first and makes its widgets at its first frame:
// that frame and the window after it are those of the window made at once.
void TestProgramStart::windowMadeAtItsFirstFrameIsTheSameWindow()
{
    QFETCH(QString, fixture);
    QFETCH(QString, system);
    QFETCH(QSize, size);

    QTemporaryDir folder;
    if (!fixture.isEmpty())
        QFile::copy(fixturePath(fixture), folder.filePath(u"default.stm"_s));
    // The window made at once, as the tests make it: its looks at the start and after Enter,
    // each while it is the active window.
    FakeServices nowFakes, laterFakes;
    auto now = std::make_unique<MainWindow>(nowFakes.forProgramIn(folder.path()));
    now->start();
    QVERIFY(QTest::qWaitForWindowActive(now.get()));
    QCOMPARE(now->size(), size);
    const QStringList widgets = widgetsOf(*now);
    const QStringList accessibleTree = accessibleTreeOf(*now);
    const QImage atStart = now->grab().toImage();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    const QImage afterEnter = now->grab().toImage();
    now.reset();

    MainWindow later(laterFakes.forProgramIn(folder.path()), MainWindow::Widgets::MadeAtFirstFrame);
    FirstExpose first(later);
    bool messageInFirstFrame = false;
    laterFakes.messages.whileShown = [&] { messageInFirstFrame |= first.handling; };
    int made = 0;
    qsizetype widgetsBefore = -1;
    connect(&later, &MainWindow::aboutToMakeWidgets, [&] {
        ++made;
        widgetsBefore = later.findChildren<QWidget*>().size();
    });
    later.start();
    // Only a file that failed has the widgets made at the start, for its message.
    QCOMPARE(later.findChild<QPushButton*>(u"cmdGenerate"_s) != nullptr, system.isEmpty());
    QVERIFY(QTest::qWaitForWindowActive(&later));
    QCOMPARE(made, 1);
    QCOMPARE(widgetsBefore, 0);
    QVERIFY(first.handled);
    QVERIFY(first.generateShown);
    QCOMPARE(first.system, system);
    QVERIFY(!messageInFirstFrame);
    QCOMPARE(later.size(), size);
    QCOMPARE(widgetsOf(later), widgets);
    QCOMPARE(accessibleTreeOf(later), accessibleTree);
    QCOMPARE(later.grab().toImage(), atStart);
    QCOMPARE(laterFakes.messages.shown.size(), nowFakes.messages.shown.size());
    QCOMPARE(laterFakes.chooser.prepared, nowFakes.chooser.prepared);
    // Generate has the focus, and Enter makes a character where the system loaded.
    if (!system.isEmpty())
        QCOMPARE(QApplication::focusWidget(), later.findChild<QPushButton*>(u"cmdGenerate"_s));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(later.hasCharacter(), !system.isEmpty());
    QCOMPARE(later.grab().toImage(), afterEnter);
}

// Supplies main() with the application object that the windows and FirstExpose need. The moc file
// follows because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestProgramStart)
#include "tst_program_start.moc"
