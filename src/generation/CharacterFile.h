#pragma once

#include "generation/Character.h"

#include <QByteArray>
#include <QString>
#include <optional>

// A character saved to a file of its own.

enum class CharacterFormat { PlainText, Markdown, Json };

// The format that a file name asks for by its extension (".txt", ".md", ".json", in any case),
// or chosen when it has none of these.
CharacterFormat formatForFile(const QString& path, CharacterFormat chosen);

// The name that the save dialog offers for the character's file: its name, a comma and its
// race and class entries ("Bramble Nimbletoe, Halfling Bard"), so that characters of one race
// and class are told apart; the race and class alone without a name, "Character" when it has
// none of them; then the format's extension. It is fit for a file name: in each part a "/"
// becomes "-", a control character (NUL and the rest of C0, DEL, C1) or a bidirectional
// control a blank, blanks run together and none is left at either end, no dot leads (no
// hidden file, no ".."), and the part before the extension is cut so that the whole has at
// most 64 characters (Unicode code points, none split).
QString suggestedFileName(const Character& character, CharacterFormat format);

// The file's content: the stat block, the Markdown form, or the JSON object and a line end,
// in UTF-8, of the character at `level`.
QByteArray characterFileContent(const Character& character, CharacterFormat format, int level = 1);

// Writes the file safely: a temporary file in the same folder, written, flushed and synced to
// the disk, then renamed over the target once it is whole, so that a failure at any step
// leaves the target as it was. The new file keeps the old one's mode and, where the process may
// set them, its owner and group. A name ending in ".stm" is refused, so that a character never
// replaces a system file, and so is a target that is not a regular file (a FIFO, a device, a
// socket, a folder, also behind a symbolic link). Gives the reason of a failure; a folder that
// cannot be written is named as such.
std::optional<QString> saveCharacter(const Character& character, const QString& path,
                                     CharacterFormat format, int level = 1);
