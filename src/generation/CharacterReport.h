#pragma once

#include "generation/Character.h"
#include "generation/JsonWriter.h"
#include "generation/KeptParts.h"

#include <QByteArray>
#include <QString>

// The written forms of a character, shared by the window's Copy and Save and by the
// command-line tool. Each shows the character at a level (1 to 20; see LevelFigures), which the
// character does not hold: the caller's setting, level 1 where none is given. No control character
// of the system file reaches a reader: the stat block, the Markdown, the HTML and the CSV show it
// as U+FFFD (see printable), the JSON escapes it.

// What a character's scores were rolled with, and in which system: the JSON's first members.
struct RollSettings {
    QString systemName;
    Method method = Method::Average;
    bool elite = false;

    bool operator==(const RollSettings& other) const = default;
};

// The parts of a character's written forms that follow from its class, its race or its roll
// settings alone, kept for the last few written: a batch of characters, which draws from a
// handful of classes and races, then makes each part once. The caller that writes the batch
// owns one and passes it to each write (kinsmith npc); a form written without one makes every
// part anew, byte for byte the same.
//
// A part is made from its key alone (a PickedClass, a PickedRace, a RollSettings), never from
// the rest of the character, and kept under the whole key compared by value, every member (a
// member added later too): a key that differs in anything is never served a part made for
// another. What a written form shows beyond its key is written anew each time: the figures of
// the level, which follow from the whole character, are no part of any key.
class WrittenParts {
private:
    friend void appendStatBlock(QByteArray& bytes, const Character& character, WrittenParts& parts,
                                int level);
    friend void writeCharacterJson(JsonWriter& json, const Character& character,
                                   WrittenParts& parts, int level);
    friend QString characterCsvRow(const Character& character, WrittenParts& parts, int level);

    KeptParts<PickedClass, QByteArray> m_statBlockClasses;
    KeptParts<PickedRace, QByteArray> m_statBlockRaces;
    KeptParts<RollSettings, QByteArray> m_jsonOpenings;
    KeptParts<PickedClass, QByteArray> m_jsonClasses;
    KeptParts<PickedRace, QByteArray> m_jsonRaces;
    KeptParts<PickedClass, QString> m_csvClasses;
};

// A plain-text stat block to paste into notes, ending in a line end: the name (where the
// character has one), the race and the class first, then the scores and the level's line
// (levelLine), the traits last as "Label: option" lines.
QString statBlock(const Character& character, int level = 1);
// The stat block appended to `bytes` in UTF-8, as statBlock(character).toUtf8() writes it.
void appendStatBlock(QByteArray& bytes, const Character& character, int level = 1);
void appendStatBlock(QByteArray& bytes, const Character& character, WrittenParts& parts,
                     int level = 1);
// One JSON object on one line, without a line end: the data of the character for programs,
// in the form that share/simple-kinsmith/kinsmith-npc.schema.json describes ("format":
// "kinsmith-npc", "formatVersion": characterJsonVersion). Version 2 added the figures of the
// level after the traits.
constexpr int characterJsonVersion = 2;
QByteArray characterJson(const Character& character, int level = 1);
// The same object written by `json`, after what it wrote before.
void writeCharacterJson(JsonWriter& json, const Character& character, int level = 1);
void writeCharacterJson(JsonWriter& json, const Character& character, WrittenParts& parts,
                        int level = 1);
// A Markdown stat block for a notes program: a heading (with the name), a table of the scores,
// the summary and the traits as lists. Text from the system file is escaped, so it shows as
// written.
QString characterMarkdown(const Character& character, int level = 1);
// A small HTML stat block for a program that pastes HTML: the name, race and class as a
// heading, a table of the scores and modifiers, the rest as a definition list. Text from the
// system file is escaped, so it shows as written.
QString characterHtml(const Character& character, int level = 1);
// CSV (RFC 4180) for spreadsheets: the header row and one row per character, each ending in
// CR LF; the name and the traits ("Label: option; ...") come last, empty without them. Text that a
// spreadsheet would take for a formula ("=", "+", "-", "@" first, once its control characters are
// U+FFFD) gets a "'" in front; the scores and modifiers are written as they are. The figures of
// the level come after the traits, so that the columns before them keep their places.
QString characterCsvHeader();
QString characterCsvRow(const Character& character, int level = 1);
QString characterCsvRow(const Character& character, WrittenParts& parts, int level = 1);
