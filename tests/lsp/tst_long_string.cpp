#include "lsp/LongString.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

class TestLongString final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void takenAsJsonReadsIt_data();
    void takenAsJsonReadsIt();
    void leftToJson_data();
    void leftToJson();
};

namespace {
// A message whose text is `content` (JSON as written) after enough letters to be long.
QByteArray message(const QByteArray& content)
{
    return R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)"
           R"({"uri":"file:///a \"b\".stm","text":")" +
           QByteArray(longStringSize, 'x') + content + R"("}}})";
}

QJsonValue textOf(const QByteArray& body)
{
    return QJsonDocument::fromJson(body)[u"params"_s][u"textDocument"_s][u"text"_s];
}
} // namespace

// Each row: the end of a long text as JSON writes it; what is taken is what the JSON reader
// reads, as UTF-8, and the rest of the message stays readable.
void TestLongString::takenAsJsonReadsIt_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("plain") << "//System\\nName\\r\\n"_ba;
    QTest::newRow("every short escape") << R"(\" \\ \/ \b \f \n \r \t)"_ba;
    QTest::newRow("escaped code units") << R"(\u00e9\u20AC\u0041\u0000)"_ba;
    QTest::newRow("escaped surrogate pair") << R"(\ud83c\udfb2)"_ba;
    QTest::newRow("UTF-8 as it is") << "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB2"_ba;
    QTest::newRow("backslash last") << R"(a\\)"_ba;
}

void TestLongString::takenAsJsonReadsIt()
{
    QFETCH(QByteArray, content);
    const QByteArray original = message(content);
    QByteArray body = original;
    const QByteArray taken = takeLongString(body);
    QCOMPARE(taken, textOf(original).toString().toUtf8());
    QCOMPARE(textOf(body).toString(), QString(QChar(u'\0')));
    QCOMPARE(QJsonDocument::fromJson(body)[u"params"_s][u"textDocument"_s][u"uri"_s].toString(),
             u"file:///a \"b\".stm"_s);
}

// Each row: a body that is left whole, for the JSON reader to read or to refuse.
void TestLongString::leftToJson_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("short") << R"({"text":"//System\nName"})"_ba;
    QTest::newRow("just too short")
        << R"({"text":")" + QByteArray(longStringSize - 1, 'x') + R"("})";
    QTest::newRow("lone high surrogate") << message(R"(\ud83c x)");
    QTest::newRow("lone low surrogate") << message(R"(\udfb2)");
    QTest::newRow("bad escape") << message(R"(\x)");
    QTest::newRow("short code unit") << message(R"(\u12)");
    QTest::newRow("control character") << message("a\tb");
    QTest::newRow("not UTF-8") << message("caf\xE9");
    QTest::newRow("string not closed") << R"({"text":")" + QByteArray(longStringSize + 5, 'x');
}

void TestLongString::leftToJson()
{
    QFETCH(QByteArray, body);
    QByteArray left = body;
    QVERIFY(takeLongString(left).isNull());
    QCOMPARE(left, body);
}

QTEST_APPLESS_MAIN(TestLongString)
#include "tst_long_string.moc"
