#include "lsp/LongString.h"

#include "data/SystemFileReader.h"

namespace {
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The four hex digits at `at`, or -1.
int codeUnit(const char* at)
{
    int unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexDigit(at[i]);
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

// The range of the code picks the lead byte, and each further byte carries six bits: U+20AC gives
// E2 82 AC. Surrogates must be joined or refused before this, as decode does.
void appendUtf8(QByteArray& out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// The JSON string whose content is body[from, to) (between its quotes) as UTF-8; false when it
// holds what the JSON reader would take otherwise (a control character, a bad escape, a lone
// surrogate), which then stays for the JSON reader to judge.
bool decode(const QByteArray& body, qsizetype from, qsizetype to, QByteArray& out)
{
    Utf8Validator validator;
    if (!validator.feed(body.constData() + from, to - from) || !validator.isValid())
        return false;
    out.reserve(to - from);
    const char* data = body.constData();
    // The first byte not yet copied. Plain bytes are appended as a whole run at the next backslash
    // or at the end.
    qsizetype run = from;
    for (qsizetype at = from; at < to; ++at) {
        const unsigned char c = static_cast<unsigned char>(data[at]);
        if (c < 0x20)
            return false;
        if (c != '\\')
            continue;
        out.append(data + run, at - run);
        if (at + 1 >= to)
            return false;
        const char escape = data[++at];
        switch (escape) {
        case '"':
        case '\\':
        case '/':
            out += escape;
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'u': {
            // `at` is on the "u", so the digits are at + 1 to at + 4 and must lie before `to`. A
            // low surrogate with no high one before it is refused.
            const int unit = at + 4 < to ? codeUnit(data + at + 1) : -1;
            if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF))
                return false;
            at += 4;
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                const int low = at + 6 < to && data[at + 1] == '\\' && data[at + 2] == 'u'
                                    ? codeUnit(data + at + 3)
                                    : -1;
                if (low < 0xDC00 || low > 0xDFFF)
                    return false;
                at += 6;
                appendUtf8(out,
                           0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00));
            } else {
                appendUtf8(out, char32_t(unit));
            }
            break;
        }
        default:
            return false;
        }
        run = at + 1;
    }
    out.append(data + run, to - run);
    return true;
}
} // namespace

QByteArray takeLongString(QByteArray& body, qsizetype least, QByteArray* literal)
{
    if (body.size() < least)
        return {};
    // The strings of the body, found by their quotes: outside a string a quote opens one, inside
    // a backslash escapes the next character.
    qsizetype longestFrom = -1, longestTo = -1;
    const char* data = body.constData();
    const qsizetype size = body.size();
    for (qsizetype at = 0; at < size; ++at) {
        if (data[at] != '"')
            continue;
        const qsizetype from = at + 1;
        for (at = from; at < size && data[at] != '"'; ++at)
            if (data[at] == '\\')
                ++at;
        // No closing quote was found. A backslash as the last byte moves `at` to size + 1, hence
        // the comparison by >=.
        if (at >= size)
            return {};
        // Being strict, this keeps the first of equally long strings and never picks an empty one.
        if (at - from > longestTo - longestFrom) {
            longestFrom = from;
            longestTo = at;
        }
    }
    if (longestFrom < 0 || longestTo - longestFrom < least)
        return {};
    QByteArray text;
    if (!decode(body, longestFrom, longestTo, text))
        return {};
    // Copied before the body is replaced, since the bounds count in the old body.
    if (literal)
        *literal = body.mid(longestFrom - 1, longestTo - longestFrom + 2);
    // Both quotes go with the string, as the placeholder brings its own.
    body = body.left(longestFrom - 1) + longStringPlaceholder + body.mid(longestTo + 1);
    return text;
}
