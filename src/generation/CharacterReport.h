#pragma once

#include "generation/Character.h"

#include <QByteArray>
#include <QString>

// The written forms of a character, shared by the window's Copy and Save and by the
// command-line tool. No control character of the system file reaches a reader: the stat
// block, the Markdown and the CSV show it as U+FFFD (see printable), the JSON escapes it.

// A plain-text stat block to paste into notes, ending in a line end.
QString statBlock(const Character& character);
// One JSON object on one line, without a line end.
QByteArray characterJson(const Character& character);
// A Markdown stat block for a notes program: a heading, a table of the scores, the summary as
// lists. Text from the system file is escaped, so it shows as written.
QString characterMarkdown(const Character& character);
// CSV (RFC 4180) for spreadsheets: the header row and one row per character, each ending in
// CR LF. Text that a spreadsheet would take for a formula ("=", "+", "-", "@" first, once its
// control characters are U+FFFD) gets a "'" in front; the scores and modifiers are written as
// they are.
QString characterCsvHeader();
QString characterCsvRow(const Character& character);
