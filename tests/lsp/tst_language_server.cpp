/*
 * Tests the language server mostly in memory: a Session hands JSON bodies to
 * LanguageServer::handle() and keeps what the server sends back through its callback, so a test
 * can read the answer as soon as the call returns. Most tests are table driven, a _data slot
 * giving the rows and the slot of the same name opening a fresh Session for each. Many rows are
 * positions in systemText, so its line and column numbers are shared by the hover, completion,
 * definition, symbol and folding tests. Only process() starts the real program and checks the
 * framing of messages on its standard input and output.
 */
#include "lsp/LanguageServer.h"
#include "support/KinsmithRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// process() spells this same address out in a raw JSON body, so the two must change together.
const QString documentUri = u"file:///tmp/test.stm"_s;

// A small system: one race, three skills, two classes; lines are counted from 0 below.
const QByteArray systemText = "//System\nTest\n//End\n"                              // 0-2
                              "//RaceCount\n1\n//End\n"                              // 3-5
                              "//Races\nDwarf;+0,+0,+2,+0,+0,-2,Darkvision\n//End\n" // 6-8
                              "//SkillCount\n3\n//End\n"                             // 9-11
                              "//Skills\nClimb;Str\nLore;Int\nSwim;Str\n//End\n"     // 12-16
                              "//ClassCount\n2\n//End\n"                             // 17-19
                              "//Classes\n"                                          // 20
                              "Soldier;d10;1:1;OM-;2;O-\n" // 21: flags from column 22
                              "Sage;d6;3:4;--O;4;-O-OX\n"  // 22: flags from column 18
                              "//End\n//EOF\n"_ba;         // 23-24

QByteArray defaultSystem()
{
    // The path is compiled in. A missing file stops the whole test program, since an empty text
    // would only make later checks fail for a misleading reason.
    QFile file(QStringLiteral(KINSMITH_DEFAULT_SYSTEM));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no default system");
    return file.readAll();
}

// A server and what it has sent.
class Session {
public:
    // The callback holds this, so a Session must stay where it was built: a copy or a moved one
    // would still record into the old object.
    Session()
        : server([this](const QByteArray& body) {
              // A body that is not a JSON object is recorded as an empty object, so it still
              // counts in the size of sent and fails the checks on its members.
              sent.append(QJsonDocument::fromJson(body).object());
              // Strict JSON, which Qt's reader does not insist on: no raw control character.
              if (std::any_of(body.begin(), body.end(), [](char c) { return uchar(c) < 0x20; }))
                  qFatal("a control character in %s", body.constData());
          })
    {
    }

    // Only well-formed objects can go this way; tests of broken input call server.handle() with
    // raw bytes instead.
    void send(const QJsonObject& message) { server.handle(QJsonDocument(message).toJson()); }

    // Sends under a fresh id and returns the first recorded message with that id. This needs the
    // server to answer before handle() returns. Without an answer the result is an empty object,
    // whose members all read as undefined.
    QJsonObject request(const QString& method, const QJsonObject& params = {})
    {
        const int id = ++lastId;
        send({{u"jsonrpc"_s, u"2.0"_s},
              {u"id"_s, id},
              {u"method"_s, method},
              {u"params"_s, params}});
        // Diagnostics published along the way have no id and so never match. Raw bodies choose
        // their own ids, and one that equals a later lastId would be found here first.
        for (const QJsonObject& message : sent)
            if (message.value(u"id"_s) == id)
                return message;
        return {};
    }

    // Without an id there is no answer to return; the effect shows only in sent, or in what later
    // requests get.
    void notify(const QString& method, const QJsonObject& params)
    {
        send({{u"jsonrpc"_s, u"2.0"_s}, {u"method"_s, method}, {u"params"_s, params}});
    }

    void initialize() { request(u"initialize"_s, {{u"capabilities"_s, QJsonObject()}}); }

    // The diagnostics published last.
    QJsonArray diagnostics() const
    {
        // Searches from the end because each publication replaces the one before. An empty array
        // means either that the last publication was empty or that there was none, so a test that
        // must tell them apart needs a non-empty state first.
        for (qsizetype i = sent.size() - 1; i >= 0; --i)
            if (sent[i].value(u"method"_s).toString() == u"textDocument/publishDiagnostics")
                return sent[i].value(u"params"_s).toObject().value(u"diagnostics"_s).toArray();
        return {};
    }

    // Does the handshake first, because a document opened before initialize is not kept. Call it
    // once per Session: a second initialize is answered with an error.
    QJsonArray open(const QByteArray& text)
    {
        initialize();
        notify(u"textDocument/didOpen"_s,
               {{u"textDocument"_s, QJsonObject{{u"uri"_s, documentUri},
                                                {u"languageId"_s, u"kinsmith"_s},
                                                {u"version"_s, 1},
                                                {u"text"_s, QString::fromUtf8(text)}}}});
        return diagnostics();
    }

