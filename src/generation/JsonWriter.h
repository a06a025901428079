#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// Writes one JSON object on one line, keys in the order they are added.
class JsonWriter {
public:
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
    // A value written before by a JsonWriter, put in as it is: a part that many objects share
    // is written once.
    JsonWriter& written(const QByteArray& json);

    QByteArray text() const { return QByteArray(m_buffer.get(), m_used); }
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
};
