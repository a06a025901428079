#pragma once

#include "data/GameSystem.h"
#include "data/LoadError.h"
#include "data/SystemFileFormat.h"
#include "data/SystemFileReader.h"

#include <array>
#include <optional>

// The one reader of the system file format: it reads a file line by line, tells the kinds of
// line apart, keeps the sections, the item counter, the count lines and the slots of the
// tables, and reports what it reads to a consumer. The loader and the warnings review are
// its consumers, alone or in one read together (ForwardingConsumer).

// The three tables that a count line sizes and a list section fills.
enum class Table { Races, Skills, Classes };

// A class line's parts as its parse found them, so that a consumer reads no offsets of its own
// into the line. Columns count UTF-16 code units from 0.
struct ClassLineParts {
    QStringView text; // the whole line
    // The skill points' digit and the unit after it, which the parse passes over as their ";"
    // whatever it is.
    QStringView skillPoints;
    int skillPointsColumn = 0;
    QStringView flags; // the class-skill flags: the rest of the line
    int flagsColumn = 0;
};

// What a read reports, in the order of the file's lines. Every line number counts from 1.
class SystemFileConsumer {
public:
    virtual ~SystemFileConsumer() = default;

    // A header line has opened `section`: None for "//" (the next line is read as a header
    // again), Unknown for a key not known (its lines are skipped). The key is the header
    // without its first two characters, whatever they are.
    virtual void sectionOpened(const QString& /*header*/, Section /*section*/, int /*line*/) {}

    // A count line has given its table's count. A count below 1 fails the read right after
    // this call; a count of at least 1 goes on to size the table.
    virtual void countRead(Table /*table*/, qint16 /*count*/, int /*line*/) {}
    // A count of at least 1 has replaced its table by `slots` slots that hold no record yet.
    virtual void tableSized(Table /*table*/, qint16 /*slots*/, int /*line*/) {}

    // The record that the line for `slot` is read into, in place: a line that fails leaves the
    // fields read before the failure set in it, the later ones as they were.
    virtual Race& raceRecord(qint16 slot) = 0;
    virtual Skill& skillRecord(qint16 slot) = 0;
    virtual CharacterClass& classRecord(qint16 slot) = 0;
    // Whether a race line's abilities are written into its record: a consumer that never looks
    // at them is spared their display form. Asked once, as the read begins.
    virtual bool readsAbilities() const { return true; }
    // The same for a class line's class-skill flags.
    virtual bool readsClassSkills() const { return true; }
    // A list line has been read whole into its record. A class line's text stays as it was.
    virtual void raceRead(const Race& /*race*/, qint16 /*slot*/, int /*line*/) {}
    virtual void skillRead(const Skill& /*skill*/, qint16 /*slot*/, int /*line*/) {}
    virtual void classRead(const CharacterClass& /*record*/, qint16 /*slot*/,
                           const ClassLineParts& /*parts*/, int /*line*/)
    {
    }

    // A line of the System, Notes or NotesLink section. The consumer may take the text; the
    // next line is read into new memory then.
    virtual void systemNameRead(QString& /*text*/, int /*line*/) {}
    virtual void noteRead(QString& /*text*/, int /*line*/) {}
    virtual void linkRead(QString& /*text*/, int /*line*/) {}
    // A line of the Names or Traits section, to be read with readNamesLine or readTraitsLine
    // (see PersonLines). Such a line never fails the read.
    virtual void namesRead(const QString& /*text*/, int /*line*/) {}
    virtual void traitsRead(const QString& /*text*/, int /*line*/) {}
    // A line of the Saves section, to be read with readSavesLine (see SaveTable); it never
    // fails the read either.
    virtual void savesRead(const QString& /*text*/, int /*line*/) {}
    // A line of an unknown section, which is skipped.
    virtual void lineSkipped(const QString& /*text*/, int /*line*/) {}

    // The file has ended, at "//EOF" or after its last line, without a failure.
    virtual void endOfFile() {}
};

// One read for two consumers: every event goes to the follower, which only looks, and then to
// the owner, which gives the records and may take a line's text; the follower sees each record
// the owner gives, as filled, and each text before the owner takes it.
class ForwardingConsumer final : public SystemFileConsumer {
public:
    ForwardingConsumer(SystemFileConsumer& follower, SystemFileConsumer& owner)
        : m_follower(follower), m_owner(owner)
    {
    }

