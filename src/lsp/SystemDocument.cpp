/*
 * Reads a system file's text once, in the constructor, and answers an editor's questions about it
 * from what that reading left behind. The review runs with an Outline as its consumer, which
 * records the sections, counts, list entries and skill tables in the order they are met; the text
 * is then split again to keep its lines. The const methods look up a line in those records, and
 * parse a race or class line anew where they need more than its name. The records number lines
 * from 1 and the protocol from 0, so the methods add or take off one at the border.
 */
#include "lsp/SystemDocument.h"

#include "data/LoadError.h"
#include "data/Race.h"
#include "data/SystemFileReader.h"
#include "generation/AttackBonus.h"

#include <QJsonObject>
#include <QSet>
#include <algorithm>

namespace {
// The order is that of the race adjustments: hover pairs the name at index i with `adjustment(i)`,
// so changing it would mislabel them.
const std::array<QString, 6> abilityNames = {QStringLiteral("Str"), QStringLiteral("Dex"),
                                             QStringLiteral("Con"), QStringLiteral("Int"),
                                             QStringLiteral("Wis"), QStringLiteral("Cha")};

// Both numbers count from 0, as the protocol wants. No change of position encoding is made here:
// `character` goes out as it came in.
QJsonObject position(int line, qsizetype character)
{
    return {{QStringLiteral("line"), line}, {QStringLiteral("character"), qint64(character)}};
}

QJsonObject range(int line, qsizetype from, qsizetype to)
{
    return {{QStringLiteral("start"), position(line, from)},
            {QStringLiteral("end"), position(line, to)}};
}

QJsonObject range(int fromLine, qsizetype from, int toLine, qsizetype to)
{
    return {{QStringLiteral("start"), position(fromLine, from)},
            {QStringLiteral("end"), position(toLine, to)}};
}

QString tableWord(Table table, bool many)
{
    switch (table) {
    case Table::Races:
        return many ? QStringLiteral("races") : QStringLiteral("race");
    case Table::Skills:
        return many ? QStringLiteral("skills") : QStringLiteral("skill");
    case Table::Classes:
        break;
    }
    return many ? QStringLiteral("classes") : QStringLiteral("class");
}

QString listKey(Table table)
{
    switch (table) {
    case Table::Races:
        return QStringLiteral("Races");
    case Table::Skills:
        return QStringLiteral("Skills");
    case Table::Classes:
        break;
    }
    return QStringLiteral("Classes");
}

// Only 1 takes the singular: 1 gives "1 skill", while 0 and 4 give "0 skills" and "4 skills".
QString counted(qsizetype n, Table table)
{
    return QString::number(n) + u' ' + tableWord(table, n != 1);
}

QString sectionDescription(Section section)
{
    switch (section) {
    case Section::None:
        return QStringLiteral("An empty key: the next line is read as a header again.");
    case Section::System:
        return QStringLiteral("The system's name, shown beside \"System Used:\"; the last line "
                              "counts.");
    case Section::RaceCount:
        return QStringLiteral("The number of races, a whole number from 1 to 32767.");
    case Section::Races:
        return QStringLiteral("One race a line: its name, six adjustments (Str, Dex, Con, Int, "
                              "Wis, Cha) and its abilities separated by \"\\\".");
    case Section::SkillCount:
        return QStringLiteral("The number of skills, a whole number from 1 to 32767; each class "
                              "line has one flag per skill.");
    case Section::Skills:
        return QStringLiteral("One skill a line: its name, \";\" and its key ability.");
    case Section::ClassCount:
        return QStringLiteral("The number of classes, a whole number from 1 to 32767.");
    case Section::Classes:
        return QStringLiteral("One class a line: name; hit die; attack progression; the save "
                              "letters of Fortitude, Reflex and Will; skill points; one flag "
                              "per skill.");
    case Section::Names:
        return QStringLiteral("The names of one race a line: the race as the race list shows it "
                              "(or \"*\" for every other race), \";\", the given names and, "
                              "where the race has them, \";\" and the family names, each list "
                              "separated by \"\\\".");
    case Section::Traits:
        return QStringLiteral("One trait a line: its label, \";\" and its options separated by "
                              "\"\\\"; every character gets one option of each.");
    case Section::Saves:
        return QStringLiteral("The save bases of one grade a line: \"Good\", \"Moderate\" or "
                              "\"Poor\", \";\" and the bases of levels 1 to 20 separated by "
                              "\"\\\"; the first line for a grade counts.");
    case Section::Notes:
        return QStringLiteral("Free notes, every line added to the notes box.");
    case Section::NotesLink:
        return QStringLiteral("One web address or document path, opened by the link; the last "
                              "line counts.");
    case Section::Unknown:
        break;
    }
    return QStringLiteral("A section that is not known: its lines are skipped.");
}

QJsonObject hoverOf(const QString& text, int line, qsizetype from, qsizetype to)
{
    return {{QStringLiteral("contents"),
             QJsonObject{{QStringLiteral("kind"), QStringLiteral("plaintext")},
                         {QStringLiteral("value"), text}}},
            {QStringLiteral("range"), range(line, from, to)}};
}

// Text as a JSON string: UTF-8, with the quote, the backslash and the control characters
// escaped.
void appendJsonString(QByteArray& out, const QString& text)
{
    static const char hex[] = "0123456789abcdef";
    const QByteArray bytes = text.toUtf8();
    out += '"';
    for (const char c : bytes) {
        // The cast matters where char is signed: the bytes of a non-ASCII letter would be negative
        // there, pass the test for less than 0x20 and be escaped as control characters. As
        // unsigned they are 0x80 or more and are copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

QString shown(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("(no name)") : name;
}
} // namespace

// Keeps the outline of what the review reads.
class SystemDocument::Outline final : public SystemFileConsumer {
public:
    // Holds a reference to a document still under construction and writes straight into its
    // members, so it must not outlive the constructor that makes it.
    explicit Outline(SystemDocument& document) : m_document(document) {}

    void sectionOpened(const QString& header, Section section, int line) override
    {
        // The first two characters are dropped from the key, and hover and symbols put "//" back
        // before it. The last line starts as the header itself, so a section with nothing read in
        // it still has a valid one.
        m_document.m_sections.push_back({line, section, header.mid(2), line});
    }
    void countRead(Table table, qint16 count, int line) override
    {
        // Kept for the class lines that follow, whose flags are counted against the skill count in
        // force where they stand.
        if (table == Table::Skills)
            m_skillCount = count;
        m_document.m_counts.push_back({line, table, count});
        // An index is kept, not a pointer, because `m_counts` may move its elements as it grows.
        m_lastCount[size_t(table)] = m_document.m_counts.size() - 1;
        read(line);
    }
    // A second skill table in the file is added beside the first instead of replacing it, so that
    // each skill or class entry can go on pointing, by index, to the table that was current when
    // it was read.
    void tableSized(Table table, qint16 slots, int /*line*/) override
    {
        if (table == Table::Skills)
            m_document.m_skillTables.emplace_back(size_t(slots));
    }
    // One scratch record serves every slot, here and for skills and classes: what the outline
    // needs is copied out when the record is reported as read, so the next line may overwrite it.
    Race& raceRecord(qint16 /*slot*/) override { return m_race; }
    bool readsAbilities() const override { return false; }
    bool readsClassSkills() const override { return false; }
    Skill& skillRecord(qint16 /*slot*/) override { return m_skill; }
    CharacterClass& classRecord(qint16 /*slot*/) override { return m_class; }
    void raceRead(const Race& race, qint16 slot, int line) override
    {
        listed(Table::Races, race.name(), slot, line);
    }
    // Relies on `tableSized` having come first for the skills, with more slots than `slot`: the
    // newest table is taken and indexed without a check. `listed` has to run before the last line,
    // since that line completes the entry `listed` has just added.
    void skillRead(const Skill& skill, qint16 slot, int line) override
    {
        listed(Table::Skills, skill.name, slot, line);
        auto& table = m_document.m_skillTables.back();
        table[size_t(slot)] = {skill.name, skill.keyAbility, line};
        m_document.m_entries.back().skillTable = int(m_document.m_skillTables.size()) - 1;
    }
    void classRead(const CharacterClass& record, qint16 slot, const ClassLineParts& /*parts*/,
                   int line) override
    {
        listed(Table::Classes, record.name(), slot, line);
        ListEntry& entry = m_document.m_entries.back();
        entry.skillCount = m_skillCount;
        // With no skill table so far this is 0 - 1 = -1, which hover and definition test for
        // before they use it as an index.
        entry.skillTable = int(m_document.m_skillTables.size()) - 1;
    }
    // These kinds of lines leave no entry; they only move the end of the current section, which
    // folding and the section lookup use.
    void systemNameRead(QString& /*text*/, int line) override { read(line); }
    void noteRead(QString& /*text*/, int line) override { read(line); }
    void linkRead(QString& /*text*/, int line) override { read(line); }
    void namesRead(const QString& /*text*/, int line) override { read(line); }
    void traitsRead(const QString& /*text*/, int line) override { read(line); }
    void savesRead(const QString& /*text*/, int line) override { read(line); }
    void lineSkipped(const QString& /*text*/, int line) override { read(line); }

private:
    void read(int line)
    {
        // A line read before the first header belongs to no section and leaves no trace here.
        if (!m_document.m_sections.empty())
            m_document.m_sections.back().lastLine = line;
    }

    void listed(Table table, const QString& name, qint16 slot, int line)
    {
        // Entries are appended as the lines are read, and so stand in rising line order. The
        // binary search in `listEntryAt` and the single pass in `symbols` both depend on that.
        m_document.m_entries.push_back({line, table, slot, name});
        // The entry is credited to the latest count of its table, so a count given twice has its
        // own tally each time. With no count yet the index is -1 and nothing is tallied.
        if (const qsizetype count = m_lastCount[size_t(table)]; count >= 0)
            ++m_document.m_counts[size_t(count)].listed;
        read(line);
    }

    SystemDocument& m_document;
    qint16 m_skillCount = 0;
    // Indexed by the value of Table, one place for each of Races, Skills and Classes; -1 means
    // that no count has been read. A new Table value would need a longer array.
    std::array<qsizetype, 3> m_lastCount{-1, -1, -1};
    Race m_race;
    Skill m_skill;
    CharacterClass m_class;
};

// The outline fills the sections, counts, entries and skill tables while `reviewSystemText` runs.
// None of the methods here changes them afterwards, so pointers into them hold as long as the
// document does.
SystemDocument::SystemDocument(const QByteArray& text, const QString& path)
{
    Outline outline(*this);
    m_review = reviewSystemText(text, path, GameSystem(), &outline);
    // The lines as the review read them, split by the reader's own rule.
    SystemFileReader reader;
    reader.openBytes(text);
    while (!reader.atEnd())
        m_lines.push_back(reader.readLine());
}

// `line` counts from 0. A line outside the text gives an empty string, so a position past the end
// needs no check by the caller; the test for a negative number must come before the cast to
// size_t.
QString SystemDocument::lineText(int line) const
{
    return line >= 0 && size_t(line) < m_lines.size() ? m_lines[size_t(line)] : QString();
}

qsizetype SystemDocument::lineLength(int line) const
{
    return line >= 0 && size_t(line) < m_lines.size() ? m_lines[size_t(line)].size() : 0;
}

// Gives a JSON array already written out as bytes, "[]" when there is nothing to report. Severity
// 2 is a warning and 1 an error in the protocol.
QByteArray SystemDocument::diagnostics() const
{
    struct Found {
        int line; // from 0
        int column;
        int length;
        int severity;
        QString code;
        QString message;
    };
    std::vector<Found> found;
    // A warning with no line of its own (0) is put at the very start of the document, with an
    // empty range.
    for (const SystemFileWarning& warning : m_review.warnings)
        found.push_back({std::max(warning.line - 1, 0), warning.line > 0 ? warning.column : 0,
                         warning.line > 0 ? warning.length : 0, 2, warning.code, warning.message});
    if (m_review.failure)
        found.push_back({std::max(m_review.failureLine - 1, 0), m_review.failureColumn,
                         m_review.failureLength, 1, failureKindName(*m_review.failure),
                         m_review.failureProblem});
    // Stable, so findings on one line keep the order they were added in, with the failure after
    // the warnings.
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& a, const Found& b) { return a.line < b.line; });
    QByteArray diagnostics = "[";
    for (const Found& diagnostic : found) {
        const qsizetype length = lineLength(diagnostic.line);
        // Ranges are cut to the line: on a line of 10 characters, column 8 with length 5 gives 8
        // to 10. A negative length means up to the end of the line.
        const qsizetype from = std::min<qsizetype>(diagnostic.column, length);
        const qsizetype to =
            diagnostic.length < 0 ? length : std::min<qsizetype>(from + diagnostic.length, length);
        const QByteArray line = QByteArray::number(diagnostic.line);
        // Only the opening bracket is there before the first finding, so the comma goes in from
        // the second one on.
        if (diagnostics.size() > 1)
            diagnostics += ',';
        diagnostics += "{\"range\":{\"start\":{\"line\":" + line +
                       ",\"character\":" + QByteArray::number(from) +
                       "},\"end\":{\"line\":" + line + ",\"character\":" + QByteArray::number(to) +
                       "}},\"severity\":" + QByteArray::number(diagnostic.severity) + ",\"code\":";
        appendJsonString(diagnostics, diagnostic.code);
        diagnostics += ",\"source\":\"kinsmith\",\"message\":";
        appendJsonString(diagnostics, diagnostic.message);
        diagnostics += '}';
    }
    return diagnostics + ']';
}

