#pragma once

#include <QString>
#include <QTest>
#include <algorithm>
#include <memory>

// Whether the unit is a character that a terminal or a viewer would act on: C0 but tab and
// line feed, DEL, C1, a bidirectional control (U+202A-U+202E, U+2066-U+2069). Written here
// apart from the program's own table, which the tests hold against it.
inline bool isListedControl(char16_t unit)
{
    return (unit < 0x20 && unit != u'\t' && unit != u'\n') || (unit >= 0x7F && unit <= 0x9F) ||
           (unit >= 0x202A && unit <= 0x202E) || (unit >= 0x2066 && unit <= 0x2069);
}

// Whether the text holds a character that isListedControl names.
inline bool holdsControl(const QString& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return isListedControl(c.unicode()); });
}

// The text for a failure's message, every character outside printable ASCII as an escape, so
// that a failing test sends no control character to the terminal either.
inline QByteArray readableText(const QString& text)
{
    const std::unique_ptr<char[]> shown(QTest::toString(text));
    return shown.get();
}