    void sectionOpened(const QString& header, Section section, int line) override;
    void countRead(Table table, qint16 count, int line) override;
    void tableSized(Table table, qint16 slots, int line) override;
    Race& raceRecord(qint16 slot) override { return m_owner.raceRecord(slot); }
    Skill& skillRecord(qint16 slot) override { return m_owner.skillRecord(slot); }
    CharacterClass& classRecord(qint16 slot) override { return m_owner.classRecord(slot); }
    bool readsAbilities() const override
    {
        return m_follower.readsAbilities() || m_owner.readsAbilities();
    }
    bool readsClassSkills() const override
    {
        return m_follower.readsClassSkills() || m_owner.readsClassSkills();
    }
    void raceRead(const Race& race, qint16 slot, int line) override;
    void skillRead(const Skill& skill, qint16 slot, int line) override;
    void classRead(const CharacterClass& record, qint16 slot, const ClassLineParts& parts,
                   int line) override;
    void systemNameRead(QString& text, int line) override;
    void noteRead(QString& text, int line) override;
    void linkRead(QString& text, int line) override;
    void namesRead(const QString& text, int line) override;
    void traitsRead(const QString& text, int line) override;
    void savesRead(const QString& text, int line) override;
    void lineSkipped(const QString& text, int line) override;
    void endOfFile() override;

private:
    SystemFileConsumer& m_follower;
    SystemFileConsumer& m_owner;
};

// Where and why a read stopped: the line being read (from 1) and what was found there.
struct ReadFailure {
    FailureKind kind;
    int line = 0;
    QString detail;
    int column = 0; // the text of the line it is about (see LoadError)
    int length = -1;
};

class SystemFileParser {
public:
    // The read starts from the tables that carry over from the last load: their slots, and the
    // skill count that class lines are read with until a SkillCount line replaces it.
    explicit SystemFileParser(const GameSystem& carriedOver);

    // False, without reading anything, when the file cannot be opened (see SystemFileReader).
    bool open(const QString& path);
    // Reads `bytes` as the content of a file, such as the text an editor holds.
    void openBytes(const QByteArray& bytes);
    // Reads the open file to its end or its first failure, telling the consumer each line.
    std::optional<ReadFailure> read(SystemFileConsumer& consumer);
    void close() { m_reader.close(); }
    // Whether the open file is read as UTF-8 (see SystemFileReader); may throw LoadError.
    bool readsUtf8() { return m_reader.readsUtf8(); }

    // The slots a table has at this point of the read.
    qsizetype slots(Table table) const { return m_slots[size_t(table)]; }
    // The skill count that class lines are read with at this point of the read.
    qint16 skillCount() const { return m_skillCount; }
    // Where the line being read begins in the file, as a byte offset, and the file's stamp as
    // it was opened (see SystemFileReader).
    qint64 lineStart() const { return m_reader.lineStart(); }
    const FileStamp& stamp() const { return m_reader.stamp(); }
    bool encodingSettled() const { return m_reader.encodingSettled(); }

private:
    void readLines(SystemFileConsumer& consumer);
    void readContent(SystemFileConsumer& consumer, QString& line);
    void readCountLine(SystemFileConsumer& consumer, Table table, const QString& line);
    // Throws LoadError when the table has no slot for the next list line.
    void checkSlot(Table table) const
    {
        const qsizetype slots = m_slots[size_t(table)];
        if (slots == 0 || m_counter >= slots)
            failSlot(table);
    }
    [[noreturn]] void failSlot(Table table) const;
    QString likelyCause(const QString& line) const;

    SystemFileReader m_reader;
    std::array<qsizetype, 3> m_slots;
    qint16 m_skillCount;
    Section m_section = Section::None;
    int m_headerLine = 0; // of the section open
    qint16 m_counter = 0; // the slot that the section's next list line fills
    // What the consumer of the read wants of the records.
    Race::Abilities m_abilities = Race::Abilities::Read;
    CharacterClass::ClassSkills m_classSkills = CharacterClass::ClassSkills::Read;
    RecentTexts m_recentTexts; // of the class lines read, for their records to share
};
