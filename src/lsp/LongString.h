#pragma once

#include <QByteArray>

// A message that carries a document holds its text as one long JSON string. Qt's JSON classes
// would hold it as UTF-16, twice the document, and the text read from them twice again; so the
// longest string of a message, when it is long, is taken out of the body before the body is
// parsed, decoded straight to UTF-8, and a placeholder string is left in its place.

// A string of at least this many bytes in the body is taken out.
constexpr qsizetype longStringSize = 64 * 1024;
// What takes the place of the string taken out: a JSON string of one U+0000.
inline constexpr char longStringPlaceholder[] = "\"\\u0000\"";

// Takes the longest string out of `body`, if it has at least `least` bytes, is well formed and
// of valid UTF-8, and gives it decoded as UTF-8; gives nothing and leaves the body as it was
// otherwise. `literal`, when given, is set to the string as it stood in the body, quotes and all.
QByteArray takeLongString(QByteArray& body, qsizetype least = longStringSize,
                          QByteArray* literal = nullptr);
