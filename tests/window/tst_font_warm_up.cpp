#include "window/FontWarmUp.h"

#include <QFontDatabase>
#include <QTest>

// The thread that reads fontconfig's configuration ends with its owner however the start goes,
// and Qt's font database fills after it as before.
class TestFontWarmUp final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void endsWithItsOwner_data();
    void endsWithItsOwner();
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

QTEST_MAIN(TestFontWarmUp)
#include "tst_font_warm_up.moc"
