#pragma once

#include "data/GameSystem.h"
#include "data/LoadError.h"
#include "data/SystemFileReader.h"

#include <optional>
#include <vector>

// Why a load stopped: the problem and its line. What a window or a report makes of it (the path,
// a request for another file) is theirs to write.
struct LoadFailure {
    FailureKind kind;
    int line = 0;        // the line being handled, from 1; 0 when the file could not be opened
    QString description; // the problem with its line: "line 5: " and the problem (or it alone)
    QString problem;     // what went wrong without the line, for a report that names it itself
};

// Where the class records of a load that left their class-skill flags unread were read, so
// that each can be read again whole (see RecordsKept and ClassLineReader).
struct ClassLines {
    struct Line {
        qint64 offset = -1; // of the line's first byte; -1: no line read whole fills the slot
        int number = 0;
        qint16 skillCount = 0; // that the line was read with
    };
    std::vector<Line> ofSlots; // for each slot of the system's class table
    FileStamp file;
    bool utf8 = true;
};

// What a load gives: the system, and the failure that ended the load, if one did. After a
// failure the system holds what was read before it.
struct LoadResult {
    GameSystem system;
    std::optional<LoadFailure> failure;
    // The lengths of the race and class lists: those of the system's lists, which a load that
    // keeps no records leaves shorter (see RecordsKept).
    qsizetype racesListed = 0;
    qsizetype classesListed = 0;
    // Of a load that keeps the records but their class-skill flags; empty otherwise.
    ClassLines classLines;
};

// Reads the system file at path on top of the system that the last load left (moved in, so that
// large tables are not copied). The tables and their counts carry over unless a count line
// replaces them; a list line is read into its slot in place. The name, the lists, the notes,
// the link, the names and the traits start empty and hold what this load read.
LoadResult loadSystemFile(const QString& path, GameSystem carriedOver);

class SystemFileConsumer;
class SystemFileParser;
struct ReadFailure;

// Something that reads along with a load, such as the warnings review: it sees every event of
// the load's own read, just before the loader does, and must change nothing it is given.
class LoadFollower {
public:
    virtual ~LoadFollower() = default;
    // The file has opened (not called when it could not be); the consumer returned is told
    // each event. The parser may be asked where the read is.
    virtual SystemFileConsumer& follow(const SystemFileParser& parser) = 0;
    // The read has ended, at the file's end or at `failure` (null when none), and the file is
    // still open.
    virtual void readEnded(SystemFileParser& parser, const ReadFailure* failure) = 0;
};

// What a load keeps of the tables: their records; their records without the class-skill
// flags of the class lines it reads (a file of 32,767 classes and skills holds 134 MB of them),
// where each such line is, so that it can be read again whole, one at a time
// (LoadResult::classLines); or, for a report of what the file holds, only their counts and the
// first namesKeptWithoutRecords names of the race and class lists, whose lengths the result
// gives (every line is read and checked all the same, and the system's records are left empty).
enum class RecordsKept { All, AllButClassSkills, None };
inline constexpr qsizetype namesKeptWithoutRecords = 20;

// The same load, with `follower` told of the read as it goes: one read of the file for both.
LoadResult loadSystemFile(const QString& path, GameSystem carriedOver, LoadFollower& follower,
                          RecordsKept kept = RecordsKept::All);

// Reads again, one at a time, the class lines of a load that left their class-skill flags
// unread (RecordsKept::AllButClassSkills), each whole as the load would have read it.
class ClassLineReader {
public:
    // False when the file at path can no longer be read or is no longer the one the load read:
    // another file, or the same one written to since.
    bool open(const QString& path, const ClassLines& lines);
    // The record read from `line` with its class-skill flags, valid until the next call.
    // Throws LoadError when the line can no longer be read or read as a class line.
    const CharacterClass& read(const ClassLines::Line& line);
    // Whether the file is still as it was when the load opened it.
    bool unchanged() const;

private:
    SystemFileReader m_reader;
    FileStamp m_stamp;
    bool m_utf8 = true;
    QString m_line;
    CharacterClass m_record;
};