    // Gives the result member alone. An error answer has none and yields undefined, which is not
    // equal to null, so comparing with null also proves that the request did not fail.
    QJsonValue ask(const QString& method, int line, int character)
    {
        return request(method, {{u"textDocument"_s, QJsonObject{{u"uri"_s, documentUri}}},
                                {u"position"_s,
                                 QJsonObject{{u"line"_s, line}, {u"character"_s, character}}}})
            .value(u"result"_s);
    }

    // Must be declared before server: members are built in this order and destroyed in reverse, so
    // the list the callback appends to outlives the server.
    QList<QJsonObject> sent;
    LanguageServer server;
    // The first request gets id 1, which after open() or initialize() is the handshake.
    int lastId = 0;
};

// Turns a range into a short text such as "21:22-21:24", so that expected values fit in a table
// row. A missing member reads as 0.
QString rangeText(const QJsonObject& range)
{
    const QJsonObject start = range.value(u"start"_s).toObject();
    const QJsonObject end = range.value(u"end"_s).toObject();
    return QStringLiteral("%1:%2-%3:%4")
        .arg(start.value(u"line"_s).toInt())
        .arg(start.value(u"character"_s).toInt())
        .arg(end.value(u"line"_s).toInt())
        .arg(end.value(u"character"_s).toInt());
}

// Whether inner lies within outer, both ends included, so an empty range at either edge counts as
// inside.
bool contains(const QJsonObject& outer, const QJsonObject& inner)
{
    // Pairs compare by line first and by character only on the same line: 20:9 comes before 21:0.
    const auto at = [](const QJsonObject& range, const QString& end) {
        const QJsonObject position = range.value(end).toObject();
        return std::pair(position.value(u"line"_s).toInt(), position.value(u"character"_s).toInt());
    };
    return at(outer, u"start"_s) <= at(inner, u"start"_s) &&
           at(inner, u"end"_s) <= at(outer, u"end"_s);
}

// The framed messages of a byte stream.
QList<QJsonObject> messagesOf(const QByteArray& stream)
{
    QList<QJsonObject> messages;
    qsizetype at = 0;
    // Each round takes one header and its body. For "Content-Length: 2", a blank line and "{}",
    // the header ends at 17, the body starts at 21 and the next message at 23.
    while (at < stream.size()) {
        const qsizetype end = stream.indexOf("\r\n\r\n", at);
        // Content-Length must be the first header and the only one, as the text from it up to the
        // blank line is read as a number. Anything else stops the test program.
        if (end < 0 || !stream.mid(at, end - at).startsWith("Content-Length: "))
            qFatal("not a framed message");
        // 16 is the length of "Content-Length: ", so what is left up to the blank line is the
        // digits.
        const qsizetype length = stream.mid(at + 16, end - at - 16).toLongLong();
        messages.append(QJsonDocument::fromJson(stream.mid(end + 4, length)).object());
        at = end + 4 + length;
    }
    return messages;
}

// The length counts bytes, not characters: an "é" in the body adds 2.
QByteArray framed(const QByteArray& body)
{
    return "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}
} // namespace

// Qt Test runs the slot with the suffix _data first and then the slot of the same name once for
// each row, so the column names and types in the two must agree.
class TestLanguageServer final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void protocolErrors_data();
    void protocolErrors();
    void notificationsGetNoAnswer();
    void exitStatus_data();
    void exitStatus();
    void diagnostics_data();
    void diagnostics();
    void changesAndClose();
    void tooLargeToCheck();
    void hover_data();
    void hover();
    void completion_data();
    void completion();
    void symbols();
    void foldingRanges();
    void definition_data();
    void definition();
    void process();
};

