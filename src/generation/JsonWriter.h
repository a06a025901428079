#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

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

    const QByteArray& text() const { return out; }

private:
    void separate();

    QByteArray out;
    bool needsComma = false;
};
