// The toolkit's floor for the start-up benchmark: a bare Qt Widgets window with one button.
//   floor_window T0   prints the nanoseconds from T0 (CLOCK_MONOTONIC) to the window mapped and
//                     to its first frame painted

#include "FirstFrame.h"

#include <QApplication>
#include <QPushButton>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    FirstFrame frame;
    QWidget window;
    window.resize(486, 521);
    QPushButton button(QStringLiteral("&Generate"), &window);
    button.setGeometry(400, 8, 81, 25);
    window.show();
    while (!frame.painted())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    frame.print(QCoreApplication::arguments().value(1).toLongLong());
    return 0;
}
