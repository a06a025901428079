#pragma once

#include "data/VectorCode.h"

#include <QString>
#include <algorithm>

// A blank is a space or a tab: what the format allows around a count and reads as part of
// a name or a header.
inline bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The text without the blanks at its start and at its end.
inline QStringView withoutBlanks(QStringView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// The first ";" at or after `from`, or -1. Most fields are a few characters long: the first
// 32 units are looked at here, in the caller, before a search for long ones.
inline qsizetype indexOfSemicolon(QStringView line, qsizetype from)
{
    const auto* units = reinterpret_cast<const char16_t*>(line.data());
    const qsizetype near = std::min(line.size(), from + 32);
    qsizetype i = from;
#if KINSMITH_SSE2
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

// Throws the LoadError of findSeparator.
[[noreturn]] void failSeparator(qsizetype from, qsizetype found, const QString& whatItEnds,
                                const QString& form);

// Positions within a line are 16-bit: a ";" found 32,768 or more characters after the place
// where its search began is an overflow, not a position. Throws LoadError when there is none
// (invalid argument, naming what the ";" should end and, as `form`, how such a line reads).
inline qsizetype findSeparator(const QString& line, qsizetype from, const QString& whatItEnds,
                               const QString& form)
{
    const qsizetype found = indexOfSemicolon(line, from);
    if (found < 0 || found - from + 1 > 32767) [[unlikely]]
        failSeparator(from, found, whatItEnds, form);
    return found;
}

// Whether `text` holds memory of its own (shared with no other text) for `size` units, which
// it can be written over in: a record that each line of a table is read into in turn then
// takes no new memory.
inline bool hasRoomOfItsOwn(const QString& text, qsizetype size)
{
    return text.isDetached() && text.capacity() >= size;
}

// The same as assignText for a field of another length, or without room of its own.
void assignResizedText(QString& field, QStringView text);

// Sets `field` to `text`, in the memory it holds already when it has room of its own.
inline void assignText(QString& field, QStringView text)
{
    if (field.size() != text.size() || !field.isDetached()) {
        assignResizedText(field, text);
        return;
    }
    std::copy(text.begin(), text.end(), field.data()); // as long as the text before, as many are
}

// Writes the units of `text` as bytes, a byte a unit, at `bytes` (room for text.size()), when
// every unit is below `limit` (0x80 for ASCII, 0x100 for Latin-1); false, with `bytes` changed,
// for any other text.
bool narrowToBytes(QStringView text, unsigned char* bytes, char16_t limit);
