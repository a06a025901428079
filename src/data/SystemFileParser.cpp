/*
 * Reads a system file line by line and hands what each line holds to a consumer, which also
 * supplies the records that list lines are parsed into. A reading starts with open or openBytes;
 * read then runs readLines, which follows the open section and passes its lines to readContent,
 * and turns a LoadError into a ReadFailure. Count lines set the table sizes that later list lines
 * are measured against, so a count belongs before its list. When a line fails, likelyCause may
 * replace the message with a plainer one. ForwardingConsumer passes the events on to two
 * consumers.
 */
#include "data/SystemFileParser.h"

#include "data/CountLine.h"
#include "data/LineReading.h"

namespace {
// How the messages name a table's lines, its count section and its list section.
struct TableWords {
    QString line;     // "race"
    QString lines;    // "races"
    QString countKey; // "RaceCount"
    QString listKey;  // "Races"
};

// The value of `table` is the index, so the entries must stand in the order of Table's values, as
// must those of m_slots.
const TableWords& wordsOf(Table table)
{
    static const std::array<TableWords, 3> words = {{
        {QStringLiteral("race"), QStringLiteral("races"), QStringLiteral("RaceCount"),
         QStringLiteral("Races")},
        {QStringLiteral("skill"), QStringLiteral("skills"), QStringLiteral("SkillCount"),
         QStringLiteral("Skills")},
        {QStringLiteral("class"), QStringLiteral("classes"), QStringLiteral("ClassCount"),
         QStringLiteral("Classes")},
    }};
    return words[size_t(table)];
}

const QString countRange = QStringLiteral("a count is a whole number from 1 to 32767");
} // namespace

// The sizes and the skill count of the earlier system hold until a count line replaces them, so a
// list without a count line of its own is measured against the carried-over table.
SystemFileParser::SystemFileParser(const GameSystem& carriedOver)
    : m_slots{qsizetype(carriedOver.races.size()), qsizetype(carriedOver.skills.size()),
              qsizetype(carriedOver.classes.size())},
      m_skillCount(carriedOver.skillCount)
{
}

bool SystemFileParser::open(const QString& path)
{
    // Only the section and the slot counter start afresh; the table sizes and the skill count stay
    // as they were before the call.
    m_section = Section::None;
    m_counter = 0;
    return m_reader.open(path);
}

void SystemFileParser::openBytes(const QByteArray& bytes)
{
    m_section = Section::None;
    m_counter = 0;
    m_reader.openBytes(bytes);
}

std::optional<ReadFailure> SystemFileParser::read(SystemFileConsumer& consumer)
{
    try {
        readLines(consumer);
    } catch (const LoadError& error) {
        // The line number is the reader's at the time of the failure, which is the line last read.
        return ReadFailure{error.kind, m_reader.lineNumber(), error.detail, error.column,
                           error.length};
    }
    // Reached by "//EOF" and by a file that just runs out of lines, but not after a failure: a
    // consumer that gets no endOfFile has seen only part of a file.
    consumer.endOfFile();
    return std::nullopt;
}

