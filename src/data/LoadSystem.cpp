#include "data/LoadSystem.h"

#include "data/PersonLines.h"
#include "data/SystemFileParser.h"
#include "data/WarningList.h"

#include <QSet>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Fills the system from what the parser reads.
class Load final : public SystemFileConsumer {
public:
    Load(GameSystem& system, RecordsKept kept, const SystemFileParser& parser)
        : m_system(system), m_kept(kept), m_records(kept != RecordsKept::None),
          m_namesKept(m_records ? std::numeric_limits<qsizetype>::max() : namesKeptWithoutRecords),
          m_parser(parser)
    {
        if (kept == RecordsKept::AllButClassSkills)
            m_classLines.assign(system.classes.size(), {});
    }

    void countRead(Table table, qint16 count, int /*line*/) override
    {
        switch (table) {
        case Table::Races:
            m_system.raceCount = count;
            break;
        case Table::Skills:
            m_system.skillCount = count;
            break;
        case Table::Classes:
            m_system.classCount = count;
            break;
        }
    }

    void tableSized(Table table, qint16 slots, int /*line*/) override
    {
        const size_t records = m_records ? size_t(slots) : 0;
        switch (table) {
        case Table::Races:
            m_system.races.assign(records, {});
            m_system.raceNames.reserve(std::min<qsizetype>(slots, m_namesKept));
            break;
        case Table::Skills:
            m_system.skills.assign(records, {});
            break;
        case Table::Classes:
            m_system.classes.assign(records, {});
            if (m_kept == RecordsKept::AllButClassSkills)
                m_classLines.assign(records, {});
            m_system.classNames.reserve(std::min<qsizetype>(slots, m_namesKept));
            break;
        }
    }

    // Without records kept, each line is read into a scratch record, which a line that reads
    // fills whole, in the memory the line before left it.
    bool readsAbilities() const override { return m_records; }
    bool readsClassSkills() const override { return m_kept == RecordsKept::All; }

    Race& raceRecord(qint16 slot) override { return m_records ? m_system.raceAt(slot) : m_race; }
    Skill& skillRecord(qint16 slot) override
    {
        return m_records ? m_system.skills.at(size_t(slot)) : m_skill;
    }
    CharacterClass& classRecord(qint16 slot) override
    {
        if (!m_records)
            return m_class;
        // A line that fails leaves its record without flags, and no line to read them from.
        if (m_kept == RecordsKept::AllButClassSkills)
            m_classLines[size_t(slot)] = {};
        return m_system.classAt(slot);
    }

    // Without records, a name beyond the first ones is only counted: the scratch record's name
    // is then held by no list, and the next line is read into its memory.
    void raceRead(const Race& race, qint16 /*slot*/, int /*line*/) override
    {
        if (m_racesListed++ < m_namesKept)
            m_system.raceNames.append(race.name());
    }

    void classRead(const CharacterClass& record, qint16 slot, const ClassLineParts& /*parts*/,
                   int line) override
    {
        if (m_classesListed++ < m_namesKept)
            m_system.classNames.append(record.name());
        if (m_kept == RecordsKept::AllButClassSkills)
            m_classLines[size_t(slot)] = {m_parser.lineStart(), line, m_parser.skillCount()};
    }

    std::vector<ClassLines::Line> takeClassLines() { return std::move(m_classLines); }

    qsizetype racesListed() const { return m_racesListed; }
    qsizetype classesListed() const { return m_classesListed; }

    void systemNameRead(QString& text, int /*line*/) override { m_system.name = std::move(text); }
    void noteRead(QString& text, int /*line*/) override
    {
        m_system.notes += text + QStringLiteral("\r\n");
    }
    void linkRead(QString& text, int /*line*/) override { m_system.link = std::move(text); }

    // The first line for a race or a label wins; a line that does not fit is skipped.
    void namesRead(const QString& text, int /*line*/) override
    {
        PersonLine<NameList> reading = readNamesLine(text);
        if (reading.kept && !m_namedRaces.contains(reading.kept->race)) {
            m_namedRaces.insert(reading.kept->race);
            m_system.names.push_back(std::move(*reading.kept));
        }
    }
    void traitsRead(const QString& text, int /*line*/) override
    {
        PersonLine<TraitTable> reading = readTraitsLine(text);
        if (reading.kept && !m_labels.contains(reading.kept->label)) {
            m_labels.insert(reading.kept->label);
            m_system.traits.push_back(std::move(*reading.kept));
        }
    }

