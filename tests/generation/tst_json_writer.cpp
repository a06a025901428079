#include "generation/JsonWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

// The JSON of a text is its UTF-8 (as QString::toUtf8 writes it, a lone surrogate as "?") with
// '"', '\', CR, LF and tab escaped by a backslash, and the other control characters (C0, DEL,
// C1) and the bidirectional controls (U+202A-U+202E, U+2066-U+2069) as \uXXXX.
class TestJsonWriter final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void escapesText_data();
    void escapesText();
    void escapesControls_data();
    void escapesControls();
    void numbersAndNesting();
    void booleans_data();
    void booleans();
    void streamsInBlocks();
};

namespace {
// Builds the expected JSON by gathering unescaped units in a run and converting the run only when
// an escape or the end of the text stops it. Converting unit by unit would split surrogate pairs,
// and each half would become "?".
QByteArray expectedJson(const QString& text)
{
    QByteArray json = "\"";
    QString plain; // written as QString::toUtf8 writes it, a surrogate pair together
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        QByteArray escape;
        if (unit == u'"' || unit == u'\\')
            escape = '\\' + QByteArray(1, char(unit));
        else if (unit == u'\r' || unit == u'\n' || unit == u'\t')
            escape = unit == u'\r' ? "\\r" : unit == u'\n' ? "\\n" : "\\t";
        else if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) ||
                 (unit >= 0x202A && unit <= 0x202E) || (unit >= 0x2066 && unit <= 0x2069))
            escape = "\\u" + QByteArray::number(unit, 16).rightJustified(4, '0');
        if (escape.isEmpty()) {
            plain += c;
            continue;
        }
        // The run goes out before the escape that ended it, and is then cleared so that it is not
        // written again before the next one.
        json += plain.toUtf8() + escape;
        plain.clear();
    }
    // Adds what followed the last escape. An empty text gives just the two quotes.
    return json + plain.toUtf8() + '"';
}
} // namespace

void TestJsonWriter::escapesText_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QString();
    QTest::newRow("plain, longer than eight") << u"Medium size, speed 30 ft."_s;
    QTest::newRow("escapes among plain runs")
        << u"\u00B7 Darkvision\r\n\u00B7 \"Keen\" eyes\\ears\tand\u0001\u001F\u007F end"_s;
    QTest::newRow("every width of UTF-8") << u"a\u00E9\u20AC\U0001F3B2\uFEFF\uFFFF"_s;
    QTest::newRow("DEL and C1 among plain runs")
        << u"Name\u007F\u0080 one\u0085two\u009B6n\u009F\u00A0 end of the run"_s;
    QTest::newRow("bidirectional controls and their neighbours")
        << u"\u2029\u202A\u202B\u202C\u202D\u202E\u202F \u2065\u2066\u2067\u2068\u2069\u206A"_s;
    QTest::newRow("lone surrogates") << u"x"_s + QChar(0xD800) + u"y"_s + QChar(0xDC00) +
                                            QChar(0xD83C) + QChar(0xD83C) + QChar(0xDFB2) +
                                            QChar(0xDBFF);
    // A text longer than the writer's piece, with a surrogate pair across the piece's end.
    QTest::newRow("long, pair across a piece")
        << QString(4095, u'a') + u"\U0001F3B2"_s + QString(9000, u'"') + u"\u00E9"_s;
}

void TestJsonWriter::escapesText()
{
    QFETCH(QString, text);
    JsonWriter json;
    json.value(text);
    QCOMPARE(json.text(), expectedJson(text));
}

// What a terminal or a viewer would act on is escaped, in the exact bytes shown, and a JSON
// reader gets the text back as it was.
void TestJsonWriter::escapesControls_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("json");

    QTest::newRow("ESC") << u"a\x1b"_s << R"("a\u001b")"_ba;
    QTest::newRow("BEL") << u"a\x07"_s << R"("a\u0007")"_ba;
    QTest::newRow("cursor position query") << u"Elf\x1b[6n"_s << R"("Elf\u001b[6n")"_ba;
    QTest::newRow("DEL") << u"Mage\x7f"_s << R"("Mage\u007f")"_ba;
    QTest::newRow("C1 CSI") << u"Sees\u009B2J far"_s << R"("Sees\u009b2J far")"_ba;
    QTest::newRow("C1 NEL") << u"one\u0085two"_s << R"("one\u0085two")"_ba;
    QTest::newRow("first and last of C1")
        << u"\u0080\u009F\u00A0"_s << "\"\\u0080\\u009f\xC2\xA0\""_ba;
    QTest::newRow("right-to-left override") << u"Elf\u202Eflip"_s << R"("Elf\u202eflip")"_ba;
    QTest::newRow("embeddings and overrides")
        << u"\u202A\u202B\u202C\u202D"_s << R"("\u202a\u202b\u202c\u202d")"_ba;
    QTest::newRow("isolates") << u"\u2066x\u2067y\u2068z\u2069"_s
                              << R"("\u2066x\u2067y\u2068z\u2069")"_ba;
    QTest::newRow("neighbours of the bidirectional controls")
        << u"\u2029\u202F\u2065\u206A"_s
        << "\"\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA\""_ba;
    QTest::newRow("DEL alone") << u"\x7f"_s << R"("\u007f")"_ba;
    // Where each block of eight holds nothing else to escape, so only DEL can stop the quick
    // path: at each place of a run of 40.
    for (int at = 0; at < 40; ++at) {
        QString text(40, u'a');
        text[at] = QChar(0x7F);
        QByteArray json = '"' + QByteArray(40, 'a') + '"';
        json.replace(at + 1, 1, "\\u007f");
        QTest::addRow("DEL at %d of a run of 40", at) << text << json;
    }
    QTest::newRow("tab and line feed") << u"a\tb\nc"_s << R"("a\tb\nc")"_ba;
    QTest::newRow("in a run of plain ASCII")
        << u"abcdefghijklmno\u009Bpqrstuvwxyz\u202Eabcdefgh"_s
        << R"("abcdefghijklmno\u009bpqrstuvwxyz\u202eabcdefgh")"_ba;
}