// An end line closes the section, and the line after it is read as a header (or "//EOF"), so
// an end line may not be the file's last line. In no section, a line is a header: its first
// two characters are passed over and the rest is the key.
void SystemFileParser::readLines(SystemFileConsumer& consumer)
{
    // The consumer is asked once, before the first line, so its answers hold for the whole
    // reading.
    m_abilities = consumer.readsAbilities() ? Race::Abilities::Read : Race::Abilities::Skipped;
    m_classSkills = consumer.readsClassSkills() ? CharacterClass::ClassSkills::Read
                                                : CharacterClass::ClassSkills::Skipped;
    QString line; // reused from line to line where no record or consumer keeps it
    while (!m_reader.atEnd()) {
        m_reader.readLine(line);
        // This test comes before any look at the section, so a line such as "//The End" closes a
        // section of notes too, and a header whose key ends in "End" is not read as a header here.
        if (isEndLine(line)) {
            m_section = Section::None;
            if (m_reader.atEnd())
                throw LoadError{FailureKind::ReadPastEnd,
                                QStringLiteral("the file ends right after the end line ") +
                                    quoted(line) +
                                    QStringLiteral("; write \"//EOF\" on a line after it")};
            // This line is not tested as an end line again: a second "//End" right after the first
            // is read as a header with the key "End", which opens an Unknown section.
            m_reader.readLine(line);
        }
        // It ends the reading inside an open section as well, and the lines after it are not read.
        if (line == QStringLiteral("//EOF"))
            return;
        if (m_section == Section::None) {
            if (line.isEmpty())
                throw LoadError{FailureKind::InvalidArgument,
                                QStringLiteral("a blank line where a header such as \"//Races\" "
                                               "or \"//EOF\" should be; the line after an end "
                                               "line must be one, so remove the blank line")};
            if (line.size() < 2)
                throw LoadError{FailureKind::InvalidArgument,
                                quoted(line) +
                                    QStringLiteral(" is too short for a header; a header "
                                                   "is \"//\" and a section's key, "
                                                   "such as \"//Races\"")};
            // A line of just two characters has an empty key, which gives None: the consumer is
            // told of it, and the next line is read as a header again.
            m_section = sectionOf(QStringView(line).mid(2));
            // Each header starts at slot 0, so a second "//Races" section asks the consumer for
            // the same slots as the first.
            m_counter = 0;
            m_headerLine = m_reader.lineNumber();
            consumer.sectionOpened(line, m_section, m_headerLine);
            continue;
        }
        try {
            readContent(consumer, line);
        } catch (LoadError& error) {
            // A line that fails as a count or a list line holds what the parsers saw of it.
            if (const QString cause = likelyCause(line); !cause.isEmpty()) {
                // The new message is about the whole line, so the column and length that pointed
                // at one field must not stay with it.
                error.detail = cause;
                error.column = 0;
                error.length = -1;
            }
            // The error was caught by reference and is thrown on as the same object, so read sees
            // the changes made above.
            throw;
        }
    }
}

// A list line is parsed into the record the consumer gives for its slot. The line's memory may
// go into that record, so that a long line is not held twice.
void SystemFileParser::readContent(SystemFileConsumer& consumer, QString& line)
{
    const int lineNumber = m_reader.lineNumber();
    switch (m_section) {
    case Section::System:
        consumer.systemNameRead(line, lineNumber);
        break;
    case Section::RaceCount:
        readCountLine(consumer, Table::Races, line);
        break;
    case Section::Races: {
        // The slot is checked before the consumer is asked for its record.
        checkSlot(Table::Races);
        Race& race = consumer.raceRecord(m_counter);
        // A line that fails partway leaves the record partly written, with raceRead not called and
        // the counter not moved on.
        race.parseLine(line, m_abilities);
        consumer.raceRead(race, m_counter, lineNumber);
        ++m_counter;
        break;
    }
    case Section::SkillCount:
        readCountLine(consumer, Table::Skills, line);
        break;
    case Section::Skills: {
        // The separator is looked for before the slot is checked, the other way round from races
        // and classes, so a skill line without a ";" is reported for that even when the table is
        // full.
        const qsizetype separator = findSeparator(
            line, 0, QStringLiteral("the skill's name"),
            QStringLiteral("a skill line is the name, \";\" and the key ability, such as "
                           "\"Climb;Str\""));
        checkSlot(Table::Skills);
        Skill& skill = consumer.skillRecord(m_counter);
        // The name has to be copied out before the line is cut or moved from below.
        assignText(skill.name, QStringView(line).left(separator));
        // The key ability takes the line's memory, unless the record has room of its own.
        const QStringView key = QStringView(line).mid(separator + 1);
        if (hasRoomOfItsOwn(skill.keyAbility, key.size())) {
            assignText(skill.keyAbility, key);
        } else {
            // For "Climb;Str" the separator is at 5, and dropping 6 characters leaves "Str". `key`
            // is a view into the line and must not be used from here on.
            line.remove(0, separator + 1);
            skill.keyAbility = std::move(line);
        }
        consumer.skillRead(skill, m_counter, lineNumber);
        ++m_counter;
        break;
    }
    case Section::ClassCount:
        readCountLine(consumer, Table::Classes, line);
        break;
    case Section::Classes: {
        checkSlot(Table::Classes);
        CharacterClass& record = consumer.classRecord(m_counter);
        // The line is read against the skill count known by now, so a SkillCount that comes after
        // the classes has no effect on them.
        record.parseLine(line, m_skillCount, m_classSkills, &m_recentTexts);
        // The flags begin where the parse found them, after the skill points and their ";".
        const int flagsColumn = record.flagsColumn();
        // With the flags at column 30, the first view covers columns 28 and 29 and the second the
        // rest. Both point into `line`, so they hold only while it is unchanged; a consumer that
        // keeps them longer needs copies.
        const ClassLineParts parts{line, QStringView(line).mid(flagsColumn - 2, 2), flagsColumn - 2,
                                   QStringView(line).mid(flagsColumn), flagsColumn};
        consumer.classRead(record, m_counter, parts, lineNumber);
        ++m_counter;
        break;
    }
    case Section::Notes:
        consumer.noteRead(line, lineNumber);
        break;
    case Section::NotesLink:
        consumer.linkRead(line, lineNumber);
        break;
    case Section::Names:
        consumer.namesRead(line, lineNumber);
        break;
    case Section::Traits:
        consumer.traitsRead(line, lineNumber);
        break;
    case Section::Saves:
        consumer.savesRead(line, lineNumber);
        break;
    case Section::Unknown:
        consumer.lineSkipped(line, lineNumber);
        break;
    // readLines takes the lines outside a section as headers and does not pass them here.
    case Section::None:
        break;
    }
}

