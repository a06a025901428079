/*
 * Holds the slower or longer parts of reading a line: reporting a field's separator that is absent
 * or too far off, storing a field's text, and narrowing UTF-16 units to bytes.
 */
#include "data/LineReading.h"

#include "data/LoadError.h"

// Throws in either case and never returns. A negative `found` means there is no separator;
// otherwise the error marks the field's whole length.
void failSeparator(qsizetype from, qsizetype found, const QString& whatItEnds, const QString& form)
{
    if (found < 0)
        throw LoadError{FailureKind::InvalidArgument,
                        QStringLiteral("no \";\" after ") + whatItEnds + QStringLiteral("; ") +
                            form,
                        int(from)};
    throw LoadError{FailureKind::Overflow,
                    whatItEnds + QStringLiteral(" is longer than 32,766 characters; shorten it"),
                    int(from), int(found - from)};
}

void assignResizedText(QString& field, QStringView text)
{
    // Without room of its own the field takes a new string; otherwise its memory is written over.
    if (!hasRoomOfItsOwn(field, text.size())) {
        field = text.toString();
        return;
    }
    field.resize(text.size());
    std::copy(text.begin(), text.end(), field.data());
}

// `limit` must be a power of two, since the mask and the OR below test only the bits from it
// upward. `bytes` needs room for every unit, and after false its content is incomplete.
bool narrowToBytes(QStringView text, unsigned char* bytes, char16_t limit)
{
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype size = text.size();
    qsizetype i = 0;
#if KINSMITH_SSE2
    if (size >= 8) {
        const __m128i outside = _mm_set1_epi16(qint16(~(limit - 1)));
        const auto narrowEight = [&](qsizetype at) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes + at),
                             _mm_packus_epi16(block, block));
            const __m128i inside =
                _mm_cmpeq_epi16(_mm_and_si128(block, outside), _mm_setzero_si128());
            return _mm_movemask_epi8(inside) == 0xFFFF;
        };
        // For 13 units, the loop takes 0 to 7 and the last call 5 to 12.
        for (; i + 8 <= size; i += 8)
            if (!narrowEight(i))
                return false;
        // The last units as the last eight, some of them again.
        return i == size || narrowEight(size - 8);
    }
#endif
    char16_t any = 0;
    for (; i < size; ++i) {
        any |= units[i];
        bytes[i] = static_cast<unsigned char>(units[i]);
    }
    return any < limit;
}
