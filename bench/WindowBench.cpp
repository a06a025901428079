// Times the real main window for the benchmarks (offscreen or on a display):
//   window_bench startup T0    prints the nanoseconds from T0 (CLOCK_MONOTONIC) to the window
//                              shown with default.stm loaded
//   window_bench load FILE     prints the milliseconds of Change loading FILE into the window
//   window_bench generate FILE prints the mean milliseconds of a Generate after loading FILE

#include "DesktopServices.h"
#include "MainWindow.h"
#include "RandomSource.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <cstdio>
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
};

double settle(QElapsedTimer& timer)
{
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}
} // namespace

// Where start-up time goes, on standard error: milliseconds since T0 at each step.
void phase(const char* name, long long t0)
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    std::fprintf(stderr, "%-12s %7.2f ms\n", name, double(now - t0) / 1e6);
}

int main(int argc, char* argv[])
{
    const long long t0 = argc == 3 ? QByteArray(argv[2]).toLongLong() : 0;
    const bool startup = argc == 3 && QByteArray(argv[1]) == "startup";
    if (startup)
        phase("main", t0);
    QApplication application(argc, argv);
    if (startup)
        phase("application", t0);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3)
        return 2;
    const QString mode = arguments[1];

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
    MainWindow window(services);
    if (startup)
        phase("constructed", t0);
    window.start();
    if (startup)
        phase("started", t0);
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;

    if (startup) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        phase("shown", t0);
        std::printf("%lld\n", static_cast<long long>(now - t0));
        return 0;
    }
    oneFile.path = arguments[2];
    QElapsedTimer timer;
    timer.start();
    window.findChild<QPushButton*>(QStringLiteral("cmdChange"))->click();
    const double loadTime = settle(timer);
    if (mode == u"load") {
        std::printf("%.3f\n", loadTime);
        return 0;
    }
    auto* generate = window.findChild<QPushButton*>(QStringLiteral("cmdGenerate"));
    generate->click(); // the first Generate builds the attack tables and lays out the lists
    QCoreApplication::processEvents();
    constexpr int generates = 20;
    timer.restart();
    for (int i = 0; i < generates; ++i) {
        generate->click();
        QCoreApplication::processEvents();
    }
    std::printf("%.3f\n", double(timer.nsecsElapsed()) / 1e6 / generates);
    return 0;
}
