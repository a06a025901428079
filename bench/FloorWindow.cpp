// The toolkit's floor for the start-up benchmark: a bare Qt Widgets window with one button.
//   floor_window T0   prints the nanoseconds from T0 (CLOCK_MONOTONIC) to the window shown

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(486, 521);
    QPushButton button(QStringLiteral("&Generate"), &window);
    button.setGeometry(400, 8, 81, 25);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    std::printf("%lld\n",
                static_cast<long long>(now - QCoreApplication::arguments().value(1).toLongLong()));
    return 0;
}
