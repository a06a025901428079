// Feeds arbitrary bytes to the language server's message reader as what a client sends, whole
// and in pieces whose sizes the input's first bytes choose, and checks that both give the same
// frames. Each body's longest string is taken out as the server takes a document's long text,
// and must read as Qt's JSON reader reads it. Then every body goes to a server that was
// initialized, so that malformed messages, documents and positions meet the whole server: it
// must answer every request with one message of its id, and never stop.

#include "lsp/LanguageServer.h"
#include "lsp/LongString.h"
#include "lsp/MessageReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>
#include <cstdlib>

namespace {
struct Read {
    MessageReader::Frame::Kind kind;
    QByteArray body;
    qint64 size;
    bool operator==(const Read&) const = default;
};

// A string taken out of a body, as the server does with a document's long text, reads as the
// JSON reader reads that string, and the body is as valid or invalid JSON after as before.
void checkLongString(const QByteArray& body)
{
    QByteArray rest = body;
    QByteArray literal;
    const QByteArray taken = takeLongString(rest, 1, &literal);
    if (taken.isNull()) {
        if (rest != body)
            std::abort();
        return;
    }
    QJsonParseError before, after, alone;
    QJsonDocument::fromJson(body, &before);
    QJsonDocument::fromJson(rest, &after);
    if ((before.error == QJsonParseError::NoError) != (after.error == QJsonParseError::NoError))
        std::abort();
    const QJsonDocument read = QJsonDocument::fromJson("[" + literal + "]", &alone);
    if (alone.error != QJsonParseError::NoError)
        std::abort();
    // Qt's reader drops a byte-order mark at a string's start; the server's reader of the
    // document drops it there too.
    const QByteArray expected = read.array().at(0).toString().toUtf8();
    const QByteArray mark = "\xEF\xBB\xBF";
    if (taken != expected && !(taken.startsWith(mark) && taken.mid(3) == expected))
        std::abort();
}

std::vector<Read> framesOf(const uint8_t* data, size_t size, const std::vector<size_t>& pieces)
{
    // A small limit, so that bodies past it are met too.
    MessageReader reader(4096);
    std::vector<Read> frames;
    size_t at = 0;
    for (size_t piece = 0; at < size; ++piece) {
        const size_t length =
            pieces.empty() ? size : std::min(size - at, pieces[piece % pieces.size()]);
        reader.feed(reinterpret_cast<const char*>(data) + at, qsizetype(length));
        at += length;
        while (reader.hasFrame()) {
            MessageReader::Frame frame = reader.takeFrame();
            frames.push_back({frame.kind, frame.body, frame.size});
        }
    }
    return frames;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first four bytes choose the pieces' sizes, from 1 to 16.
    std::vector<size_t> pieces;
    for (size_t i = 0; i < std::min<size_t>(size, 4); ++i)
        pieces.push_back(1 + data[i] % 16);
    const std::vector<Read> whole = framesOf(data, size, {});
    if (framesOf(data, size, pieces) != whole)
        std::abort();

    std::vector<QJsonObject> sent;
    LanguageServer server(
        [&](const QByteArray& body) { sent.push_back(QJsonDocument::fromJson(body).object()); });
    server.handle(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{}})");
    for (const Read& frame : whole) {
        if (frame.kind != MessageReader::Frame::Kind::Body) {
            server.handleUnreadable(QStringLiteral("unreadable"));
            continue;
        }
        checkLongString(frame.body);
        const QJsonObject message = QJsonDocument::fromJson(frame.body).object();
        const bool isRequest = message.value(QStringLiteral("method")).isString() &&
                               (message.value(QStringLiteral("id")).isDouble() ||
                                message.value(QStringLiteral("id")).isString());
        const size_t before = sent.size();
        server.handle(frame.body);
        if (isRequest) {
            // Exactly one answer to a request, with its id, beside any diagnostics.
            size_t answers = 0;
            for (size_t i = before; i < sent.size(); ++i)
                if (sent[i].contains(QStringLiteral("id")))
                    ++answers;
            if (answers != 1 ||
                sent.back().value(QStringLiteral("id")) != message.value(QStringLiteral("id")))
                std::abort();
        }
        if (server.exited())
            break;
    }
    return 0;
}