int SystemDocument::sectionIndexAt(int line) const
{
    const auto after = std::upper_bound(m_sections.begin(), m_sections.end(), line,
                                        [](int l, const SectionEntry& s) { return l < s.header; });
    if (after == m_sections.begin())
        return -1;
    const size_t index = size_t(after - m_sections.begin()) - 1;
    return line <= sectionEnd(index) ? int(index) : -1;
}

// A section runs to the line before the next header, which is its end line, or else to the
// line after the last one read in it.
int SystemDocument::sectionEnd(size_t index) const
{
    if (index + 1 < m_sections.size())
        return m_sections[index + 1].header - 1;
    return std::min(m_sections[index].lastLine + 1, int(m_lines.size()));
}

// `line` counts from 1. The search finds the first entry at or after the line, so the line has to
// be compared again: without that, a blank line would give the entry below it.
const SystemDocument::ListEntry* SystemDocument::listEntryAt(int line) const
{
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), line,
                                     [](const ListEntry& e, int l) { return e.line < l; });
    return at != m_entries.end() && at->line == line ? &*at : nullptr;
}

const SystemDocument::CountEntry* SystemDocument::countEntryAt(int line) const
{
    const auto at = std::lower_bound(m_counts.begin(), m_counts.end(), line,
                                     [](const CountEntry& e, int l) { return e.line < l; });
    return at != m_counts.end() && at->line == line ? &*at : nullptr;
}

