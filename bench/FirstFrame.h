#pragma once

// The moments of a start-up that the benchmarks compare, in nanoseconds of CLOCK_MONOTONIC
// (std::chrono::steady_clock): when the platform first tells a window that it is mapped and
// can be seen (its first Expose), and when that first frame has been painted and handed to the
// platform (the Expose handled: widgets paint and flush within it).

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>
#include <chrono>
#include <cstdio>

class FirstFrame final : public QObject {
public:
    FirstFrame() { QCoreApplication::instance()->installEventFilter(this); }

    bool painted() const { return paintedAt != 0; }
    // Prints "mapped painted", each in nanoseconds after t0.
    void print(long long t0) const { std::printf("%lld %lld\n", mappedAt - t0, paintedAt - t0); }

    static long long now() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Expose || paintedAt != 0 || handling ||
            !watched->isWindowType())
            return false;
        auto* window = static_cast<QWindow*>(watched);
        if (!window->isExposed())
            return false;
        mappedAt = now();
        // The widget window paints its widgets and flushes them while it handles the event,
        // after the window's own filters have seen it.
        handling = true;
        QCoreApplication::sendEvent(window, event);
        handling = false;
        paintedAt = now();
        return true;
    }

private:
    long long mappedAt = 0;
    long long paintedAt = 0;
    bool handling = false;
};
