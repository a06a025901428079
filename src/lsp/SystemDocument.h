#pragma once

#include "data/SystemFileFormat.h"
#include "data/SystemFileParser.h"
#include "data/SystemFileWarnings.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <vector>

// How a client counts the characters of a position: in UTF-16 code units (the protocol's
// default) or in UTF-8 bytes.
enum class PositionEncoding { Utf16, Utf8 };

// One system file as an editor holds it, read once by the review (which finds the load's
// failure too) and kept as an outline of its sections and lines, which the editor's requests
// are answered from. Lines and characters count from 0, characters as the client counts them
// (UTF-16 code units or UTF-8 bytes). Every text it gives is printable(): a control or bidi
// character of the file is U+FFFD, as "kinsmith check" shows it.
class SystemDocument {
public:
    // Reads `text` (UTF-8) as the content of the file at path; the path places a relative link.
    SystemDocument(const QByteArray& text, const QString& path,
                   PositionEncoding encoding = PositionEncoding::Utf16);

    // The load's failure and every warning, as a JSON array of the protocol's Diagnostic
    // objects, written directly: a file may warn on each of its tens of thousands of lines.
    QByteArray diagnostics() const;
    // A Hover object, or null where there is nothing to tell.
    QJsonValue hover(int line, int character) const;
    QJsonArray completion(int line, int character) const;
    // DocumentSymbol objects: the sections, with their races, skills and classes, the races of
    // Names and the labels of Traits.
    QJsonArray symbols() const;
    QJsonArray foldingRanges() const;
    // The range of a Location in this document (without its address), or null.
    QJsonValue definition(int line, int character) const;

private:
    struct SectionEntry {
        int header; // lines from 1, as the reader counts them
        Section section;
        QString key;
        int lastLine; // the last line read in it
    };
    struct ListEntry {
        int line;
        Table table;
        qint16 slot;
        QString name;
        qint16 skillCount = 0; // a class line's: the skill count it is read with
        int skillTable = -1;   // a skill or class line's: its skills, in m_skillTables
    };
    struct CountEntry {
        int line;
        Table table;
        qint16 count;
        qsizetype listed = 0; // list lines of its table read after it, before the next count
    };
    struct SkillEntry {
        QString name;
        QString keyAbility;
        int line = 0; // 0 while the slot holds no skill
    };
    struct PersonEntry {
        int line;
        bool traits;  // a Traits line, else a Names line
        QString name; // the race or the label; empty for a line that is skipped
    };
    class Outline;

    // A position's character from the client's count to UTF-16 units of the line, and back.
    int unitsOf(int line, int character) const;
    qsizetype clientCount(int line, qsizetype units) const;
    QJsonObject clientRange(int line, qsizetype from, qsizetype to) const;
    QJsonObject hoverOf(const QString& text, int line, qsizetype from, qsizetype to) const;
    QJsonValue personHover(const PersonEntry& entry, const QString& text, int line) const;
    QString lineText(int line) const;
    qsizetype lineLength(int line) const; // in UTF-16 code units
    int sectionIndexAt(int line) const;   // -1 outside every section
    int sectionEnd(size_t index) const;   // the last line of the section, for folding
    const ListEntry* listEntryAt(int line) const;
    const CountEntry* countEntryAt(int line) const;
    static int flagSkill(const ListEntry& entry, const CharacterClass& record, const QString& text,
                         int character);

    PositionEncoding m_encoding;
    std::vector<QString> m_lines; // as the reader splits and decodes them
    SystemFileReview m_review;
    std::vector<SectionEntry> m_sections;
    std::vector<ListEntry> m_entries;
    std::vector<CountEntry> m_counts;
    std::vector<PersonEntry> m_people; // the lines of Names and Traits
    std::vector<std::vector<SkillEntry>> m_skillTables;
};