// Each row: the bodies sent, the error code of the answer to the last, and that answer's id.
// The server answers the next request all the same.
void TestLanguageServer::protocolErrors_data()
{
    QTest::addColumn<QByteArrayList>("bodies");
    QTest::addColumn<int>("code");
    QTest::addColumn<QJsonValue>("id");

    // Kept as raw text, like the other bodies here, because some rows need input that
    // QJsonDocument could not produce.
    const QByteArray initialize = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})";
    QTest::newRow("request before initialize")
        << QByteArrayList{R"({"jsonrpc":"2.0","id":7,"method":"textDocument/hover","params":{}})"}
        << -32002 << QJsonValue(7);
    // The id comes back with its type kept: a string stays a string.
    QTest::newRow("shutdown before initialize")
        << QByteArrayList{R"({"jsonrpc":"2.0","id":"a","method":"shutdown"})"} << -32002
        << QJsonValue(u"a"_s);
    QTest::newRow("unknown method")
        << QByteArrayList{initialize, R"({"jsonrpc":"2.0","id":2,"method":"textDocument/rename"})"}
        << -32601 << QJsonValue(2);
    // The text does contain an id, but a body that cannot be parsed has none to give back, so the
    // answer carries null.
    QTest::newRow("not JSON") << QByteArrayList{initialize, "{\"id\":2,"} << -32700
                              << QJsonValue(QJsonValue::Null);
    // This is valid JSON, so the code differs from that of the row before.
    QTest::newRow("not an object")
        << QByteArrayList{initialize, "[1,2]"} << -32600 << QJsonValue(QJsonValue::Null);
    QTest::newRow("no method") << QByteArrayList{initialize, R"({"jsonrpc":"2.0","id":3})"}
                               << -32600 << QJsonValue(3);
    QTest::newRow("id neither number nor string")
        << QByteArrayList{initialize, R"({"jsonrpc":"2.0","id":[1],"method":"shutdown"})"} << -32600
        << QJsonValue(QJsonValue::Null);
    // The document was never opened, which alone would give a null result and no error; the
    // missing position must be refused all the same.
    QTest::newRow("hover without a position")
        << QByteArrayList{initialize, R"({"jsonrpc":"2.0","id":4,"method":"textDocument/hover",)"
                                      R"("params":{"textDocument":{"uri":"file:///a.stm"}}})"}
        << -32602 << QJsonValue(4);
    QTest::newRow("negative position")
        << QByteArrayList{initialize, R"({"jsonrpc":"2.0","id":4,"method":"textDocument/hover",)"
                                      R"("params":{"textDocument":{"uri":"file:///a.stm"},)"
                                      R"("position":{"line":-1,"character":0}}})"}
        << -32602 << QJsonValue(4);
    // Both answers carry id 1. protocolErrors() looks at the last, which must be the refusal.
    QTest::newRow("initialize twice")
        << QByteArrayList{initialize, initialize} << -32600 << QJsonValue(1);
    QTest::newRow("request after shutdown")
        << QByteArrayList{initialize, R"({"jsonrpc":"2.0","id":5,"method":"shutdown"})",
                          R"({"jsonrpc":"2.0","id":6,"method":"textDocument/foldingRange",)"
                          R"("params":{"textDocument":{"uri":"file:///a.stm"}}})"}
        << -32600 << QJsonValue(6);
}

void TestLanguageServer::protocolErrors()
{
    QFETCH(QByteArrayList, bodies);
    QFETCH(int, code);
    QFETCH(QJsonValue, id);
    Session session;
    // Bypasses Session::send(), which takes only objects and would write them out anew.
    for (const QByteArray& body : bodies)
        session.server.handle(body);
    QVERIFY(!session.sent.isEmpty());
    const QJsonObject answer = session.sent.last();
    QCOMPARE(answer.value(u"jsonrpc"_s), u"2.0"_s);
    QCOMPARE(answer.value(u"id"_s), id);
    QCOMPARE(answer.value(u"error"_s).toObject().value(u"code"_s).toInt(), code);
    // A JSON-RPC answer has either an error or a result, never both.
    QVERIFY(!answer.contains(u"result"_s));
    // Still up: the next request is answered.
    const qsizetype before = session.sent.size();
    // Only the count and the id are checked, because in the rows that never initialize this
    // shutdown is itself answered with an error.
    session.server.handle(R"({"jsonrpc":"2.0","id":99,"method":"shutdown"})");
    QCOMPARE(session.sent.size(), before + 1);
    QCOMPARE(session.sent.last().value(u"id"_s), 99);
}

void TestLanguageServer::notificationsGetNoAnswer()
{
    Session session;
    session.notify(
        u"textDocument/didOpen"_s,
        {{u"textDocument"_s, QJsonObject{{u"uri"_s, documentUri}, {u"text"_s, u"x"_s}}}});
    session.initialize();
    // Taken after the handshake, so that only the messages below can change the count.
    const qsizetype answered = session.sent.size();
    session.notify(u"$/cancelRequest"_s, {{u"id"_s, 3}});
    session.notify(u"workspace/didChangeConfiguration"_s, {});
    // The "no method" row of protocolErrors_data() also has an id and no method, but gets an
    // error; this body has a result member and must pass in silence.
    session.server.handle(R"({"jsonrpc":"2.0","id":1,"result":null})"); // a response to the server
    QCOMPARE(session.sent.size(), answered);
    // The document opened before initialize was not kept.
    QCOMPARE(session.ask(u"textDocument/hover"_s, 0, 0), QJsonValue(QJsonValue::Null));
}

void TestLanguageServer::exitStatus_data()
{
    QTest::addColumn<bool>("shutdown");
    QTest::addColumn<int>("status");
    QTest::newRow("after shutdown") << true << 0;
    QTest::newRow("without shutdown") << false << 1;
}

void TestLanguageServer::exitStatus()
{
    QFETCH(bool, shutdown);
    QFETCH(int, status);
    Session session;
    session.initialize();
    // The answer must hold a result that is null; a missing result would read as undefined and
    // fail.
    if (shutdown)
        QCOMPARE(session.request(u"shutdown"_s).value(u"result"_s), QJsonValue(QJsonValue::Null));
    // The shutdown request alone must not end the server; only the exit notification does.
    QVERIFY(!session.server.exited());
    session.notify(u"exit"_s, {});
    QVERIFY(session.server.exited());
    QCOMPARE(session.server.exitStatus(), status);
}

// Each row: a document and its diagnostics as "line:from-line:to severity code", lines and
// characters from 0, characters in UTF-16 code units.
void TestLanguageServer::diagnostics_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("expected");

    // An empty list means no diagnostics at all, warnings included.
    QTest::newRow("the shipped system") << defaultSystem() << QStringList{};
    // There are three skills. Soldier has two flags, so the whole field 22-24 is marked; Sage has
    // five from column 18, so the fourth and fifth, 21-23, are. Soldier's saves "OM-" hold an M
    // while the document has no //Saves section, which marks the whole line.
    QTest::newRow("flags short: all flags; long: those past the count")
        << systemText
        << QStringList{u"21:22-21:24 2 flags-short"_s, u"21:0-21:24 2 moderate-save-undefined"_s,
                       u"22:21-22:23 2 flags-long"_s};
    QTest::newRow("duplicate name: the name, unknown section: the key")
        << QByteArray(systemText)
               .replace("//RaceCount\n1", "//RaceCount\n2")
               .replace("Darkvision\n", "Darkvision\ndwarf;+0,+0,+0,+0,+0,+0,\n")
               .replace("//EOF", "//Extra stuff\n//End\n//EOF")
        << QStringList{u"8:0-8:5 2 duplicate-name"_s, u"22:22-22:24 2 flags-short"_s,
                       u"22:0-22:24 2 moderate-save-undefined"_s, u"23:21-23:23 2 flags-long"_s,
                       u"25:2-25:13 2 unknown-section"_s};
    // A failure has severity 1, a warning 2, and the failure ends the list: this text has no
    // system name either, yet empty-system is not reported.
    QTest::newRow("failure: the whole line, after the warnings before it")
        << "//Extra\n//End\n//RaceCount\nmany\n//End\n//EOF\n"_ba
        << QStringList{u"0:2-0:7 2 unknown-section"_s, u"3:0-3:4 1 type-mismatch"_s};
    // The line is 7 bytes but 4 UTF-16 units: 1 for the "é", 2 for the die, which needs a
    // surrogate pair, and 1 for the x.
    QTest::newRow("failure: characters counted in UTF-16")
        << "//RaceCount\n\xC3\xA9\xF0\x9F\x8E\xB2x\n//End\n//EOF\n"_ba
        << QStringList{u"1:0-1:4 1 type-mismatch"_s};
    // The die takes units 0-1, the semicolon 2, "+0" 3-4 and the comma 5, so "+x" is 6-8; counted
    // in bytes it would be 8-10.
    QTest::newRow("failure: the field, in UTF-16")
        << "//RaceCount\n1\n//End\n//Races\n\xF0\x9F\x8E\xB2;+0,+x,+0,+0,+0,+0,\n"_ba
        << QStringList{u"4:6-4:8 1 type-mismatch"_s};
    // The name holds the byte 0x01, which must leave the server escaped; a raw one would trip the
    // check in Session's callback. The six characters after the slashes give 2-8.
    QTest::newRow("quote, backslash and control character in the message")
        << "//A\"\\\x01\x7f\xc3\xa9\n//End\n//EOF\n"_ba
        << QStringList{u"0:2-0:8 2 unknown-section"_s, u"0:0-0:0 2 empty-system"_s};
    QTest::newRow("Names warnings too")
        << QByteArray(systemText).replace("//EOF", "//Names\nGnome;Ann\n//End\n//EOF")
        << QStringList{u"21:22-21:24 2 flags-short"_s, u"21:0-21:24 2 moderate-save-undefined"_s,
                       u"22:21-22:23 2 flags-long"_s, u"25:0-25:9 2 names-race-unknown"_s};
    QTest::newRow("a long document, taken out of its message")
        << "//Notes\n\"" + QByteArray(70000, 'x') +
               "\\\t\n//End\n//RaceCount\n\xC3\xA9\xF0\x9F\x8E\xB2x\n//End\n//EOF\n"
        << QStringList{u"4:0-4:4 1 type-mismatch"_s};
    QTest::newRow("lines end in CR LF, CR or LF")
        << "//System\r\nX\r//End\n//Racez\r\n//End\r\n//RaceCount\rx\r\n"_ba
        << QStringList{u"3:2-3:7 2 unknown-section"_s, u"6:0-6:1 1 type-mismatch"_s};
    // Nothing follows the end line, not even a line break, so the failure is placed on the last
    // line there is.
    QTest::newRow("end line last: the failure on it")
        << "//System\nX\n//End"_ba << QStringList{u"2:0-2:5 1 read-past-end"_s};
    // The warning belongs to no line, so it gets an empty range at the start of the document.
    QTest::newRow("the whole file: at its start")
        << "//System\nX\n//End\n//EOF\n"_ba << QStringList{u"0:0-0:0 2 empty-system"_s};
}

