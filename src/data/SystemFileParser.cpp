#include "data/SystemFileParser.h"

#include "data/CountLine.h"
#include "data/LineReading.h"

namespace {
// How the messages name a table's lines and its count section.
struct TableWords {
    QString line;     // "race"
    QString countKey; // "RaceCount"
};

const TableWords& wordsOf(Table table)
{
    static const std::array<TableWords, 3> words = {{
        {QStringLiteral("race"), QStringLiteral("RaceCount")},
        {QStringLiteral("skill"), QStringLiteral("SkillCount")},
        {QStringLiteral("class"), QStringLiteral("ClassCount")},
    }};
    return words[size_t(table)];
}
} // namespace

SystemFileParser::SystemFileParser(const GameSystem& carriedOver)
    : m_slots{qsizetype(carriedOver.races.size()), qsizetype(carriedOver.skills.size()),
              qsizetype(carriedOver.classes.size())},
      m_skillCount(carriedOver.skillCount)
{
}

bool SystemFileParser::open(const QString& path)
{
    m_section = Section::None;
    m_counter = 0;
    return m_reader.open(path);
}

std::optional<ReadFailure> SystemFileParser::read(SystemFileConsumer& consumer)
{
    try {
        readLines(consumer);
    } catch (const LoadError& error) {
        return ReadFailure{error.kind, m_reader.lineNumber(), error.detail};
    }
    consumer.endOfFile();
    return std::nullopt;
}

// An end line closes the section, and the line after it is read as a header (or "//EOF"), so
// an end line may not be the file's last line. In no section, a line is a header: its first
// two characters are passed over and the rest is the key.
void SystemFileParser::readLines(SystemFileConsumer& consumer)
{
    QString line; // reused from line to line where no record or consumer keeps it
    while (!m_reader.atEnd()) {
        m_reader.readLine(line);
        if (isEndLine(line)) {
            m_section = Section::None;
            if (m_reader.atEnd())
                throw LoadError{FailureKind::ReadPastEnd,
                                quoted(line) + QStringLiteral(" is the last line; \"//EOF\" or "
                                                              "another section must follow it")};
            m_reader.readLine(line);
        }
        if (line == QStringLiteral("//EOF"))
            return;
        if (m_section == Section::None) {
            if (line.size() < 2)
                throw LoadError{FailureKind::InvalidArgument,
                                quoted(line) + QStringLiteral(" where a section header such as "
                                                              "\"//Races\" should be")};
            m_section = sectionOf(QStringView(line).mid(2));
            m_counter = 0;
            consumer.sectionOpened(line, m_section, m_reader.lineNumber());
            continue;
        }
        readContent(consumer, line);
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
        checkSlot(Table::Races);
        Race& race = consumer.raceRecord(m_counter);
        race.parseLine(line);
        consumer.raceRead(race, m_counter, lineNumber);
        ++m_counter;
        break;
    }
    case Section::SkillCount:
        readCountLine(consumer, Table::Skills, line);
        break;
    case Section::Skills: {
        const qsizetype separator = findSeparator(line, 0, QStringLiteral("the skill's name"));
        checkSlot(Table::Skills);
        Skill& skill = consumer.skillRecord(m_counter);
        skill.name = line.left(separator);
        line.remove(0, separator + 1);
        skill.keyAbility = std::move(line);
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
        record.parseLine(line, m_skillCount);
        consumer.classRead(record, m_counter, line, lineNumber);
        ++m_counter;
        break;
    }
    case Section::Notes:
        consumer.noteRead(line, lineNumber);
        break;
    case Section::NotesLink:
        consumer.linkRead(line, lineNumber);
        break;
    case Section::Unknown:
        consumer.lineSkipped(line, lineNumber);
        break;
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
    consumer.countRead(table, count, m_reader.lineNumber());
    if (count == -32768)
        throw LoadError{FailureKind::Overflow,
                        QStringLiteral("the count -32768 leaves no room for its last slot")};
    if (count < 1)
        throw LoadError{FailureKind::OutOfRange,
                        quoted(line) + QStringLiteral(" is not a count of at least 1")};
    m_slots[size_t(table)] = count;
    consumer.tableSized(table, count, m_reader.lineNumber());
}

void SystemFileParser::checkSlot(Table table) const
{
    const qsizetype slots = m_slots[size_t(table)];
    const TableWords& words = wordsOf(table);
    if (slots == 0)
        throw LoadError{FailureKind::OutOfRange, QStringLiteral("a ") + words.line +
                                                     QStringLiteral(" line comes before any \"") +
                                                     words.countKey + QStringLiteral("\" section")};
    if (m_counter >= slots)
        throw LoadError{FailureKind::OutOfRange,
                        QStringLiteral("one ") + words.line +
                            QStringLiteral(" line more than the %1 that \"").arg(slots) +
                            words.countKey + QStringLiteral("\" declares")};
}
