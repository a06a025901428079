#include "generation/JsonWriter.h"

#include "data/VectorCode.h"
#include "generation/ControlCharacters.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {
const char hex[] = "0123456789abcdef";

// "uXXXX" after the backslash.
char* unicodeEscape(char* out, char16_t c)
{
    *out++ = 'u';
    // Four hex digits, highest first: U+202E becomes "u202e".
    for (int shift = 12; shift >= 0; shift -= 4)
        *out++ = hex[(c >> shift) & 0xF];
    return out;
}

using ControlCharacters::plainAscii;
// The vector path writes each unit of plainAscii but '"' and '\\' as its byte: JSON escapes
// every unit below U+0020, and a unit from U+0080 up takes more than a byte.
static_assert(plainAscii.first >= 0x20 && plainAscii.last < 0x80);

// Writes text[0, size) as the inside of a JSON string, in UTF-8, and returns the end. Every
// control by isControlCharacter is escaped, as \uXXXX (a carriage return as \r), so that what a
// terminal or a viewer would act on reaches neither; so are '"', '\\', the tab and the line
// feed. A surrogate without its partner becomes "?", as QString::toUtf8 writes it.
char* writeEscaped(char* out, const char16_t* text, qsizetype size)
{
#if KINSMITH_SSE2
    // Signed compares: a unit from U+8000 up is below plainAscii.first.
    const __m128i first = _mm_set1_epi16(qint16(plainAscii.first)),
                  last = _mm_set1_epi16(qint16(plainAscii.last));
    const __m128i quote = _mm_set1_epi16(u'"'), backslash = _mm_set1_epi16(u'\\');
#endif
    for (qsizetype i = 0; i < size; ++i) {
#if KINSMITH_SSE2
        // Runs of printable ASCII without '"' or '\\', most of any text, eight units at a time.
        while (i + 8 <= size) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
            const __m128i special = _mm_or_si128(
                _mm_or_si128(_mm_cmplt_epi16(units, first), _mm_cmpgt_epi16(units, last)),
                _mm_or_si128(_mm_cmpeq_epi16(units, quote), _mm_cmpeq_epi16(units, backslash)));
            if (_mm_movemask_epi8(special))
                break;
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(units, units));
            out += 8;
            i += 8;
        }
        if (i >= size)
            break;
#endif
        const char16_t c = text[i];
        if (plainAscii.holds(c) && c != u'"' && c != u'\\') {
            *out++ = char(c);
        } else if (c < 0x20 || c == u'"' || c == u'\\' || isControlCharacter(c)) {
            *out++ = '\\';
            switch (c) {
            case u'"':
            case u'\\':
                *out++ = char(c);
                break;
            case u'\r':
                *out++ = 'r';
                break;
            case u'\n':
                *out++ = 'n';
                break;
            case u'\t':
                *out++ = 't';
                break;
            default:
                out = unicodeEscape(out, c);
            }
        } else if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && i + 1 < size &&
                   QChar::isLowSurrogate(text[i + 1])) {
            const char32_t code = QChar::surrogateToUcs4(c, text[++i]);
            *out++ = char(0xF0 | (code >> 18));
            *out++ = char(0x80 | ((code >> 12) & 0x3F));
            *out++ = char(0x80 | ((code >> 6) & 0x3F));
            *out++ = char(0x80 | (code & 0x3F));
        } else if (QChar::isSurrogate(c)) {
            *out++ = '?';
        } else {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        }
    }
    return out;
}
} // namespace

// m_capacity must be declared before m_buffer, whose allocation reads it. With an empty sink the
// whole text stays in memory.
JsonWriter::JsonWriter(Sink sink)
    : m_capacity(64 * 1024), m_buffer(new char[size_t(m_capacity)]), m_sink(std::move(sink))
{
}

void JsonWriter::flush()
{
    // The view points into the buffer, which is overwritten next, so the sink must use or copy the
    // bytes before it returns.
    if (m_sink && m_used > 0)
        m_sink(QByteArrayView(m_buffer.get(), m_used));
    m_used = 0;
}

// Makes room for `size` more bytes and returns where to write them. Pointers into the buffer taken
// before the call may be stale afterwards.
char* JsonWriter::grow(qsizetype size)
{
    if (m_sink) {
        flush();
        if (m_capacity >= size)
            return m_buffer.get();
    }
    // Doubling keeps the copying low over many small writes; the other bound serves one large
    // write. With 60000 bytes used of 65536, a request for 100000 gives 160000.
    m_capacity = std::max(2 * m_capacity, m_used + size);
    std::unique_ptr<char[]> larger(new char[size_t(m_capacity)]);
    std::memcpy(larger.get(), m_buffer.get(), size_t(m_used));
    m_buffer = std::move(larger);
    return m_buffer.get() + m_used;
}

void JsonWriter::put(const char* text, qsizetype size)
{
    std::memcpy(room(size), text, size_t(size));
    // Added only after room(), which may flush and set m_used back to 0.
    m_used += size;
}

