#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// Writes one JSON object on one line, keys in the order they are added: into memory, for
// text(), or a block at a time to a sink, so that a document of any size takes the memory of
// one block.
class JsonWriter {
public:
    // Takes the bytes written so far, in order, when the block is full and at flush().
    using Sink = std::function<void(QByteArrayView)>;

    JsonWriter() = default;
    explicit JsonWriter(Sink sink);

    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(const char* name);

    JsonWriter& value(const QString& text) { return value(QStringView(text)); }
    JsonWriter& value(QStringView text);
    JsonWriter& value(const std::optional<QString>& text);
    JsonWriter& value(bool flag);
    JsonWriter& value(int number);
    JsonWriter& null();
    JsonWriter& strings(const QStringList& texts);
    // The first `count` bits of `bits`, from bit 0 up, as that many values true and false.
    JsonWriter& booleans(std::uint64_t bits, int count);
    // A value written before by a JsonWriter, put in as it is: a part that many objects share
    // is written once.
    JsonWriter& written(const QByteArray& json);

    // What is written, without a sink.
    QByteArray text() const { return QByteArray(m_buffer.get(), m_used); }
    // Hands what is written to the sink.
    void flush();
    QByteArrayView bytes() const { return {m_buffer.get(), m_used}; }
    // Forgets what is written and keeps the room.
    void clear()
    {
        m_used = 0;
        m_needsComma = false;
    }

private:
    // Room for `size` more bytes at the end of what is written.
    char* room(qsizetype size)
    {
        return m_capacity - m_used >= size ? m_buffer.get() + m_used : grow(size);
    }
    char* grow(qsizetype size);
    void put(char c) { *room(1) = c, ++m_used; }
    void put(const char* text, qsizetype size);
    void separate();

    qsizetype m_capacity = 2048; // one character of kinsmith npc
    std::unique_ptr<char[]> m_buffer{new char[size_t(m_capacity)]};
    qsizetype m_used = 0;
    bool m_needsComma = false;
    Sink m_sink;
};