void TestLanguageServer::diagnostics()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, expected);
    Session session;
    QStringList found;
    for (const QJsonValue& value : session.open(text)) {
        const QJsonObject diagnostic = value.toObject();
        found.append(rangeText(diagnostic.value(u"range"_s).toObject()) + u' ' +
                     QString::number(diagnostic.value(u"severity"_s).toInt()) + u' ' +
                     diagnostic.value(u"code"_s).toString());
        QCOMPARE(diagnostic.value(u"source"_s), u"kinsmith"_s);
        QVERIFY(!diagnostic.value(u"message"_s).toString().isEmpty());
    }
    // Joined so that a failure prints both whole lists; the order of the diagnostics is compared
    // too.
    QCOMPARE(found.join(u"; "), expected.join(u"; "));
}

void TestLanguageServer::changesAndClose()
{
    Session session;
    QCOMPARE(session.open("//RaceCount\nmany\n//End\n//EOF\n"_ba).size(), 1);
    QCOMPARE(session.diagnostics().first().toObject().value(u"message"_s).toString(),
             u"\"many\" is not a number; a count is a whole number from 1 to 32767"_s);
    // Sends one content change. Without a range member its text replaces the whole document.
    const auto change = [&](const QJsonObject& content) {
        session.notify(
            u"textDocument/didChange"_s,
            {{u"textDocument"_s, QJsonObject{{u"uri"_s, documentUri}, {u"version"_s, 2}}},
             {u"contentChanges"_s, QJsonArray{content}}});
    };
    change({{u"text"_s, QString::fromUtf8(defaultSystem())}});
    // One diagnostic stood before, so an empty list here proves that a new, empty publication
    // came.
    QCOMPARE(session.diagnostics(), QJsonArray());
    QVERIFY(session.ask(u"textDocument/hover"_s, 21, 0).isObject());
    // A change by range is not taken for the whole text.
    const qsizetype sent = session.sent.size();
    // Nothing may be sent: had "x" been taken as the whole document, new diagnostics would have
    // been published.
    change({{u"range"_s, QJsonObject()}, {u"text"_s, u"x"_s}});
    QCOMPARE(session.sent.size(), sent);
    session.notify(u"textDocument/didClose"_s,
                   {{u"textDocument"_s, QJsonObject{{u"uri"_s, documentUri}}}});
    QCOMPARE(session.diagnostics(), QJsonArray());
    QCOMPARE(session.ask(u"textDocument/hover"_s, 21, 0), QJsonValue(QJsonValue::Null));
}