void JsonWriter::separate()
{
    if (m_needsComma)
        put(',');
    // Set for whatever follows the coming item; beginObject, beginArray and key clear it again, as
    // no comma may follow "{", "[" or ":".
    m_needsComma = true;
}

JsonWriter& JsonWriter::beginObject()
{
    separate();
    put('{');
    m_needsComma = false;
    return *this;
}

JsonWriter& JsonWriter::endObject()
{
    put('}');
    // Needed after an empty object, where no member has set it: the next sibling still needs its
    // comma.
    m_needsComma = true;
    return *this;
}

JsonWriter& JsonWriter::beginArray()
{
    separate();
    put('[');
    m_needsComma = false;
    return *this;
}

JsonWriter& JsonWriter::endArray()
{
    put(']');
    m_needsComma = true;
    return *this;
}

// The name is copied without escaping, so it must hold no quote, backslash or control character.
JsonWriter& JsonWriter::key(const char* name)
{
    separate();
    put('"');
    put(name, qsizetype(std::strlen(name)));
    put("\":", 2);
    m_needsComma = false;
    return *this;
}

JsonWriter& JsonWriter::value(QStringView text)
{
    separate();
    put('"');
    // A piece at a time, with room for its longest escaped form (six bytes a unit), so that a
    // long text needs no room beyond its own.
    constexpr qsizetype piece = 4096;
    const char16_t* units = text.utf16();
    for (qsizetype at = 0; at < text.size();) {
        // A piece is at most 4097 units, or 24582 bytes escaped, which fits the initial buffer;
        // with a sink, a text of any length passes through without enlarging it.
        qsizetype length = std::min(piece, text.size() - at);
        if (at + length < text.size() && QChar::isHighSurrogate(units[at + length - 1]))
            ++length; // keep a surrogate pair together
        m_used = writeEscaped(room(6 * length), units + at, length) - m_buffer.get();
        at += length;
    }
    put('"');
    return *this;
}

JsonWriter& JsonWriter::value(const std::optional<QString>& text)
{
    return text ? value(*text) : null();
}

JsonWriter& JsonWriter::value(bool flag)
{
    separate();
    if (flag)
        put("true", 4);
    else
        put("false", 5);
    return *this;
}

JsonWriter& JsonWriter::value(int number)
{
    separate();
    char* at = room(16);
    // 16 bytes hold any 32-bit int, the longest being "-2147483648" with 11. to_chars writes no
    // terminating zero.
    m_used = std::to_chars(at, at + 16, number).ptr - m_buffer.get();
    return *this;
}

JsonWriter& JsonWriter::null()
{
    separate();
    put("null", 4);
    return *this;
}

namespace {
// The eight values of each byte, each after a comma: ",true,false,...", at most 48 bytes.
struct BooleanRuns {
    char text[256][48];
    unsigned char size[256];

    BooleanRuns()
    {
        for (int byte = 0; byte < 256; ++byte) {
            char* out = text[byte];
            for (int bit = 0; bit < 8; ++bit)
                out = (byte >> bit) & 1 ? std::copy_n(",true", 5, out)
                                        : std::copy_n(",false", 6, out);
            // The length varies from 40 for eight times true to 48 for eight times false, so it is
            // kept beside the text.
            size[byte] = static_cast<unsigned char>(out - text[byte]);
        }
    }
};
} // namespace

// Writes the lowest `count` bits, lowest first, as items of an array the caller has opened: bits 5
// with count 3 give true,false,true.
JsonWriter& JsonWriter::booleans(std::uint64_t bits, int count)
{
    if (count <= 0)
        return *this;
    // The first value goes through value(), which knows whether a comma is due; the later ones
    // always carry their own.
    value(bool(bits & 1));
    bits >>= 1;
    --count;
    static const BooleanRuns runs;
    // Room for every value and for a whole run past the end, as each run is copied whole.
    char* out = room(qsizetype(count) * 6 + 48);
    for (; count >= 8; count -= 8, bits >>= 8) {
        const auto byte = unsigned(bits & 0xFF);
        // A fixed size of 48 spares a length-dependent copy; the next run overwrites what lies
        // past this one's end.
        std::memcpy(out, runs.text[byte], 48);
        out += runs.size[byte];
    }
    for (; count > 0; --count, bits >>= 1)
        out = bits & 1 ? std::copy_n(",true", 5, out) : std::copy_n(",false", 6, out);
    m_used = out - m_buffer.get();
    return *this;
}

JsonWriter& JsonWriter::strings(const QStringList& texts)
{
    beginArray();
    for (const QString& text : texts)
        value(text);
    return endArray();
}

// Inserts finished JSON unchanged and unchecked, so it must be exactly one complete value.
JsonWriter& JsonWriter::written(const QByteArray& json)
{
    separate();
    put(json.constData(), json.size());
    return *this;
}
