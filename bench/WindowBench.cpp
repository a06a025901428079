// Times the real main window for the benchmarks (offscreen or on a display):
//   window_bench startup T0    prints the nanoseconds from T0 (CLOCK_MONOTONIC) to the window
//                              mapped and to its first frame painted, with default.stm loaded
//   window_bench load FILE     prints the milliseconds of Change loading FILE into the window
//   window_bench generate FILE prints the mean milliseconds of a Generate after loading FILE
//   window_bench hostile FILE  prints the milliseconds of the slowest Generate, Reroll Scores,
//                              race selection and class selection after loading FILE, with the
//                              slowest of each kind on standard error

#include "FirstFrame.h"
#include "generation/RandomSource.h"
#include "window/DesktopServices.h"
#include "window/FontWarmUp.h"
#include "window/MainWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

namespace {
// Answers the chooser with one path, then as if cancelled.
class OneFileChooser final : public SystemFileChooser {
public:
    void prepare() override {}
    QString chooseSystemFile(QWidget*) override { return std::exchange(path, QString()); }
    QString path;
};

class SilentMessages final : public MessageService {
public:
    void showMessageBox(QWidget*, const QString& text, const QString&) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    void showWarningList(QWidget*, const QStringList&, const QString&) override {}
};

// The milliseconds of one command, up to the window painted again.
double timed(const std::function<void()>& command)
{
    QElapsedTimer timer;
    timer.start();
    command();
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The slowest of every command that the window offers after a load, by kind.
void hostile(QWidget& window)
{
    auto* generate = window.findChild<QPushButton*>(QStringLiteral("cmdGenerate"));
    auto* reroll = window.findChild<QPushButton*>(QStringLiteral("cmdReroll"));
    const auto select = [](QComboBox* list, int index) {
        list->setCurrentIndex(index);
        Q_EMIT list->activated(index);
    };
    double slowest[4] = {};
    for (int round = 0; round < 5; ++round) {
        slowest[0] = std::max(slowest[0], timed([&] { generate->click(); }));
        slowest[1] = std::max(slowest[1], timed([&] { reroll->click(); }));
        for (const char* name : {"cmbRace", "cmbClass"}) {
            auto* list = window.findChild<QComboBox*>(QLatin1String(name));
            double& slowestOfList = slowest[name[3] == 'R' ? 2 : 3];
            for (int i = 0; i < std::min(list->count(), 12); ++i)
                slowestOfList = std::max(slowestOfList, timed([&] { select(list, i); }));
        }
    }
    std::fprintf(stderr, "generate %.2f ms, reroll %.2f ms, race %.2f ms, class %.2f ms\n",
                 slowest[0], slowest[1], slowest[2], slowest[3]);
    std::printf("%.3f\n", *std::max_element(std::begin(slowest), std::end(slowest)));
}
} // namespace

int main(int argc, char* argv[])
{
    // As the program itself starts.
    FontWarmUp fonts;
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3)
        return 2;
    const QString mode = arguments[1];
    const bool startup = mode == u"startup";
    if (!startup)
        fonts.finish();
    FirstFrame frame;
    if (startup) {
        QApplication::setApplicationName(QStringLiteral("Simple Kinsmith"));
        QGuiApplication::setDesktopFileName(QStringLiteral("simple-kinsmith"));
    }

    ErrorMessageBox realMessages;
    SilentMessages silentMessages;
    SystemFileDialog realChooser;
    OneFileChooser oneFile;
    CharacterSaveDialog characterFiles;
    DesktopLinkOpener links;
    SystemRandom random;
    const WindowServices services{startup ? static_cast<MessageService&>(realMessages)
                                          : silentMessages,
                                  startup ? static_cast<SystemFileChooser&>(realChooser) : oneFile,
                                  characterFiles,
                                  links,
                                  random,
                                  QCoreApplication::applicationDirPath()};
    // As the program starts its window; the other modes measure a window that is all there.
    MainWindow window(services, startup ? MainWindow::Widgets::MadeAtFirstFrame
                                        : MainWindow::Widgets::MadeNow);
    QObject::connect(&window, &MainWindow::aboutToMakeWidgets, [&fonts] { fonts.finish(); });
    window.start();
    while (!frame.painted())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (startup) {
        frame.print(arguments[2].toLongLong());
        return 0;
    }

    oneFile.path = arguments[2];
    const double loadTime =
        timed([&] { window.findChild<QPushButton*>(QStringLiteral("cmdChange"))->click(); });
    if (mode == u"load") {
        std::printf("%.3f\n", loadTime);
        return 0;
    }
    if (mode == u"hostile") {
        hostile(window);
        return 0;
    }
    auto* generate = window.findChild<QPushButton*>(QStringLiteral("cmdGenerate"));
    generate->click(); // the first Generate builds the attack tables and lays out the lists
    QCoreApplication::processEvents();
    constexpr int generates = 20;
    double total = 0;
    for (int i = 0; i < generates; ++i)
        total += timed([&] { generate->click(); });
    std::printf("%.3f\n", total / generates);
    return 0;
}