void TestJsonWriter::escapesControls()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, json);
    JsonWriter writer;
    // The text goes into an array because a QJsonDocument holds an array or an object at its top.
    writer.beginArray().value(text).endArray();
    QCOMPARE(writer.text(), '[' + json + ']');
    QJsonParseError error;
    const QJsonDocument read = QJsonDocument::fromJson(writer.text(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(read.array().at(0).toString(), text);
}

void TestJsonWriter::numbersAndNesting()
{
    JsonWriter json;
    // The two larger numbers are the lowest 16-bit and the highest 32-bit signed values. The chain
    // also checks the commas after a closed list and that an empty optional becomes null.
    json.beginObject().key("n").value(-32768).key("list").beginArray().value(0).value(2147483647);
    json.null().value(true).value(false).strings({u"a"_s, u"b"_s}).endArray();
    json.key("none").value(std::optional<QString>()).key("some").value(std::optional(u"s"_s));
    json.endObject();
    QCOMPARE(json.text(), R"({"n":-32768,"list":[0,2147483647,null,true,false,["a","b"]],)"
                          R"("none":null,"some":"s"})"_ba);
}

// booleans() writes what value(bool) writes for each bit, wherever the list stands.
void TestJsonWriter::booleans_data()
{
    // Bits are read from the lowest up: 0xA5 with a count of 8 gives true, false, true, false,
    // false, true, false, true. In the row "63" the set bit 63 lies just above the count and must
    // not show.
    QTest::addColumn<quint64>("bits");
    QTest::addColumn<int>("count");

    QTest::newRow("none") << quint64(0xFF) << 0;
    QTest::newRow("one true") << quint64(1) << 1;
    QTest::newRow("one false") << quint64(0) << 1;
    QTest::newRow("eight") << quint64(0xA5) << 8;
    QTest::newRow("nine") << quint64(0x1A5) << 9;
    QTest::newRow("bits above the count ignored") << ~quint64(0) << 13;
    QTest::newRow("63") << quint64(0x8000'0000'0000'0001) << 63;
    QTest::newRow("64, all true") << ~quint64(0) << 64;
    QTest::newRow("64, all false") << quint64(0) << 64;
    QTest::newRow("64, mixed") << quint64(0xF0E1'D2C3'B4A5'9687) << 64;
}

void TestJsonWriter::booleans()
{
    QFETCH(quint64, bits);
    QFETCH(int, count);
    // The list stands first in its array in one round and after a 7 in the other, where it needs a
    // comma before it.
    for (const bool afterValue : {false, true}) {
        JsonWriter one, each;
        for (JsonWriter* json : {&one, &each}) {
            json->beginArray();
            if (afterValue)
                json->value(7);
        }
        // The second call checks the comma between two lists. With a count of 0 neither call may
        // leave one behind.
        one.booleans(bits, count).booleans(bits, count).endArray();
        for (int round = 0; round < 2; ++round)
            for (int bit = 0; bit < count; ++bit)
                each.value(bool((bits >> bit) & 1));
        each.endArray();
        QCOMPARE(one.text(), each.text());
    }
}

// With a sink the same bytes come out, in blocks of a bounded size however long the document
// and its texts.
void TestJsonWriter::streamsInBlocks()
{
    // The 300,000 two-byte characters make 600,000 bytes, over nine times the block limit checked
    // below, so this one text has to be split.
    const QString longText = QString(300'000, u'\u00E9') + u"\"\u0001\U0001F3B2"_s;
    const auto document = [&](JsonWriter& json) {
        json.beginObject().key("text").value(longText).key("flags").beginArray();
        // The unsigned product wraps around modulo 2^64, which gives varied but repeatable bits.
        for (int i = 0; i < 20'000; ++i)
            json.booleans(0x0123'4567'89AB'CDEF * quint64(i), 64);
        json.endArray().key("names").beginArray();
        for (int i = 0; i < 20'000; ++i)
            json.value(QString::number(i)).value(i);
        json.endArray().key("nested").beginArray();
        for (int i = 0; i < 20'000; ++i)
            json.beginArray().null().value(false).endArray();
        json.endArray().endObject();
    };
    JsonWriter inMemory;
    document(inMemory);

    QByteArray streamed;
    qsizetype largestBlock = 0;
    // The block is appended, and so copied, within the call; the test does not keep the view.
    JsonWriter json([&](QByteArrayView block) {
        streamed += block;
        largestBlock = std::max(largestBlock, block.size());
    });
    document(json);
    QVERIFY(streamed.size() < inMemory.text().size()); // the rest waits for flush()
    json.flush();
    QCOMPARE(streamed, inMemory.text());
    QCOMPARE_LE(largestBlock, qsizetype(64 * 1024));
}

// No application object is created, as nothing here needs one. The moc output is included because
// the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(TestJsonWriter)
#include "tst_json_writer.moc"