// The skill that the flag at `character` stands for: -1 off the flags, -2 past the skill count.
int SystemDocument::flagSkill(const ListEntry& entry, const CharacterClass& record,
                              const QString& text, int character)
{
    // `record` must have been parsed from this same `text`, or the column would not fit. With
    // flags from column 30 and 4 skills, character 32 gives skill 2, character 34 gives -2 if the
    // text reaches that far, and character 29 or the end of the text gives -1.
    const int start = record.flagsColumn();
    if (character < start || character >= text.size())
        return -1;
    return character - start < entry.skillCount ? character - start : -2;
}

// The header is tried first, then a count, then a list entry; a line that is none of these gives
// null. `character` matters only on a class line, where each flag has a text of its own.
QJsonValue SystemDocument::hover(int line, int character) const
{
    const int fileLine = line + 1;
    const QString text = lineText(line);
    const int sectionIndex = sectionIndexAt(fileLine);
    if (sectionIndex < 0)
        return QJsonValue::Null;
    const SectionEntry& section = m_sections[size_t(sectionIndex)];
    if (section.header == fileLine)
        return hoverOf(QString(u"//" + section.key + QStringLiteral(": ") +
                               sectionDescription(section.section)),
                       line, 0, text.size());
    if (const CountEntry* count = countEntryAt(fileLine)) {
        const QString value = counted(count->count, count->table) +
                              QStringLiteral("; the section \"") + listKey(count->table) +
                              QStringLiteral("\" after it lists ") + QString::number(count->listed);
        return hoverOf(value, line, 0, text.size());
    }
    const ListEntry* entry = listEntryAt(fileLine);
    if (!entry)
        return QJsonValue::Null;
    if (entry->table == Table::Races) {
        // The entry keeps only the name, so the line is parsed again for the adjustments. A line
        // that does not parse gives no hover instead of an exception for the caller.
        Race race;
        try {
            race.parseLine(QString(text));
        } catch (const LoadError&) {
            return QJsonValue::Null;
        }
        QStringList adjustments;
        // QString::number writes a minus but no plus, so the plus is added by hand: 2 gives "Str
        // +2", 0 gives "Str +0" and -2 gives "Str -2".
        for (int i = 0; i < 6; ++i)
            adjustments.append(abilityNames[size_t(i)] + u' ' +
                               (race.adjustment(i) >= 0 ? QStringLiteral("+") : QString()) +
                               QString::number(race.adjustment(i)));
        return hoverOf(QStringLiteral("Race ") + shown(race.name()) + u'\n' +
                           adjustments.join(QStringLiteral(", ")),
                       line, 0, text.size());
    }
    if (entry->table == Table::Skills) {
        if (entry->skillTable < 0)
            return QJsonValue::Null;
        // The slot is a valid index here, because `skillRead` set both the slot and the table of
        // this entry together. It counts from 0 and is shown from 1.
        const std::vector<SkillEntry>& skills = m_skillTables[size_t(entry->skillTable)];
        return hoverOf(
            QStringLiteral("Skill %1 of %2, key ability ").arg(entry->slot + 1).arg(skills.size()) +
                skills[size_t(entry->slot)].keyAbility,
            line, 0, text.size());
    }
    CharacterClass record;
    try {
        // Parsed with the skill count that was in force at this line, not the file's last one, so
        // the flags mean what they meant in the review.
        record.parseLine(text, entry->skillCount);
    } catch (const LoadError&) {
        return QJsonValue::Null;
    }
    const std::vector<SkillEntry>* skills =
        entry->skillTable >= 0 ? &m_skillTables[size_t(entry->skillTable)] : nullptr;
    // Falls back on a number when there is no table, the skill is past its end or its slot was
    // never filled: skill 6 is then shown as "skill 7".
    const auto skillName = [&](int skill) {
        if (skills && size_t(skill) < skills->size() && (*skills)[size_t(skill)].line > 0)
            return (*skills)[size_t(skill)].name;
        return QStringLiteral("skill %1").arg(skill + 1);
    };
    const qsizetype flagsStart = record.flagsColumn();
    const int flag = flagSkill(*entry, record, text, character);
    // With 4 skills, the fifth flag gives "Flag 5 is past the 4 skills and is ignored". The range
    // is that one character, so the client asks again when the pointer moves to the next flag.
    if (flag == -2)
        return hoverOf(QStringLiteral("Flag %1 is past the %2 and is ignored")
                           .arg(character - flagsStart + 1)
                           .arg(counted(entry->skillCount, Table::Skills)),
                       line, character, character + 1);
    if (flag >= 0) {
        QString value =
            QStringLiteral("Flag %1: ").arg(flag + 1) + skillName(flag) +
            (record.isClassSkill(qint16(flag)) ? QStringLiteral(", a class skill of ")
                                               : QStringLiteral(", not a class skill of ")) +
            shown(record.name());
        // Fewer flags than skills were written: with 6 flags for 10 skills, the sixth also answers
        // for skills 7 to 10.
        if (character == text.size() - 1 && text.size() - flagsStart < entry->skillCount)
            value += QStringLiteral("; the last flag, it stands for the remaining skills too");
        return hoverOf(value, line, character, character + 1);
    }
    QStringList classSkills;
    // Goes over the skill count and not the flags written, so skills covered only by the last flag
    // are listed too.
    for (int skill = 0; skill < entry->skillCount; ++skill)
        if (record.isClassSkill(qint16(skill)))
            classSkills.append(skillName(skill));
    // Each `arg` binds to the literal right before it, ahead of the plus signs. A "%1" in a name
    // from the file is therefore never taken for a place to fill in.
    const QString value =
        QStringLiteral("Class ") + shown(record.name()) + QStringLiteral("\nHit die: ") +
        record.hitDie() + QStringLiteral("\nAttack progression: ") +
        record.attackProgressionText() + QStringLiteral(" (") +
        attackProgressionName(record.attackProgression()) + QStringLiteral(", ") +
        attackBonusText(record.attackProgression(), highestLevel) +
        QStringLiteral(" at level %1)\nSaves: Fortitude ").arg(highestLevel) +
        saveGradeName(record.fortitude()) + QStringLiteral(", Reflex ") +
        saveGradeName(record.reflex()) + QStringLiteral(", Will ") + saveGradeName(record.will()) +
        QStringLiteral("\nSkill points: %1 + Int modifier per level").arg(record.skillPoints()) +
        QStringLiteral("\nClass skills (%1 of %2): ")
            .arg(classSkills.size())
            .arg(entry->skillCount) +
        (classSkills.isEmpty() ? QStringLiteral("none") : classSkills.join(QStringLiteral(", ")));
    return hoverOf(value, line, 0, text.size());
}

