#pragma once

#include "generation/ControlCharacters.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

// Text from a system file for a reader, a terminal or another program.

// The text with every control by isControlCharacter (control characters, bidirectional
// controls) as U+FFFD, so that a file can neither send escape sequences to a terminal nor turn a
// name around. Text without one comes back as it is, without a copy.
QString printable(QString text);
// Appends printable(text) in UTF-8, as toUtf8 writes it (a surrogate without its partner as
// "?"), without making either text: the written forms put their pieces straight into the bytes
// they write.
void appendPrintableUtf8(QByteArray& bytes, QStringView text);
// The same written at `out`, which has room for three bytes a unit of the text; returns the end
// of what it wrote.
char* writePrintableUtf8(char* out, QStringView text);
// The same for a text of Latin-1 bytes, each the unit of its value (U+0000 to U+00FF), as a
// short name is kept: at most three bytes a byte.
char* writeLatin1PrintableUtf8(char* out, QLatin1StringView text);
