/*
 * Serves a language client over JSON-RPC: handle parses one message and passes it on as a request,
 * which gets one result or error, or as a notification, which gets no reply. Opening or changing a
 * document builds a new SystemDocument, keeps it in m_documents under its address and publishes
 * its diagnostics; later requests read from it. The first request must be initialize, which fixes
 * the position encoding documents are built with, and after shutdown only exit still acts. A long
 * text travels beside the parsed message in m_longString, and the parts of a message are let go
 * early to hold memory down.
 */
#include "lsp/LanguageServer.h"

#include "generation/PrintableText.h"
#include "lsp/LongString.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace {
// The error codes of JSON-RPC and of the protocol.
constexpr int parseError = -32700;
constexpr int invalidRequest = -32600;
constexpr int methodNotFound = -32601;
constexpr int invalidParams = -32602;
constexpr int serverNotInitialized = -32002;

QString encodingName(PositionEncoding encoding)
{
    return encoding == PositionEncoding::Utf8 ? QStringLiteral("utf-8") : QStringLiteral("utf-16");
}

// The match is exact, and a missing field or another name gives none, so that initialize goes on
// to its next source.
std::optional<PositionEncoding> encodingNamed(const QJsonValue& name)
{
    if (name == QStringLiteral("utf-8"))
        return PositionEncoding::Utf8;
    if (name == QStringLiteral("utf-16"))
        return PositionEncoding::Utf16;
    return std::nullopt;
}

QJsonObject capabilities(PositionEncoding encoding)
{
    // Asks the client for the whole text at every change; the didChange branch of notification
    // relies on it and passes over a change that carries a range.
    constexpr int fullSync = 1;
    return {
        {QStringLiteral("positionEncoding"), encodingName(encoding)},
        {QStringLiteral("textDocumentSync"),
         QJsonObject{{QStringLiteral("openClose"), true}, {QStringLiteral("change"), fullSync}}},
        {QStringLiteral("hoverProvider"), true},
        {QStringLiteral("completionProvider"),
         QJsonObject{{QStringLiteral("triggerCharacters"),
                      QJsonArray{QStringLiteral("/"), QStringLiteral(";")}}}},
        {QStringLiteral("documentSymbolProvider"), true},
        {QStringLiteral("foldingRangeProvider"), true},
        {QStringLiteral("definitionProvider"), true},
    };
}

// A whole number of at least 0 from a position's field, or -1.
int count(const QJsonValue& value)
{
    // A missing field or one that is not a number becomes -1 here. The limit of 1e9 is tested
    // before the conversion, since converting a double beyond the range of int is undefined. The
    // last comparison turns away fractions: 2.5 becomes 2, which differs, so the result is -1.
    const double number = value.toDouble(-1);
    return number >= 0 && number <= 1e9 && number == int(number) ? int(number) : -1;
}
} // namespace

LanguageServer::LanguageServer(std::function<void(const QByteArray&)> send,
                               std::optional<PositionEncoding> encoding)
    : m_send(std::move(send)), m_chosenEncoding(encoding)
{
}

void LanguageServer::handle(QByteArray body)
{
    // Has to come before the parse: textOf later knows the place of a text taken out here by a
    // string of the single unit U+0000.
    m_longString = takeLongString(body);
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // The raw bytes are let go before the message is handled, so that they do not lie in memory
    // beside the document built from them.
    body = QByteArray();
    handleParsed(document, error);
    // Emptied whether or not a handler took it, so that a text left over from this message cannot
    // pass for one of the next.
    m_longString = QByteArray();
}

