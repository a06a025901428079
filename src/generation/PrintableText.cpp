#include "PrintableText.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {
bool isControl(char16_t unit)
{
    if (char16_t(unit - 0x20) < 0x5F) // printable ASCII, the bulk of any text
        return false;
    return (unit < 0x20 && unit != u'\t' && unit != u'\n') || char16_t(unit - 0x7F) < 0x21 ||
           isBidirectionalControl(unit);
}

// The first control in units[0, size), or size.
qsizetype firstControl(const char16_t* units, qsizetype size)
{
    qsizetype at = 0;
#ifdef __SSE2__
    // Printable ASCII sixteen units at a time; a block with anything else is looked at unit by
    // unit.
    const __m128i space = _mm_set1_epi16(0x20), tilde = _mm_set1_epi16(0x7E);
    const auto outsideAscii = [&](const char16_t* from) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        return _mm_or_si128(_mm_cmplt_epi16(block, space), _mm_cmpgt_epi16(block, tilde));
    };
    while (at + 16 <= size) {
        if (!_mm_movemask_epi8(
                _mm_or_si128(outsideAscii(units + at), outsideAscii(units + at + 8)))) {
            at += 16;
            continue;
        }
        for (const qsizetype end = at + 16; at < end; ++at)
            if (isControl(units[at]))
                return at;
    }
#endif
    for (; at < size; ++at)
        if (isControl(units[at]))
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
        if (isControl(writable[at].unicode()))
            writable[at] = QChar(0xFFFD);
    return text;
}