void TestLanguageServer::tooLargeToCheck()
{
    Session session;
    // The header line is 9 bytes, so this text is largestChecked + 9 bytes long, and dropping 10
    // below leaves largestChecked - 1.
    const QByteArray text = "//System\n" + QByteArray(LanguageServer::largestChecked, 'x');
    const QJsonArray diagnostics = session.open(text);
    QCOMPARE(diagnostics.size(), 1);
    QCOMPARE(diagnostics.first().toObject().value(u"code"_s), u"too-large"_s);
    // The position is on a header, which has hover text in a document that is checked.
    QCOMPARE(session.ask(u"textDocument/hover"_s, 0, 0), QJsonValue(QJsonValue::Null));
    // One byte less is checked.
    session.notify(u"textDocument/didChange"_s,
                   {{u"textDocument"_s, QJsonObject{{u"uri"_s, documentUri}}},
                    {u"contentChanges"_s,
                     QJsonArray{QJsonObject{{u"text"_s, QString::fromLatin1(text.chopped(10))}}}}});
    // A code other than too-large shows that the text was read this time.
    QCOMPARE(session.diagnostics().first().toObject().value(u"code"_s), u"empty-system"_s);
}

// Each row: a position of systemText and the hover's text there, empty for none.
void TestLanguageServer::hover_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("character");
    QTest::addColumn<QString>("expected");

    // Shared by three rows: anywhere on the line before the flags, the separators included, the
    // hover describes the whole class. The flags "O-" give 1 of 3: Climb is set, Lore is not, and
    // the last flag also covers Swim.
    const QString soldier =
        u"Class Soldier\nHit die: d10\nAttack progression: 1:1 (full, +20/+15/+10/+5 at level 20)\n"
        "Saves: Fortitude good, Reflex moderate, Will poor\n"
        "Skill points: 2 + Int modifier per level\n"
        "Class skills (1 of 3): Climb"_s;
    QTest::newRow("header") << 6 << 3
                            << u"//Races: One race a line: its name, six adjustments (Str, Dex, "
                               "Con, Int, Wis, Cha) and its abilities separated by \"\\\"."_s;
    QTest::newRow("unknown header")
        << 0 << 0
        << u"//System: The system's name, shown beside \"System Used:\"; the last line counts."_s;
    // The first number is the count written on the line, the second the entries found in the
    // section itself.
    QTest::newRow("count line") << 10 << 0
                                << u"3 skills; the section \"Skills\" after it lists 3"_s;
    QTest::newRow("race line") << 7 << 5
                               << u"Race Dwarf\nStr +0, Dex +0, Con +2, Int +0, Wis +0, Cha -2"_s;
    QTest::newRow("skill line") << 14 << 0 << u"Skill 2 of 3, key ability Int"_s;
    QTest::newRow("class name") << 21 << 0 << soldier;
    QTest::newRow("class save letters") << 21 << 17 << soldier;
    QTest::newRow("class skill points separator") << 21 << 21 << soldier;
    // Sage's flags are "-O-OX"; the O in fourth place is past the three skills and does not count,
    // which leaves Lore alone.
    QTest::newRow("other class")
        << 22 << 2
        << u"Class Sage\nHit die: d6\nAttack progression: 3:4 (three-quarter, +15/+10/+5 at level "
           u"20)\n"
           "Saves: Fortitude poor, Reflex poor, Will good\n"
           "Skill points: 4 + Int modifier per level\nClass skills (1 of 3): Lore"_s;
    // The flag's number is the column less the start of the flags, plus one: 22 - 22 + 1 = 1.
    QTest::newRow("flag of a class skill")
        << 21 << 22 << u"Flag 1: Climb, a class skill of Soldier"_s;
    QTest::newRow("last flag stands for the rest")
        << 21 << 23
        << u"Flag 2: Lore, not a class skill of Soldier; the last flag, it stands for the "
           "remaining skills too"_s;
    // Sage's flags start at column 18, so column 20 is flag 3.
    QTest::newRow("flag of the last skill")
        << 22 << 20 << u"Flag 3: Swim, not a class skill of Sage"_s;
    QTest::newRow("flag past the count")
        << 22 << 21 << u"Flag 4 is past the 3 skills and is ignored"_s;
    QTest::newRow("system name") << 1 << 0 << QString();
    QTest::newRow("end line") << 8 << 0 << QString();
    // A position after the last line gives null, while a negative one is an error in
    // protocolErrors_data().
    QTest::newRow("past the end") << 40 << 0 << QString();
}