void LanguageServer::handleParsed(QJsonDocument& document, const QJsonParseError& error)
{
    if (error.error != QJsonParseError::NoError) {
        fail(QJsonValue::Null, parseError,
             QStringLiteral("the message is not JSON: ") + error.errorString());
        return;
    }
    // An array parses as a document too, so a JSON-RPC batch ends here with a single error.
    if (!document.isObject()) {
        fail(QJsonValue::Null, invalidRequest, QStringLiteral("a message is one JSON object"));
        return;
    }
    QJsonObject message = document.object();
    document = QJsonDocument();
    // The id and the method are copied out, so that nothing but the parameters holds on to the
    // message's memory (a value read from a JSON object keeps all of that object alive).
    const bool hasId = message.contains(QStringLiteral("id"));
    QJsonValue id = message.value(QStringLiteral("id"));
    if (id.isString())
        id = QJsonValue(id.toString());
    // A method that is not a string counts as none, and so gets the error for a missing method
    // below.
    const bool hasMethod = message.value(QStringLiteral("method")).isString();
    const QString method = message.value(QStringLiteral("method")).toString();
    const bool isResponse =
        message.contains(QStringLiteral("result")) || message.contains(QStringLiteral("error"));
    // Missing parameters, or an array of them, become an empty object; the handlers then find
    // their fields absent and need no test of their own for it.
    QJsonObject params = message.value(QStringLiteral("params")).toObject();
    message = QJsonObject();
    if (!hasMethod) {
        // A response (the server sends no requests) is passed over; anything else is wrong.
        if (!hasId || !isResponse)
            fail(hasId && (id.isString() || id.isDouble()) ? id : QJsonValue::Null, invalidRequest,
                 QStringLiteral("the message has no method"));
        return;
    }
    // An id of null is present all the same, so such a message is refused here and not run as a
    // notification.
    if (hasId && !id.isString() && !id.isDouble()) {
        fail(QJsonValue::Null, invalidRequest,
             QStringLiteral("a request's id is a number or a string"));
        return;
    }
    if (hasId)
        request(id, method, params);
    else
        notification(method, std::move(params));
}

void LanguageServer::handleUnreadable(const QString& problem)
{
    fail(QJsonValue::Null, parseError, problem);
}

void LanguageServer::initialize(const QJsonValue& id, const QJsonObject& params)
{
    // A second initialize could change m_encoding while open documents still count positions in
    // the old one, so the first one holds for the whole session.
    if (m_initialized) {
        fail(id, invalidRequest, QStringLiteral("the server is initialized already"));
        return;
    }
    m_initialized = true;
    // A client that lists the encodings it takes gets UTF-8 where it lists it, else UTF-16,
    // which every client takes; for one that lists none the user's choice holds: its
    // initialization options' "positionEncoding", else the server's option.
    const QJsonArray offers = params.value(QStringLiteral("capabilities"))
                                  .toObject()
                                  .value(QStringLiteral("general"))
                                  .toObject()
                                  .value(QStringLiteral("positionEncodings"))
                                  .toArray();
    std::optional<PositionEncoding> chosen;
    // A list that is not empty settles the matter: one with only "utf-32" gives UTF-16 even where
    // the server's option is UTF-8. A missing or empty list leaves the choice to the steps below.
    if (!offers.isEmpty())
        chosen = offers.contains(QStringLiteral("utf-8")) ? PositionEncoding::Utf8
                                                          : PositionEncoding::Utf16;
    if (!chosen)
        chosen = encodingNamed(params.value(QStringLiteral("initializationOptions"))
                                   .toObject()
                                   .value(QStringLiteral("positionEncoding")));
    if (!chosen)
        chosen = m_chosenEncoding;
    m_encoding = chosen.value_or(PositionEncoding::Utf16);
    // The reply names the encoding chosen, so that the client counts characters in the same units
    // as the documents do.
    answer(id, QJsonObject{
                   {QStringLiteral("capabilities"), capabilities(m_encoding)},
                   {QStringLiteral("serverInfo"),
                    QJsonObject{{QStringLiteral("name"), QStringLiteral("kinsmith")},
                                {QStringLiteral("version"), QStringLiteral("%1.%2.%3")
                                                                .arg(KINSMITH_VERSION_MAJOR)
                                                                .arg(KINSMITH_VERSION_MINOR)
                                                                .arg(KINSMITH_VERSION_PATCH)}}}});
}

void LanguageServer::request(const QJsonValue& id, const QString& method, const QJsonObject& params)
{
    // The order of these tests is the server's life cycle. initialize comes first, being the one
    // request allowed before m_initialized is set, and shutdown is tested after m_shutdown, so
    // that a second shutdown is an error.
    if (method == u"initialize") {
        initialize(id, params);
        return;
    }
    if (!m_initialized) {
        fail(id, serverNotInitialized, QStringLiteral("the first request must be \"initialize\""));
        return;
    }
    if (m_shutdown) {
        fail(id, invalidRequest, QStringLiteral("the server is shut down; only \"exit\" is left"));
        return;
    }
    if (method == u"shutdown") {
        m_shutdown = true;
        // No document can come back after this, since notification ignores everything but exit
        // once m_shutdown is set.
        m_documents.clear();
        answer(id, QJsonValue::Null);
        return;
    }
    bool known = true;
    // Two failures come back apart: `known` false for a method without a handler, an undefined
    // value for parameters that do not fit. A null result is neither; it is a proper answer, such
    // as that for a hover over a document that is not open.
    const QJsonValue result = answerFor(method, params, known);
    if (!known)
        fail(id, methodNotFound, QStringLiteral("no method \"") + method + u'"');
    else if (result.isUndefined())
        fail(id, invalidParams,
             QStringLiteral("the parameters of \"") + method +
                 QStringLiteral("\" lack a document or a position"));
    else
        answer(id, result);
}

