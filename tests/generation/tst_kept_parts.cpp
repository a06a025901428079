/*
 * Checks a cache that makes a part from a key on demand, by counting how often the maker ran: an
 * unchanged count means the part was served, a higher one that it was made. Each test has its own
 * cache and counter, and the order of its calls decides what is still kept.
 */
#include "generation/KeptParts.h"

#include <QString>
#include <QTest>

using namespace Qt::StringLiterals;

class TestKeptParts final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aKeyIsMadeOnce();
    void aKeyEqualByValueIsServed();
    void theOldestGoesPastSixteen();
    void aLongPartIsKeptOnlyWhileLast();
};

namespace {
// Makes "part of KEY" and counts what it made.
struct CountedMake {
    // Points to a counter in the test, since each call gets a new temporary maker.
    int* made;
    QString operator()(const QString& key) const
    {
        ++*made;
        return u"part of "_s + key;
    }
};
} // namespace

void TestKeptParts::aKeyIsMadeOnce()
{
    KeptParts<QString, QString> parts;
    int made = 0;
    for (int round = 0; round < 3; ++round) {
        QCOMPARE(parts(u"a"_s, CountedMake{&made}), u"part of a"_s);
        QCOMPARE(parts(u"b"_s, CountedMake{&made}), u"part of b"_s);
    }
    QCOMPARE(made, 2);
}

// A key that is another object but equal is served; one that differs in one unit is made.
void TestKeptParts::aKeyEqualByValueIsServed()
{
    KeptParts<QString, QString> parts;
    int made = 0;
    parts(QString(u"key"_s), CountedMake{&made});
    QString same = u"ke"_s;
    same += u'y';
    QCOMPARE(parts(same, CountedMake{&made}), u"part of key"_s);
    QCOMPARE(made, 1);
    QCOMPARE(parts(u"kez"_s, CountedMake{&made}), u"part of kez"_s);
    QCOMPARE(made, 2);
}

void TestKeptParts::theOldestGoesPastSixteen()
{
    KeptParts<QString, QString> parts;
    int made = 0;
    for (int key = 0; key < 16; ++key)
        parts(QString::number(key), CountedMake{&made});
    // Served, yet "0" is still the next to go: age counts from the making, not from the last use.
    parts(u"0"_s, CountedMake{&made});
    QCOMPARE(made, 16);
    parts(u"16"_s, CountedMake{&made}); // takes the place of "0"
    QCOMPARE(made, 17);
    parts(u"1"_s, CountedMake{&made});
    QCOMPARE(made, 17);
    QCOMPARE(parts(u"0"_s, CountedMake{&made}), u"part of 0"_s);
    QCOMPARE(made, 18);
}

void TestKeptParts::aLongPartIsKeptOnlyWhileLast()
{
    KeptParts<QString, QString> parts;
    int made = 0;
    const QString longKey(64 * 1024, u'x');
    // The 8 is the length of "part of ".
    QCOMPARE(parts(longKey, CountedMake{&made}).size(), longKey.size() + 8);
    parts(longKey, CountedMake{&made});
    QCOMPARE(made, 1);
    const QString otherLong(64 * 1024, u'y');
    // Takes the place of longKey, so the next call makes that again: 1 + 2 = 3.
    parts(otherLong, CountedMake{&made});
    parts(longKey, CountedMake{&made});
    QCOMPARE(made, 3);
    // A short part made in between leaves the last long one kept.
    parts(u"short"_s, CountedMake{&made});
    parts(longKey, CountedMake{&made});
    // Only the short part was made since 3.
    QCOMPARE(made, 4);
}

QTEST_APPLESS_MAIN(TestKeptParts)
#include "tst_kept_parts.moc"