void TestLanguageServer::hover()
{
    QFETCH(int, line);
    QFETCH(int, character);
    QFETCH(QString, expected);
    Session session;
    session.open(systemText);
    const QJsonValue hover = session.ask(u"textDocument/hover"_s, line, character);
    // An empty expected text stands for a null result, not for a hover with empty contents.
    if (expected.isEmpty()) {
        QCOMPARE(hover, QJsonValue(QJsonValue::Null));
        return;
    }
    const QJsonObject contents = hover.toObject().value(u"contents"_s).toObject();
    QCOMPARE(contents.value(u"kind"_s), u"plaintext"_s);
    QCOMPARE(contents.value(u"value"_s).toString(), expected);
    // The range sent along must cover the position asked about; an empty range at that position
    // stands in for it.
    QVERIFY(contains(
        hover.toObject().value(u"range"_s).toObject(),
        QJsonObject{{u"start"_s, QJsonObject{{u"line"_s, line}, {u"character"_s, character}}},
                    {u"end"_s, QJsonObject{{u"line"_s, line}, {u"character"_s, character}}}}));
}

// Each row: a document, a position, the labels offered there and the range they replace.
void TestLanguageServer::completion_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("character");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("range");

    // The order counts, as completion() compares the lists as they come.
    const QStringList headers{
        u"//System"_s,     u"//RaceCount"_s, u"//Races"_s, u"//SkillCount"_s, u"//Skills"_s,
        u"//ClassCount"_s, u"//Classes"_s,   u"//Notes"_s, u"//NotesLink"_s,  u"//Names"_s,
        u"//Traits"_s,     u"//Saves"_s,     u"//End"_s,   u"//EOF"_s};
    const QStringList abilities{u"Str"_s, u"Dex"_s, u"Con"_s, u"Int"_s,
                                u"Wis"_s, u"Cha"_s, u"None"_s};
    // All headers are offered whatever has been typed, here "Ra". The range starts at the slashes,
    // because the labels include them and would otherwise double them.
    QTest::newRow("header after //") << "//Ra"_ba << 0 << 4 << headers << u"0:0-0:4"_s;
    QTest::newRow("header after // in a section")
        << QByteArray(systemText).replace("Lore;Int\n", "Lore;Int\n//\n") << 15 << 2 << headers
        << u"15:0-15:2"_s;
    QTest::newRow("no header after a blank") << "//R x"_ba << 0 << 5 << QStringList{} << QString();
    QTest::newRow("no header not at a line's start")
        << " //R"_ba << 0 << 4 << QStringList{} << QString();
    // In "Lore;Int" the field starts at 5 and the cursor is at 6, so only the "I" is replaced and
    // not the text after the cursor.
    QTest::newRow("key ability in Skills") << systemText << 14 << 6 << abilities << u"14:5-14:6"_s;
    // Nothing has been typed in the field yet, so the range is empty and the label is inserted.
    QTest::newRow("key ability right after ;")
        << systemText << 13 << 6 << abilities << u"13:6-13:6"_s;
    QTest::newRow("no key ability before ;") << systemText << 13 << 3 << QStringList{} << QString();
    const QByteArray names = QByteArray(systemText)
                                 .replace("//RaceCount\n1", "//RaceCount\n3")
                                 .replace("Darkvision\n", "Darkvision\nElf;+0,+0,+0,+0,+0,+0,\n"
                                                          "elf;+0,+0,+0,+0,+0,+0,\n")
                                 .replace("//EOF", "//Names\nDw;Ann\\Bo\n//End\n//EOF");
    // Names come in the order of the document and both spellings of "elf" are kept, although they
    // count as duplicates elsewhere; "*" comes last.
    QTest::newRow("race names in Names")
        << names << 27 << 2 << QStringList{u"Dwarf"_s, u"Elf"_s, u"elf"_s, u"*"_s}
        << u"27:0-27:2"_s;
    QTest::newRow("no race name after ; in Names")
        << names << 27 << 5 << QStringList{} << QString();
    QTest::newRow("no key ability in Races") << systemText << 7 << 6 << QStringList{} << QString();
}

