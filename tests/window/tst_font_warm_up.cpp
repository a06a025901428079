#include "window/FontWarmUp.h"

#include <QFontDatabase>
#include <QTest>
#include <atomic>
#include <chrono>
#include <sched.h>
#include <thread>

namespace {
std::atomic<int> readPolicy{-1};
std::atomic<int> readProcessors{-1};
std::atomic<bool> readBegun{false};
std::atomic<bool> readReleased{false};
std::atomic<bool> readEnded{false};

int processorsAllowed()
{
    cpu_set_t allowed;
    return sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : -1;
}

void recordingRead()
{
    readPolicy = sched_getscheduler(0);
    readProcessors = processorsAllowed();
    readEnded = true;
}

// Waits to be released, five seconds at most.
void heldRead()
{
    readBegun = true;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!readReleased && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    readEnded = true;
}
} // namespace

// However the start goes, Qt's font database fills after the warm-up as before, and the read
// never holds up the window.
class TestFontWarmUp final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void endsWithItsOwner_data();
    void endsWithItsOwner();
    void readRunsOnlyWhereIdle();
    void finishDoesNotWaitForTheRead();
};

void TestFontWarmUp::endsWithItsOwner_data()
{
    QTest::addColumn<int>("finishes");

    QTest::newRow("destroyed unfinished") << 0;
    QTest::newRow("finished") << 1;
    QTest::newRow("finished twice") << 2;
}

void TestFontWarmUp::endsWithItsOwner()
{
    QFETCH(int, finishes);

    {
        FontWarmUp warmUp;
        for (int i = 0; i < finishes; ++i)
            warmUp.finish();
    }
    QVERIFY(!QFontDatabase::families().isEmpty());
}

// At the lowest priority, and beside the thread that made it where there is room.
void TestFontWarmUp::readRunsOnlyWhereIdle()
{
    readEnded = false;
    FontWarmUp warmUp(recordingRead);
    QTRY_VERIFY_WITH_TIMEOUT(readEnded, 10000);
    QCOMPARE(readPolicy.load(), SCHED_IDLE);
    const int allowed = processorsAllowed();
    QCOMPARE(readProcessors.load(), allowed > 1 ? allowed - 1 : allowed);
}

// Starved of a processor, the read would hold up the window for as long as it waits.
void TestFontWarmUp::finishDoesNotWaitForTheRead()
{
    readBegun = readReleased = readEnded = false;
    {
        FontWarmUp warmUp(heldRead);
        QTRY_VERIFY_WITH_TIMEOUT(readBegun, 10000);
        warmUp.finish();
        QVERIFY(!readEnded);
    }
    QVERIFY(!readEnded);
    readReleased = true;
    QTRY_VERIFY(readEnded);
}

QTEST_MAIN(TestFontWarmUp)
#include "tst_font_warm_up.moc"
