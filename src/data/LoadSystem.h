#pragma once

#include "data/GameSystem.h"
#include "data/LoadError.h"

#include <optional>

struct LoadFailure {
    FailureKind kind;
    int line = 0;        // the line being handled, from 1; 0 when the file could not be opened
    QString description; // what went wrong, as the message box begins: "line 5: " and the problem
    QString message;     // the whole text of the message box
    QString problem;     // what went wrong without the line, for a report that names it itself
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

// What a load keeps of the tables: their records, or, for a report of what the file holds, only
// their counts and the first namesKeptWithoutRecords names of the race and class lists, whose
// lengths the result gives (every line is read and checked all the same, and the system's
// records are left empty).
enum class RecordsKept { All, None };
inline constexpr qsizetype namesKeptWithoutRecords = 20;

// The same load, with `follower` told of the read as it goes: one read of the file for both.
LoadResult loadSystemFile(const QString& path, GameSystem carriedOver, LoadFollower& follower,
                          RecordsKept kept = RecordsKept::All);