// The result of a request about a document; undefined when its parameters do not fit.
QJsonValue LanguageServer::answerFor(const QString& method, const QJsonObject& params, bool& known)
{
    // The methods of this list need a line and a character, those of the next only a document. A
    // new method needs an entry in one of them and a branch below, as what reaches the end is
    // answered as a definition.
    static const QStringList positioned{QStringLiteral("textDocument/hover"),
                                        QStringLiteral("textDocument/completion"),
                                        QStringLiteral("textDocument/definition")};
    static const QStringList whole{QStringLiteral("textDocument/documentSymbol"),
                                   QStringLiteral("textDocument/foldingRange")};
    known = positioned.contains(method) || whole.contains(method);
    if (!known)
        return QJsonValue::Undefined;
    const QJsonValue uri =
        params.value(QStringLiteral("textDocument")).toObject().value(QStringLiteral("uri"));
    if (!uri.isString())
        return QJsonValue::Undefined;
    // Null both for an address that is not open and for a document that check found too large; the
    // two get the same empty answers below.
    const std::shared_ptr<SystemDocument> document = m_documents.value(uri.toString());
    int line = 0, character = 0;
    // Read before the document is tested, so a malformed position is an error even when the
    // document is not open.
    if (positioned.contains(method)) {
        const QJsonObject position = params.value(QStringLiteral("position")).toObject();
        line = count(position.value(QStringLiteral("line")));
        character = count(position.value(QStringLiteral("character")));
        if (line < 0 || character < 0)
            return QJsonValue::Undefined;
    }
    // The empty answer follows the kind of result: an empty array where the method gives a list,
    // null where it gives a single thing.
    if (!document)
        return whole.contains(method) || method == u"textDocument/completion"
                   ? QJsonValue(QJsonArray())
                   : QJsonValue(QJsonValue::Null);
    if (method == u"textDocument/hover")
        return document->hover(line, character);
    if (method == u"textDocument/completion")
        return document->completion(line, character);
    if (method == u"textDocument/documentSymbol")
        return document->symbols();
    if (method == u"textDocument/foldingRange")
        return document->foldingRanges();
    // The document gives a place without an address. As the definition lies in the same document,
    // the address of the request is added; a result that is not an object goes back unchanged.
    QJsonValue location = document->definition(line, character);
    if (location.isObject()) {
        QJsonObject object = location.toObject();
        object.insert(QStringLiteral("uri"), uri);
        location = object;
    }
    return location;
}

void LanguageServer::notification(const QString& method, QJsonObject params)
{
    // Tested ahead of the state, so that exit works before initialize and after shutdown alike. It
    // only sets the flag; the handling of the message ends as usual.
    if (method == u"exit") {
        m_exited = true;
        return;
    }
    if (!m_initialized || m_shutdown)
        return;
    QJsonObject textDocument = params.value(QStringLiteral("textDocument")).toObject();
    const QString uri = textDocument.value(QStringLiteral("uri")).toString();
    if (uri.isEmpty())
        return;
    if (method == u"textDocument/didOpen") {
        QJsonValue text = textDocument.value(QStringLiteral("text"));
        if (text.isString()) {
            // With these two emptied, `text` is the last hold on the message's memory, and textOf
            // can free it before the document is made.
            textDocument = QJsonObject();
            params = QJsonObject();
            check(uri, textOf(text));
        }
    } else if (method == u"textDocument/didChange") {
        // With the whole text in each change, the last one that has no range is the text.
        QJsonArray changes = params.value(QStringLiteral("contentChanges")).toArray();
        // Searched from the back: of a whole text "a", a whole text "b" and a change with a range,
        // "b" is taken. When none fits, the document stays as it was.
        for (qsizetype i = changes.size() - 1; i >= 0; --i) {
            QJsonObject change = changes.at(i).toObject();
            QJsonValue text = change.value(QStringLiteral("text"));
            if (change.contains(QStringLiteral("range")) || !text.isString())
                continue;
            change = QJsonObject();
            changes = QJsonArray();
            params = QJsonObject();
            check(uri, textOf(text));
            break;
        }
    } else if (method == u"textDocument/didClose") {
        m_documents.remove(uri);
        // The empty list makes the client take down the diagnostics it still shows for the closed
        // document.
        publish(uri, "[]");
    }
}

