#pragma once

#include "lsp/SystemDocument.h"

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <functional>
#include <memory>
#include <optional>

// The language server of system files: it takes the body of each message a client sends
// (JSON-RPC 2.0, as the Language Server Protocol frames it) and answers through `send`, with
// the body of each message it sends. It keeps the open documents, by their address, and checks
// each one as it is opened and whenever it changes.
class LanguageServer {
public:
    // A document larger than this is not checked while it is typed.
    static constexpr qint64 largestChecked = qint64(64) << 20;

    // `encoding`: how positions are counted for a client that does not list the encodings it
    // takes, as the user chose it (none: UTF-16, the protocol's default). A client that lists
    // them gets UTF-8 where it lists it, else UTF-16; one that lists none and gives
    // "positionEncoding" in its initialization options gets that.
    explicit LanguageServer(std::function<void(const QByteArray&)> send,
                            std::optional<PositionEncoding> encoding = std::nullopt);

    // One message's body, taken (its memory is let go as soon as it is read).
    void handle(QByteArray body);
    // A header that could not be read, or a body too long to read.
    void handleUnreadable(const QString& problem);

    // Whether the client has sent "exit", and with what status the server should end: 0 after
    // a "shutdown", 1 without one.
    bool exited() const { return m_exited; }
    int exitStatus() const { return m_shutdown ? 0 : 1; }

private:
    void initialize(const QJsonValue& id, const QJsonObject& params);
    void request(const QJsonValue& id, const QString& method, const QJsonObject& params);
    void notification(const QString& method, QJsonObject params);
    void answer(const QJsonValue& id, const QJsonValue& result);
    void fail(const QJsonValue& id, int code, const QString& message);
    void notify(const QString& method, const QJsonObject& params);
    void handleParsed(QJsonDocument& document, const QJsonParseError& error);
    std::optional<QByteArray> textOf(QJsonValue& text);
    void check(const QString& uri, std::optional<QByteArray> text);
    void publish(const QString& uri, const QByteArray& diagnostics);
    QJsonValue answerFor(const QString& method, const QJsonObject& params, bool& known);

    std::function<void(const QByteArray&)> m_send;
    QByteArray m_longString; // the long string of the message being handled, taken out of it
    std::optional<PositionEncoding> m_chosenEncoding;
    PositionEncoding m_encoding = PositionEncoding::Utf16; // as agreed on by "initialize"
    bool m_initialized = false;
    bool m_shutdown = false;
    bool m_exited = false;
    QHash<QString, std::shared_ptr<SystemDocument>> m_documents; // none for one too large
};