// The count takes the number even when it is below 1, but only a count of at least 1 sizes
// the table.
void SystemFileParser::readCountLine(SystemFileConsumer& consumer, Table table, const QString& line)
{
    const qint16 count = readCount(line);
    if (table == Table::Skills)
        m_skillCount = count;
    // countRead comes before the range checks and tableSized after them: a count of 0 reaches the
    // consumer through the first call alone, and the table keeps its former size.
    consumer.countRead(table, count, m_reader.lineNumber());
    // The lowest qint16 has a failure kind of its own, though its message reads like that of any
    // other count below 1.
    if (count == -32768)
        throw LoadError{FailureKind::Overflow,
                        quoted(line) + QStringLiteral(" is below 1; ") + countRange};
    if (count < 1)
        throw LoadError{FailureKind::OutOfRange,
                        quoted(line) + QStringLiteral(" is below 1; ") + countRange};
    m_slots[size_t(table)] = count;
    consumer.tableSized(table, count, m_reader.lineNumber());
}

void SystemFileParser::failSlot(Table table) const
{
    const qsizetype slots = m_slots[size_t(table)];
    const TableWords& words = wordsOf(table);
    // readCountLine stores no count below 1, so a size of 0 means that no usable count was read
    // and none was carried over. Otherwise the list is too long: with a count of 2, the third race
    // line is told of "the 2 that RaceCount declares".
    if (slots == 0)
        throw LoadError{FailureKind::OutOfRange,
                        QStringLiteral("a ") + words.line + QStringLiteral(" line, but no ") +
                            words.countKey + QStringLiteral(" before it says how many ") +
                            words.lines + QStringLiteral(" there are; write a \"//") +
                            words.countKey + QStringLiteral("\" section before \"//") +
                            words.listKey + QStringLiteral("\"")};
    throw LoadError{FailureKind::OutOfRange,
                    QStringLiteral("more ") + words.line +
                        QStringLiteral(" lines than the %1 that ").arg(slots) + words.countKey +
                        QStringLiteral(" declares; raise the count, or remove this line")};
}

