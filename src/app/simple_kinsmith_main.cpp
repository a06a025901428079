#include "data/SystemFileReader.h"
#include "generation/RandomSource.h"
#include "window/DesktopServices.h"
#include "window/FontWarmUp.h"
#include "window/MainWindow.h"
#include "window/StartOptions.h"

#include <QApplication>
#include <csignal>
#include <cstdio>

namespace {
void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}
} // namespace

int main(int argc, char* argv[])
{
    // A file-size limit makes a save fail as a full disk does, with its message and the old
    // file kept, instead of ending the program with the characters it holds.
    std::signal(SIGXFSZ, SIG_IGN);
    // Decoded without loss, so that a file name that is not valid in the locale's encoding
    // still opens.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(decodeFileName(argv[i]));
    const StartOptions options = readStartOptions(arguments);
    switch (options.action) {
    case StartOptions::Action::Help:
        print(stdout, helpText());
        return 0;
    case StartOptions::Action::Version:
        print(stdout, versionText());
        return 0;
    case StartOptions::Action::UsageError:
        print(stderr, usageError(options.problem));
        return 2;
    case StartOptions::Action::Run:
        break;
    }
    // Without a display Qt would abort with a message of its own.
    if (!displayAvailable()) {
        print(stderr, noDisplayMessage());
        return 1;
    }

    // The arguments are read above; none is left for Qt to take as one of its own.
    int applicationArgc = 1;
    FontWarmUp fonts;
    QApplication application(applicationArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Simple Kinsmith"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.simplekinsmith.SimpleKinsmith"));

    ErrorMessageBox messages;
    SystemFileDialog chooser;
    CharacterSaveDialog characterFiles;
    DesktopLinkOpener links;
    SystemRandom random;
    MainWindow window(WindowServices{messages, chooser, characterFiles, links, random,
                                     QCoreApplication::applicationDirPath()},
                      MainWindow::Widgets::MadeAtFirstFrame);
    // Fontconfig's read goes on while the window is put on the screen, until its widgets need
    // the fonts.
    QObject::connect(&window, &MainWindow::aboutToMakeWidgets, [&fonts] { fonts.finish(); });
    window.start(options.systemFile);
    return application.exec();
}