QJsonArray SystemDocument::completion(int line, int character) const
{
    const QString text = lineText(line);
    const QStringView typed = QStringView(text).left(character);
    // The edit replaces what stands between `from` and the cursor and leaves the text after the
    // cursor alone: with "//Ra" typed, columns 0 to 4 become "//Races".
    const auto item = [&](const QString& label, qsizetype from, int kind) {
        return QJsonObject{{QStringLiteral("label"), label},
                           {QStringLiteral("kind"), kind},
                           {QStringLiteral("textEdit"),
                            QJsonObject{{QStringLiteral("range"), range(line, from, character)},
                                        {QStringLiteral("newText"), label}}}};
    };
    QJsonArray items;
    // Tested before the section is looked up, so headers are offered inside a section as well as
    // outside of them all. A space ends the offer.
    if (typed.startsWith(u"//") && !typed.contains(u' ')) {
        constexpr int keyword = 14;
        for (const QString& key : sectionKeys())
            items.append(item(QString(u"//" + key), 0, keyword));
        items.append(item(QStringLiteral("//End"), 0, keyword));
        items.append(item(QStringLiteral("//EOF"), 0, keyword));
        return items;
    }
    const int sectionIndex = sectionIndexAt(line + 1);
    if (sectionIndex < 0 || m_sections[size_t(sectionIndex)].header == line + 1)
        return items;
    const Section section = m_sections[size_t(sectionIndex)].section;
    // Only the first field names a race. Past the ";" this is passed over and the list comes back
    // empty, since the given and family names are free text.
    if (section == Section::Names && !typed.contains(u';')) {
        // The races the file lists, each once, and "*" for every other race.
        constexpr int enumMember = 20;
        QSet<QString> offered;
        for (const ListEntry& entry : m_entries)
            if (entry.table == Table::Races && !entry.name.isEmpty() &&
                !offered.contains(entry.name)) {
                offered.insert(entry.name);
                items.append(item(entry.name, 0, enumMember));
            }
        items.append(item(QStringLiteral("*"), 0, enumMember));
        return items;
    }
    // Nothing is offered for the skill's name itself. With "Climb;St" typed the separator is at 5,
    // so columns 6 to 8 are replaced by the ability.
    if (section == Section::Skills) {
        const qsizetype separator = typed.indexOf(u';');
        if (separator >= 0) {
            constexpr int value = 12;
            for (const QString& ability : abilityNames)
                items.append(item(ability, separator + 1, value));
            items.append(item(QStringLiteral("None"), separator + 1, value));
        }
    }
    return items;
}

