#include "data/LineReading.h"

#include "data/LoadError.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

qsizetype indexOfSemicolon(QStringView line, qsizetype from)
{
    // Most fields are a few characters long: looked for here before the search for long ones.
    const auto* units = reinterpret_cast<const char16_t*>(line.data());
    const qsizetype near = std::min(line.size(), from + 32);
    qsizetype i = from;
#ifdef __SSE2__
    const __m128i semicolon = _mm_set1_epi16(u';');
    for (; i + 8 <= near; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        if (const int found = _mm_movemask_epi8(_mm_cmpeq_epi16(block, semicolon)))
            return i + __builtin_ctz(unsigned(found)) / 2;
    }
#endif
    for (; i < near; ++i)
        if (units[i] == u';')
            return i;
    return near < line.size() ? line.indexOf(u';', near) : -1;
}

qsizetype findSeparator(const QString& line, qsizetype from, const QString& whatItEnds,
                        const QString& form)
{
    const qsizetype found = indexOfSemicolon(line, from);
    if (found < 0)
        throw LoadError{FailureKind::InvalidArgument,
                        QStringLiteral("no \";\" after ") + whatItEnds + QStringLiteral("; ") +
                            form,
                        int(from)};
    if (found - from + 1 > 32767)
        throw LoadError{FailureKind::Overflow,
                        whatItEnds +
                            QStringLiteral(" is longer than 32,766 characters; shorten it"),
                        int(from), int(found - from)};
    return found;
}

void assignText(QString& field, QStringView text)
{
    if (!hasRoomOfItsOwn(field, text.size())) {
        field = text.toString();
        return;
    }
    if (field.size() != text.size()) // as long as the text before, as many names are
        field.resize(text.size());
    std::copy(text.begin(), text.end(), field.data());
}