void TestLanguageServer::completion()
{
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    QFETCH(int, character);
    QFETCH(QStringList, labels);
    QFETCH(QString, range);
    Session session;
    session.open(text);
    QStringList found;
    // A null result turns into an empty array here, so rows that expect no labels accept either,
    // and their range is never compared.
    for (const QJsonValue& item :
         session.ask(u"textDocument/completion"_s, line, character).toArray()) {
        found.append(item[u"label"_s].toString());
        const QJsonObject edit = item[u"textEdit"_s].toObject();
        QCOMPARE(edit.value(u"newText"_s), item[u"label"_s]);
        QCOMPARE(rangeText(edit.value(u"range"_s).toObject()), range);
    }
    QCOMPARE(found, labels);
}

void TestLanguageServer::symbols()
{
    Session session;
    session.open(QByteArray(systemText).replace("//EOF\n", "//Saves\nModerate;1\n//End\n//EOF\n"));
    QStringList found;
    for (const QJsonValue& value :
         session
             .request(u"textDocument/documentSymbol"_s,
                      {{u"textDocument"_s, QJsonObject{{u"uri"_s, documentUri}}}})
             .value(u"result"_s)
             .toArray()) {
        const QJsonObject section = value.toObject();
        const QJsonObject range = section.value(u"range"_s).toObject();
        // The protocol requires the selection range to lie within the full range, for a section as
        // for its children below.
        QVERIFY(contains(range, section.value(u"selectionRange"_s).toObject()));
        QStringList children;
        for (const QJsonValue& child : section.value(u"children"_s).toArray()) {
            const QJsonObject symbol = child.toObject();
            children.append(symbol.value(u"name"_s).toString() + u'@' +
                            QString::number(symbol.value(u"kind"_s).toInt()));
            QVERIFY(contains(range, symbol.value(u"range"_s).toObject()));
            QVERIFY(contains(symbol.value(u"range"_s).toObject(),
                             symbol.value(u"selectionRange"_s).toObject()));
        }
        // Builds texts such as "//Races 6:0-8:5 Dwarf@23", the number after the @ being the
        // symbol's kind; a section without children ends after its range.
        found.append(section.value(u"name"_s).toString() + u' ' + rangeText(range) +
                     (children.isEmpty() ? QString() : u' ' + children.join(u',')));
    }
    // A section reaches to the end of its end line. //Saves lists no children although it has an
    // entry.
    QCOMPARE(found, (QStringList{
                        u"//System 0:0-2:5"_s, u"//RaceCount 3:0-5:5"_s,
                        u"//Races 6:0-8:5 Dwarf@23"_s, u"//SkillCount 9:0-11:5"_s,
                        u"//Skills 12:0-16:5 Climb@8,Lore@8,Swim@8"_s, u"//ClassCount 17:0-19:5"_s,
                        u"//Classes 20:0-23:5 Soldier@5,Sage@5"_s, u"//Saves 24:0-26:5"_s}));
}

