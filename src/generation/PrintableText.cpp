#include "generation/PrintableText.h"

#include "data/VectorCode.h"

#include <algorithm>
#include <bit>

using ControlCharacters::otherPlainAscii;
using ControlCharacters::plainAscii;

namespace {
#if KINSMITH_SSE2
// The fast paths below take a block of units at once where each is plain by the table: in
// plainAscii or one of otherPlainAscii. They find nothing the loops after them would not.

// Each 16-bit lane of `block` all ones where its unit is outside plainAscii.
inline __m128i outsidePlainAscii(__m128i block)
{
    // Signed compares: a unit from U+8000 up is below plainAscii.first.
    return _mm_or_si128(_mm_cmplt_epi16(block, _mm_set1_epi16(qint16(plainAscii.first))),
                        _mm_cmpgt_epi16(block, _mm_set1_epi16(qint16(plainAscii.last))));
}

// Each 16-bit lane of `block` all ones where its unit is a plain unit below 0x80.
inline __m128i plainAsciiUnits(__m128i block)
{
    // Saturated: a unit below plainAscii.first wraps around to a large unit.
    const __m128i beyond =
        _mm_subs_epu16(_mm_sub_epi16(block, _mm_set1_epi16(qint16(plainAscii.first))),
                       _mm_set1_epi16(qint16(plainAscii.last - plainAscii.first)));
    __m128i kept = _mm_cmpeq_epi16(beyond, _mm_setzero_si128());
    for (const char16_t unit : otherPlainAscii)
        kept = _mm_or_si128(kept, _mm_cmpeq_epi16(block, _mm_set1_epi16(qint16(unit))));
    return kept;
}
#endif

// The first control in units[0, size), or size.
qsizetype firstControl(const char16_t* units, qsizetype size)
{
    qsizetype at = 0;
#if KINSMITH_SSE2
    // Sixteen units at a time: only those outside printable ASCII (line feeds, a few others)
    // are looked at one by one.
    const auto outside = [](const char16_t* from) {
        return outsidePlainAscii(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
    };
    for (; at + 16 <= size; at += 16) {
        // One bit a unit.
        auto flagged = unsigned(
            _mm_movemask_epi8(_mm_packs_epi16(outside(units + at), outside(units + at + 8))));
        for (; flagged != 0; flagged &= flagged - 1)
            if (const qsizetype unit = at + std::countr_zero(flagged);
                isControlCharacter(units[unit]))
                return unit;
    }
#endif
    for (; at < size; ++at)
        if (isControlCharacter(units[at]))
            return at;
    return size;
}
} // namespace

QString printable(QString text)
{
    // Looked for without writing first: text from a system file rarely holds one, and a write
    // would copy the whole text.
    const qsizetype size = text.size();
    qsizetype at = firstControl(reinterpret_cast<const char16_t*>(text.constData()), size);
    if (at == size)
        return text;
    QChar* writable = text.data();
    for (; at < size; ++at)
        if (isControlCharacter(writable[at].unicode()))
            writable[at] = QChar(0xFFFD);
    return text;
}

void appendPrintableUtf8(QByteArray& bytes, QStringView text)
{
    const qsizetype start = bytes.size();
    bytes.resize(start + 3 * text.size()); // a unit takes at most three bytes, a pair four
    bytes.resize(writePrintableUtf8(bytes.data() + start, text) - bytes.constData());
}

char* writePrintableUtf8(char* out, QStringView text)
{
    const char16_t* units = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
#if KINSMITH_SSE2
        // Sixteen units of printable ASCII, tabs and line feeds, most of any text, at once.
        while (i + 16 <= size) {
            const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
            const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i + 8));
            if (_mm_movemask_epi8(_mm_and_si128(plainAsciiUnits(low), plainAsciiUnits(high))) !=
                0xFFFF)
                break;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(low, high));
            out += 16;
            i += 16;
        }
        while (i + 8 <= size) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
            if (_mm_movemask_epi8(plainAsciiUnits(block)) != 0xFFFF)
                break;
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(block, block));
            out += 8;
            i += 8;
        }
        if (i == size)
            break;
#endif
        // The rest of a short text of printable ASCII, a unit at a time.
        while (i < size && plainAscii.holds(units[i]))
            *out++ = char(units[i++]);
        if (i == size)
            break;
        const char16_t c = units[i];
        if (plainAscii.holds(c)) {
            *out++ = char(c);
        } else if (isControlCharacter(c)) {
            out = std::copy_n("\xEF\xBF\xBD", 3, out); // U+FFFD
        } else if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && i + 1 < size &&
                   QChar::isLowSurrogate(units[i + 1])) {
            const char32_t code = QChar::surrogateToUcs4(c, units[++i]);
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

char* writeLatin1PrintableUtf8(char* out, QLatin1StringView text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const unsigned char c = bytes[i];
        if (isControlCharacter(c)) {
            out = std::copy_n("\xEF\xBF\xBD", 3, out); // U+FFFD
        } else if (c < 0x80) {
            *out++ = char(c);
        } else {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        }
    }
    return out;
}
