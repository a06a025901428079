#include "generation/PrintableText.h"
#include "support/ControlCharacters.h"

#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

// The filter of every written form but JSON: each control character becomes U+FFFD wherever
// it stands in the text, and a text without one is not copied; appended in UTF-8, the same.
class TestPrintableText final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void replacesControls_data();
    void replacesControls();
    void keepsTextWithoutControlsUncopied_data();
    void keepsTextWithoutControlsUncopied();
    void latin1AsItsUnits_data();
    void latin1AsItsUnits();
};

void TestPrintableText::replacesControls_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    const QString run = u"abcdefghijklmnop"_s; // one block of the scan
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("the edges of C0, DEL and C1") << u"\x01\x1f \x7e\x7f\u0080\u009f\u00a0"_s
                                                 << u"\uFFFD\uFFFD \x7e\uFFFD\uFFFD\uFFFD\u00a0"_s;
    QTest::newRow("tab and line feed kept, carriage return not")
        << u"a\tb\nc\rd\x0b"_s << u"a\tb\nc\uFFFDd\uFFFD"_s;
    QTest::newRow("the bidirectional controls, not their neighbours")
        << u"\u2029\u202a\u202b\u202c\u202d\u202e\u202f\u2065\u2066\u2067\u2068\u2069\u206a"_s
        << u"\u2029\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\u202f\u2065\uFFFD\uFFFD\uFFFD\uFFFD\u206a"_s;
    QTest::newRow("first of a block") << u"\x1b"_s + run + run << u"\uFFFD"_s + run + run;
    QTest::newRow("last of a block")
        << run.left(15) + u"\u009b"_s + run << run.left(15) + u"\uFFFD"_s + run;
    QTest::newRow("first of the second block")
        << run + u"\u202e"_s + run << run + u"\uFFFD"_s + run;
    QTest::newRow("in the tail after the blocks")
        << run + run + u"ab\x07"_s << run + run + u"ab\uFFFD"_s;
    // Units outside ASCII that are no control come before the control in the same block.
    QTest::newRow("after a line feed and a middle dot in one block")
        << u"a\nb\u00b7c\u2066d"_s + run << u"a\nb\u00b7c\uFFFDd"_s + run;
    QTest::newRow("every one after the first") << run + u"\x1b[6n"_s + run + u"\x7f\u0085"_s
                                               << run + u"\uFFFD[6n"_s + run + u"\uFFFD\uFFFD"_s;
    // The same edges where the scan looks at sixteen units at a time, each the first control.
    QTest::newRow("U+001F alone in a block") << u"a\tb\x1f"_s + run << u"a\tb\uFFFD"_s + run;
    QTest::newRow("DEL alone in a block") << u"a~b\x7f"_s + run << u"a~b\uFFFD"_s + run;
    QTest::newRow("U+0080 and U+009F in a block")
        << run + u"\u00a0\u009f\u0080"_s + run << run + u"\u00a0\uFFFD\uFFFD"_s + run;
    // Runs of printable units, tabs and line feeds are taken sixteen or eight at a time.
    QTest::newRow("a carriage return among sixteen kept units")
        << run.left(5) + u"\t\r\n"_s + run << run.left(5) + u"\t\uFFFD\n"_s + run;
    QTest::newRow("a carriage return among the last eight")
        << run + u"ab\tc\nde\r"_s << run + u"ab\tc\nde\uFFFD"_s;
    QTest::newRow("U+007F among sixteen kept units")
        << u"\n\t"_s + run.left(13) + u"\x7f"_s << u"\n\t"_s + run.left(13) + u"\uFFFD"_s;
    QTest::newRow("tab and line feed kept after the first control")
        << u"\x07\ta\nb"_s + run << u"\uFFFD\ta\nb"_s + run;
    QTest::newRow("a surrogate pair and U+FFFD kept")
        << u"\U0001F3B2\uFFFD\u202a"_s << u"\U0001F3B2\uFFFD\uFFFD"_s;
    QTest::newRow("two and three bytes of UTF-8 at their edges")
        << u"\u0080x\u00a0\u07ff\u0800\uffff"_s << u"\uFFFDx\u00a0\u07ff\u0800\uffff"_s;
    const QChar high(char16_t(0xD83C)), low(char16_t(0xDFB2));
    QTest::newRow("surrogates without their partner")
        << QString(low) + u"a"_s + high + u"b"_s + high + high + low + high
        << QString(low) + u"a"_s + high + u"b"_s + high + high + low + high;
}

void TestPrintableText::replacesControls()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(printable(text), shown);
    QVERIFY(!holdsControl(printable(text)));
    // Appended in UTF-8 without the text between, as toUtf8 writes it.
    QByteArray bytes = "Elf: ";
    appendPrintableUtf8(bytes, text);
    QCOMPARE(bytes, "Elf: " + shown.toUtf8());
}

void TestPrintableText::keepsTextWithoutControlsUncopied_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("short") << u"Elf"_s;
    QTest::newRow("lines and tabs of many blocks")
        << QString(u"Hit die: d8\n\t1: +0  2: +1\n"_s).repeated(40);
    QTest::newRow("outside ASCII")
        << u"\u00b7 Caf\u00e9 \u2029\u202f\u206a\U0001F3B2"_s.repeated(9);
}

void TestPrintableText::keepsTextWithoutControlsUncopied()
{
    QFETCH(QString, text);
    const QString shown = printable(text);
    QCOMPARE(shown, text);
    QCOMPARE(shown.constData(), text.constData());
}

// A text of Latin-1 bytes is written as the text of their units is.
void TestPrintableText::latin1AsItsUnits_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray every;
    for (int byte = 0; byte < 256; ++byte)
        every += char(byte);
    const QByteArray run = "abcdefgh"; // a block of the scan
    QByteArray reversed = every;
    std::reverse(reversed.begin(), reversed.end());
    QTest::newRow("every byte") << every;
    QTest::newRow("every byte, the other way round") << reversed;
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("short names") << "M\xf6nch"_ba;
    for (const int size : {7, 8, 9, 11, 15, 16, 17, 23}) {
        const QByteArray kept = QByteArray("Class 12\tkept\nin eights ").left(size);
        QTest::addRow("%d kept", size) << kept;
        for (const char odd : {'\r', '\x7f', '\x85', '\xe9'}) {
            QTest::addRow("%d with 0x%02x first", size, int(uchar(odd))) << odd + kept.mid(1);
            QTest::addRow("%d with 0x%02x last", size, int(uchar(odd))) << kept.chopped(1) + odd;
        }
    }
    QTest::newRow("kept eights, then a control in the last few") << run + run + "ab\x01";
}

void TestPrintableText::latin1AsItsUnits()
{
    QFETCH(QByteArray, bytes);
    QByteArray written(3 * bytes.size() + 8, '\0');
    written.resize(writeLatin1PrintableUtf8(written.data(), QLatin1StringView(bytes)) -
                   written.constData());
    QByteArray expected;
    appendPrintableUtf8(expected, QString::fromLatin1(bytes));
    QCOMPARE(written, expected);
}

QTEST_APPLESS_MAIN(TestPrintableText)
#include "tst_printable_text.moc"