    // The first line for a grade wins; a line that does not fit is skipped.
    void savesRead(const QString& text, int /*line*/) override
    {
        const SavesLine reading = readSavesLine(text);
        if (reading.grade && !m_system.saves.hasLine(*reading.grade))
            m_system.saves.setLine(*reading.grade, reading.bases);
    }

private:
    GameSystem& m_system;
    RecordsKept m_kept;
    bool m_records;        // whether the tables keep records
    qsizetype m_namesKept; // of each list
    const SystemFileParser& m_parser;
    std::vector<ClassLines::Line> m_classLines; // of each class slot, without its flags kept
    qsizetype m_racesListed = 0;
    qsizetype m_classesListed = 0;
    Race m_race;
    Skill m_skill;
    CharacterClass m_class;
    QSet<QString> m_namedRaces;
    QSet<QString> m_labels;
};

// A failure: the problem, and the problem with its line.
LoadFailure describedFailure(FailureKind kind, int line, const QString& problem)
{
    return {kind, line, withLineNumber(line, problem), problem};
}

// Why the reader could not open the path, looked at once it has failed.
QString whyNotOpened(const QString& path)
{
    const QByteArray name = encodeFileName(path);
    struct stat status;
    if (name.isEmpty() || name.contains('\0') || ::stat(name.constData(), &status) != 0)
        return QStringLiteral("there is no file of that name");
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("the path names a folder, not a file");
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("the path names a device or a pipe, not a file");
    if (::access(name.constData(), R_OK) != 0)
        return QStringLiteral("you may not read the file; check its permissions");
    return QStringLiteral("the file cannot be read");
}
} // namespace

namespace {
LoadResult load(const QString& path, GameSystem carriedOver, LoadFollower* follower,
                RecordsKept kept)
{
    LoadResult result;
    result.system = std::move(carriedOver);
    GameSystem& system = result.system;
    system.name.clear();
    system.raceNames.clear();
    system.classNames.clear();
    system.notes.clear();
    system.link.reset();
    system.names.clear();
    system.traits.clear();
    system.saves = SaveTable();

    SystemFileParser parser(system); // takes the slots and the skill count that carry over
    if (kept == RecordsKept::None) {
        system.races.clear();
        system.skills.clear();
        system.classes.clear();
    }
    if (!parser.open(path)) {
        result.failure = describedFailure(FailureKind::FileNotFound, 0, whyNotOpened(path));
        return result;
    }
    Load load(system, kept, parser);
    std::optional<ReadFailure> failure;
    if (follower) {
        ForwardingConsumer both(follower->follow(parser), load);
        failure = parser.read(both);
        follower->readEnded(parser, failure ? &*failure : nullptr);
    } else {
        failure = parser.read(load);
    }
    if (kept == RecordsKept::AllButClassSkills) {
        // Lines read before any byte outside ASCII read the same in either encoding; once it is
        // settled, asking reads nothing.
        result.classLines.utf8 = !parser.encodingSettled() || parser.readsUtf8();
        result.classLines.file = parser.stamp();
        result.classLines.ofSlots = load.takeClassLines();
    }
    parser.close();
    result.racesListed = load.racesListed();
    result.classesListed = load.classesListed();
    if (failure) {
        // A file that opened and then fails as not found failed to be read.
        const QString problem =
            failure->kind == FailureKind::FileNotFound
                ? QStringLiteral("the file could not be read on from this line: ") + failure->detail
                : failure->detail;
        result.failure = describedFailure(failure->kind, failure->line, problem);
    }
    return result;
}
} // namespace

LoadResult loadSystemFile(const QString& path, GameSystem carriedOver)
{
    return load(path, std::move(carriedOver), nullptr, RecordsKept::All);
}

LoadResult loadSystemFile(const QString& path, GameSystem carriedOver, LoadFollower& follower,
                          RecordsKept kept)
{
    return load(path, std::move(carriedOver), &follower, kept);
}

bool ClassLineReader::open(const QString& path, const ClassLines& lines)
{
    m_stamp = lines.file;
    m_utf8 = lines.utf8;
    return m_reader.open(path) && m_reader.stamp() == m_stamp;
}

const CharacterClass& ClassLineReader::read(const ClassLines::Line& line)
{
    m_reader.seekLine(line.offset, line.number, m_utf8);
    m_reader.readLine(m_line);
    m_record.parseLine(m_line, line.skillCount);
    return m_record;
}

bool ClassLineReader::unchanged() const
{
    return m_reader.stampNow() == m_stamp;
}