QJsonArray SystemDocument::symbols() const
{
    QJsonArray sections;
    // Not reset for each section: entries and sections both rise by line, so one pass hands every
    // section its own entries.
    auto entry = m_entries.begin();
    for (size_t index = 0; index < m_sections.size(); ++index) {
        const SectionEntry& section = m_sections[index];
        // Keeps the end from falling before the header, which would give the client a range that
        // runs backwards.
        const int end = std::max(sectionEnd(index), section.header);
        const qsizetype headerLength = lineLength(section.header - 1);
        QJsonArray children;
        for (; entry != m_entries.end() && entry->line <= end; ++entry) {
            constexpr int structKind = 23, fieldKind = 8, classKind = 5;
            const int kind = entry->table == Table::Races    ? structKind
                             : entry->table == Table::Skills ? fieldKind
                                                             : classKind;
            // Also caps the selection below, as the protocol requires a symbol's selection range
            // to lie within its full range.
            const qsizetype length = lineLength(entry->line - 1);
            children.append(QJsonObject{
                {QStringLiteral("name"), shown(entry->name)},
                {QStringLiteral("kind"), kind},
                {QStringLiteral("range"), range(entry->line - 1, 0, length)},
                {QStringLiteral("selectionRange"),
                 range(entry->line - 1, 0, std::min(entry->name.size(), length))},
            });
        }
        constexpr int namespaceKind = 3;
        const qsizetype endLength = lineLength(end - 1);
        QJsonObject symbol{
            {QStringLiteral("name"), QString(u"//" + section.key)},
            {QStringLiteral("kind"), namespaceKind},
            {QStringLiteral("range"), range(section.header - 1, 0, end - 1, endLength)},
            {QStringLiteral("selectionRange"), range(section.header - 1, 0, headerLength)},
        };
        if (!children.isEmpty())
            symbol.insert(QStringLiteral("children"), children);
        sections.append(symbol);
    }
    return sections;
}

