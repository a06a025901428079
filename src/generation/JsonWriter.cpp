#include "JsonWriter.h"

void JsonWriter::separate()
{
    if (needsComma)
        out += ',';
    needsComma = true;
}

JsonWriter& JsonWriter::beginObject()
{
    separate();
    out += '{';
    needsComma = false;
    return *this;
}

JsonWriter& JsonWriter::endObject()
{
    out += '}';
    needsComma = true;
    return *this;
}

JsonWriter& JsonWriter::beginArray()
{
    separate();
    out += '[';
    needsComma = false;
    return *this;
}

JsonWriter& JsonWriter::endArray()
{
    out += ']';
    needsComma = true;
    return *this;
}

JsonWriter& JsonWriter::key(const char* name)
{
    separate();
    out += '"';
    out += name;
    out += "\":";
    needsComma = false;
    return *this;
}

JsonWriter& JsonWriter::value(const QString& text)
{
    separate();
    out += '"';
    for (const char byte : text.toUtf8()) {
        switch (byte) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(byte) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                out += escaped;
            } else {
                out += byte;
            }
        }
    }
    out += '"';
    return *this;
}

JsonWriter& JsonWriter::value(const std::optional<QString>& text)
{
    return text ? value(*text) : null();
}

JsonWriter& JsonWriter::value(bool flag)
{
    separate();
    out += flag ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::value(int number)
{
    separate();
    out += QByteArray::number(number);
    return *this;
}

JsonWriter& JsonWriter::null()
{
    separate();
    out += "null";
    return *this;
}

JsonWriter& JsonWriter::strings(const QStringList& texts)
{
    beginArray();
    for (const QString& text : texts)
        value(text);
    return endArray();
}