void TestLanguageServer::foldingRanges()
{
    Session session;
    // The last section, without an end line before the file's end, folds to its last line.
    session.open(QByteArray(systemText).replace("//End\n//EOF\n", ""));
    QStringList found;
    for (const QJsonValue& value :
         session
             .request(u"textDocument/foldingRange"_s,
                      {{u"textDocument"_s, QJsonObject{{u"uri"_s, documentUri}}}})
             .value(u"result"_s)
             .toArray())
        found.append(QString::number(value[u"startLine"_s].toInt()) + u'-' +
                     QString::number(value[u"endLine"_s].toInt()));
    QCOMPARE(found, (QStringList{u"0-2"_s, u"3-5"_s, u"6-8"_s, u"9-11"_s, u"12-16"_s, u"17-19"_s,
                                 u"20-22"_s}));
}

// Each row: a position of systemText and the line it leads to, -1 for none.
void TestLanguageServer::definition_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("character");
    QTest::addColumn<int>("target");
    QTest::newRow("first flag") << 21 << 22 << 13;
    QTest::newRow("second flag") << 21 << 23 << 14;
    QTest::newRow("third flag") << 22 << 20 << 15;
    QTest::newRow("flag past the count") << 22 << 21 << -1;
    QTest::newRow("the skill points") << 21 << 20 << -1;
    QTest::newRow("class name") << 21 << 0 << -1;
    // Column 24 is the start of "Darkvision", after the name and the six adjustments.
    QTest::newRow("race line") << 7 << 24 << -1;
}

void TestLanguageServer::definition()
{
    QFETCH(int, line);
    QFETCH(int, character);
    QFETCH(int, target);
    Session session;
    session.open(systemText);
    const QJsonValue location = session.ask(u"textDocument/definition"_s, line, character);
    if (target < 0) {
        QCOMPARE(location, QJsonValue(QJsonValue::Null));
        return;
    }
    QCOMPARE(location[u"uri"_s], documentUri);
    QCOMPARE(location[u"range"_s][u"start"_s][u"line"_s].toInt(), target);
}

// The real program: framed messages in pieces, one header it cannot read, and the exit.
void TestLanguageServer::process()
{
    // The "é" stays two bytes of UTF-8 in this body, so the server must take Content-Length as
    // bytes to find the next message.
    const QByteArray open =
        QJsonDocument(
            QJsonObject{{u"jsonrpc"_s, u"2.0"_s},
                        {u"method"_s, u"textDocument/didOpen"_s},
                        {u"params"_s,
                         QJsonObject{{u"textDocument"_s,
                                      QJsonObject{{u"uri"_s, documentUri},
                                                  {u"text"_s,
                                                   u"//RaceCount\n\u00e9\n//End\n//EOF\n"_s}}}}}})
            .toJson(QJsonDocument::Compact);
    // The third block has no Content-Length and no body. The server must answer it with an error
    // and go on with the hover request right behind it.
    const QByteArray stream =
        framed(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})") + framed(open) +
        "Content-Type: x\r\n\r\n" +
        framed(R"({"jsonrpc":"2.0","id":2,"method":"textDocument/hover","params":{"textDocument":)"
               R"({"uri":"file:///tmp/test.stm"},"position":{"line":0,"character":1}}})") +
        framed(R"({"jsonrpc":"2.0","id":3,"method":"shutdown"})") +
        framed(R"({"jsonrpc":"2.0","method":"exit"})");
    QProcess server;
    server.start(QStringLiteral(KINSMITH_BINARY_DIR "/kinsmith"), {u"lsp"_s});
    QVERIFY(server.waitForStarted());
    // The first header is 22 bytes long, so the cut falls 8 bytes into the first body and the
    // server has to wait for the rest.
    server.write(stream.left(30));
    // Pushes the first piece out before the second is written; otherwise both could leave in one
    // write and the split would not be tested.
    QVERIFY(server.waitForBytesWritten());
    server.write(stream.mid(30));
    const KinsmithRun run = finishedRun(server);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QByteArray());
    const QList<QJsonObject> messages = messagesOf(run.out);
    // Five for six blocks: the handshake, the diagnostics of the opened document, the error for
    // the bad header, the hover and the shutdown. The exit gets no answer.
    QCOMPARE(messages.size(), 5);
    QVERIFY(messages[0][u"result"_s][u"capabilities"_s][u"hoverProvider"_s].toBool());
    QCOMPARE(messages[1][u"method"_s], u"textDocument/publishDiagnostics"_s);
    QCOMPARE(
        messages[1][u"params"_s][u"diagnostics"_s][0][u"range"_s][u"start"_s][u"line"_s].toInt(),
        1);
    QCOMPARE(messages[2][u"error"_s][u"code"_s].toInt(), -32700);
    QVERIFY(
        messages[3][u"result"_s][u"contents"_s][u"value"_s].toString().startsWith(u"//RaceCount"));
    QCOMPARE(messages[4][u"id"_s], 3);
}

// No application object is created and no event loop runs, so a child process must be waited for
// with blocking calls.
QTEST_APPLESS_MAIN(TestLanguageServer)
#include "tst_language_server.moc"