// Why a line of a count or list section that fails is likely wrong, when the line itself
// shows it: a header or an end line written where the open section goes on, one that a blank
// at its edge makes no header or end line, or a blank line in a list.
QString SystemFileParser::likelyCause(const QString& line) const
{
    const QStringView trimmed = withoutBlanks(line);
    const bool blankAtEdge = trimmed.size() != line.size();
    // With blanks at both edges the start is named. front() is reached only when a blank was
    // trimmed, so the line is not empty there.
    const QString edge = !blankAtEdge            ? QString()
                         : isBlank(line.front()) ? QStringLiteral("start")
                                                 : QStringLiteral("end");
    // Only an end line with a blank at its edge can turn up here, since readLines has already
    // taken those without one.
    if (blankAtEdge && isEndLine(trimmed))
        return quoted(line) + QStringLiteral(" is no end line, because of the blank at its ") +
               edge + QStringLiteral("; remove the blank");
    // Neither has a key to look up below: Saves, with value 12, uses the last index, 11, while
    // Unknown would reach past the end and None before the start.
    if (m_section == Section::None || m_section == Section::Unknown)
        return {};
    const QString key = sectionKeys()[size_t(m_section) - 1];
    const QString opened = QStringLiteral("the section \"") + key +
                           QStringLiteral("\" opened at line %1").arg(m_headerLine);
    if (trimmed.isEmpty()) {
        // Only the three list sections explain a blank line; elsewhere the empty result lets the
        // parser's own message stand.
        std::optional<Table> table;
        if (m_section == Section::Races)
            table = Table::Races;
        else if (m_section == Section::Skills)
            table = Table::Skills;
        else if (m_section == Section::Classes)
            table = Table::Classes;
        else
            return {};
        return (line.isEmpty() ? QStringLiteral("the line is blank")
                               : QStringLiteral("the line holds nothing but blanks")) +
               QStringLiteral(", but each line of ") + opened + QStringLiteral(" is a ") +
               wordsOf(*table).line +
               QStringLiteral(" line up to its \"//End\"; remove the blank line");
    }
    // Only known keys and "//Comment" pass, so a line such as "//Feats" among the races keeps the
    // message of the parse that failed.
    if (!looksLikeHeader(trimmed))
        return {};
    // Adding "//End" would not be enough here: as a header, " //Skills" loses its first two
    // characters and leaves the key "/Skills", which opens an Unknown section. So the message asks
    // for both changes.
    if (blankAtEdge)
        return quoted(line) + QStringLiteral(" is read as a line of ") + opened +
               QStringLiteral(", which has no \"//End\", and is no header because of the blank "
                              "at its ") +
               edge +
               QStringLiteral("; write \"//End\" on the line before this one and remove the "
                              "blank");
    return quoted(line) + QStringLiteral(" is read as a line of ") + opened +
           QStringLiteral(", which has no \"//End\"; write \"//End\" on the line before this "
                          "one");
}

// Here as in the calls below, the follower comes first, and if it throws, the owner does not get
// the event.
void ForwardingConsumer::sectionOpened(const QString& header, Section section, int line)
{
    m_follower.sectionOpened(header, section, line);
    m_owner.sectionOpened(header, section, line);
}

void ForwardingConsumer::countRead(Table table, qint16 count, int line)
{
    m_follower.countRead(table, count, line);
    m_owner.countRead(table, count, line);
}

void ForwardingConsumer::tableSized(Table table, qint16 slots, int line)
{
    m_follower.tableSized(table, slots, line);
    m_owner.tableSized(table, slots, line);
}

void ForwardingConsumer::raceRead(const Race& race, qint16 slot, int line)
{
    m_follower.raceRead(race, slot, line);
    m_owner.raceRead(race, slot, line);
}

void ForwardingConsumer::skillRead(const Skill& skill, qint16 slot, int line)
{
    m_follower.skillRead(skill, slot, line);
    m_owner.skillRead(skill, slot, line);
}

// The views in `parts` point into the line being read, which stays unchanged between the two
// calls.
void ForwardingConsumer::classRead(const CharacterClass& record, qint16 slot,
                                   const ClassLineParts& parts, int line)
{
    m_follower.classRead(record, slot, parts, line);
    m_owner.classRead(record, slot, parts, line);
}

// The text can be changed by whoever gets it, so the order matters: the follower sees it whole
// before the owner may take its memory. A follower that altered it would alter what the owner
// reads; the same goes for notes and links.
void ForwardingConsumer::systemNameRead(QString& text, int line)
{
    m_follower.systemNameRead(text, line);
    m_owner.systemNameRead(text, line);
}

void ForwardingConsumer::noteRead(QString& text, int line)
{
    m_follower.noteRead(text, line);
    m_owner.noteRead(text, line);
}

void ForwardingConsumer::linkRead(QString& text, int line)
{
    m_follower.linkRead(text, line);
    m_owner.linkRead(text, line);
}

// This text is const, as are those of saves, traits and skipped lines, so a consumer that wants to
// keep it makes its own copy.
void ForwardingConsumer::namesRead(const QString& text, int line)
{
    m_follower.namesRead(text, line);
    m_owner.namesRead(text, line);
}

void ForwardingConsumer::savesRead(const QString& text, int line)
{
    m_follower.savesRead(text, line);
    m_owner.savesRead(text, line);
}

void ForwardingConsumer::traitsRead(const QString& text, int line)
{
    m_follower.traitsRead(text, line);
    m_owner.traitsRead(text, line);
}

void ForwardingConsumer::lineSkipped(const QString& text, int line)
{
    m_follower.lineSkipped(text, line);
    m_owner.lineSkipped(text, line);
}

void ForwardingConsumer::endOfFile()
{
    m_follower.endOfFile();
    m_owner.endOfFile();
}
