#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Writes one JSON object on one line, keys in the order they are added.
class JsonWriter {
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(const char* name);

    JsonWriter& value(const QString& text);
    JsonWriter& value(const std::optional<QString>& text);
    JsonWriter& value(bool flag);
    JsonWriter& value(int number);
    JsonWriter& null();
    JsonWriter& strings(const QStringList& texts);

    QByteArray text() const { return QByteArray(buffer.data(), used); }

private:
    // Room for `size` more bytes at the end of what is written.
    char* room(qsizetype size);
    void put(char c) { *room(1) = c, ++used; }
    void put(const char* text, qsizetype size);
    void separate();

    std::vector<char> buffer = std::vector<char>(2048); // one character of kinsmith npc
    qsizetype used = 0;
    bool needsComma = false;
};
