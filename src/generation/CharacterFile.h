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

// The file's content: the stat block, the Markdown form, or the JSON object and a line end,
// in UTF-8.
QByteArray characterFileContent(const Character& character, CharacterFormat format);

// Writes the file safely: a temporary file in the same folder, renamed over the target once
// it is whole, so that a failure leaves the target as it was. A name ending in ".stm" is
// refused, so that a character never replaces a system file. Gives the reason of a failure.
std::optional<QString> saveCharacter(const Character& character, const QString& path,
                                     CharacterFormat format);