QJsonArray SystemDocument::foldingRanges() const
{
    QJsonArray ranges;
    for (size_t index = 0; index < m_sections.size(); ++index) {
        const int end = sectionEnd(index);
        if (end > m_sections[index].header)
            ranges.append(QJsonObject{{QStringLiteral("startLine"), m_sections[index].header - 1},
                                      {QStringLiteral("endLine"), end - 1}});
    }
    return ranges;
}

// Leads from a flag on a class line to the line of the skill it stands for. The result holds only
// a range, so the caller has to add which document it is in.
QJsonValue SystemDocument::definition(int line, int character) const
{
    const ListEntry* entry = listEntryAt(line + 1);
    if (!entry || entry->table != Table::Classes || entry->skillTable < 0)
        return QJsonValue::Null;
    const QString text = lineText(line);
    CharacterClass record;
    try {
        record.parseLine(text, entry->skillCount);
    } catch (const LoadError&) {
        return QJsonValue::Null;
    }
    const int flag = flagSkill(*entry, record, text, character);
    const std::vector<SkillEntry>& skills = m_skillTables[size_t(entry->skillTable)];
    // A negative flag covers both a position off the flags and one past the skill count. A line of
    // 0 marks a slot no skill was read into, which has no place to go to.
    if (flag < 0 || size_t(flag) >= skills.size() || skills[size_t(flag)].line == 0)
        return QJsonValue::Null;
    const int skillLine = skills[size_t(flag)].line - 1;
    return QJsonObject{
        {QStringLiteral("range"), range(skillLine, 0, skills[size_t(flag)].name.size())}};
}