// A document's text as UTF-8, with the JSON value that held it let go once it is read: the
// message's other objects are gone by then. A long text was taken out of the message before.
// None for a text too large to check.
std::optional<QByteArray> LanguageServer::textOf(QJsonValue& text)
{
    QByteArray bytes;
    // The single U+0000 marks where the long text stood. The exchange leaves m_longString empty,
    // so the text is given out once and without a copy.
    if (!m_longString.isNull() && text.toString() == QString(QChar(u'\0'))) {
        bytes = std::exchange(m_longString, QByteArray());
    } else {
        QString read = text.toString();
        text = QJsonValue();
        // Every UTF-16 unit takes at least one byte in UTF-8, so a text with more units than the
        // limit is too large for certain, and the conversion is spared.
        if (read.size() > largestChecked)
            return std::nullopt;
        bytes = read.toUtf8();
    }
    // Tested again in bytes, since a text within the limit in units can exceed it here: a unit
    // from U+0800 up takes three bytes. A long text is measured here for the first time.
    if (bytes.size() > largestChecked)
        return std::nullopt;
    return bytes;
}

void LanguageServer::check(const QString& uri, std::optional<QByteArray> text)
{
    m_documents.remove(uri); // the old outline goes before the new one is made
    if (!text) {
        m_documents.insert(uri, nullptr);
        // Start and end are the same, an empty range at the top of the file, as the warning
        // concerns the file and no place in it. Severity 2 is the protocol's warning.
        const QJsonObject start{{QStringLiteral("line"), 0}, {QStringLiteral("character"), 0}};
        publish(uri, QJsonDocument(
                         QJsonArray{QJsonObject{
                             {QStringLiteral("range"), QJsonObject{{QStringLiteral("start"), start},
                                                                   {QStringLiteral("end"), start}}},
                             {QStringLiteral("severity"), 2},
                             {QStringLiteral("code"), QStringLiteral("too-large")},
                             {QStringLiteral("source"), QStringLiteral("kinsmith")},
                             {QStringLiteral("message"),
                              QStringLiteral("the file is larger than 64 MB and too large to check "
                                             "while typing; check it with \"kinsmith check\"")},
                         }})
                         .toJson(QJsonDocument::Compact));
        return;
    }
    const QUrl url(uri);
    // An address that names no local file, such as that of an unsaved buffer, gives an empty path.
    const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
    auto document = std::make_shared<SystemDocument>(std::move(*text), path, m_encoding);
    // Comes before the insert, because the move there leaves `document` null.
    publish(uri, document->diagnostics());
    m_documents.insert(uri, std::move(document));
}

// The diagnostics come as JSON already; the address is written by the JSON classes.
void LanguageServer::publish(const QString& uri, const QByteArray& diagnostics)
{
    // A QJsonDocument holds only an array or an object, so the address is wrapped in an array and
    // the two brackets are cut off afterwards: of the five bytes ["a"] the middle three stay, with
    // the quotes and any escapes.
    const QByteArray address = QJsonDocument(QJsonArray{uri}).toJson(QJsonDocument::Compact);
    // The diagnostics are joined in unparsed and must be a complete JSON array, as the "[]" of a
    // closed document is.
    m_send(R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":)" +
           address.mid(1, address.size() - 2) + R"(,"diagnostics":)" + diagnostics + "}}");
}

// The result must not be undefined: QJsonObject drops a key with such a value, and the reply would
// hold neither a result nor an error. That is why request tests for it first.
void LanguageServer::answer(const QJsonValue& id, const QJsonValue& result)
{
    m_send(QJsonDocument(QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                                     {QStringLiteral("id"), id},
                                     {QStringLiteral("result"), result}})
               .toJson(QJsonDocument::Compact));
}

// The message may quote what the client sent, such as an unknown method's name, so its control
// characters are replaced before it goes out. The id is null where the request's own could not be
// read or is of the wrong type.
void LanguageServer::fail(const QJsonValue& id, int code, const QString& message)
{
    m_send(
        QJsonDocument(QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                                  {QStringLiteral("id"), id},
                                  {QStringLiteral("error"),
                                   QJsonObject{{QStringLiteral("code"), code},
                                               {QStringLiteral("message"), printable(message)}}}})
            .toJson(QJsonDocument::Compact));
}

void LanguageServer::notify(const QString& method, const QJsonObject& params)
{
    m_send(QJsonDocument(QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                                     {QStringLiteral("method"), method},
                                     {QStringLiteral("params"), params}})
               .toJson(QJsonDocument::Compact));
}
