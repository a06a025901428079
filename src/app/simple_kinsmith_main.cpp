#include "DesktopServices.h"
#include "MainWindow.h"
#include "RandomSource.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Simple Kinsmith"));
    QGuiApplication::setDesktopFileName(QStringLiteral("simple-kinsmith"));

    ErrorMessageBox messages;
    SystemFileDialog chooser;
    DesktopLinkOpener links;
    SystemRandom random;
    MainWindow window(
        WindowServices{messages, chooser, links, random, QCoreApplication::applicationDirPath()});
    window.start();
    return application.exec();
}
