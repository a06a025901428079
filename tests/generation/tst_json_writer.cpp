#include "generation/JsonWriter.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The JSON of a text is its UTF-8 (as QString::toUtf8 writes it, a lone surrogate as "?") with
// '"', '\', CR, LF and tab escaped by a backslash and the other control characters as \u00XX.
class TestJsonWriter final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void escapesText_data();
    void escapesText();
    void numbersAndNesting();
};

namespace {
QByteArray expectedJson(const QString& text)
{
    QByteArray json = "\"";
    for (const char byte : text.toUtf8()) {
        switch (byte) {
        case '"':
            json += "\\\"";
            break;
        case '\\':
            json += "\\\\";
            break;
        case '\r':
            json += "\\r";
            break;
        case '\n':
            json += "\\n";
            break;
        case '\t':
            json += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(byte) < 0x20)
                json += "\\u00" + QByteArray::number(byte, 16).rightJustified(2, '0');
            else
                json += byte;
        }
    }
    return json + '"';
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

void TestJsonWriter::numbersAndNesting()
{
    JsonWriter json;
    json.beginObject().key("n").value(-32768).key("list").beginArray().value(0).value(2147483647);
    json.null().value(true).value(false).strings({u"a"_s, u"b"_s}).endArray();
    json.key("none").value(std::optional<QString>()).key("some").value(std::optional(u"s"_s));
    json.endObject();
    QCOMPARE(json.text(), R"({"n":-32768,"list":[0,2147483647,null,true,false,["a","b"]],)"
                          R"("none":null,"some":"s"})"_ba);
}

QTEST_APPLESS_MAIN(TestJsonWriter)
#include "tst_json_writer.moc"
