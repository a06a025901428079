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
};

// Reads the system file at path on top of the system that the last load left (moved in, so that
// large tables are not copied). The tables and their counts carry over unless a count line
// replaces them; a list line is read into its slot in place. The name, the lists, the notes,
// the link, the names and the traits start empty and hold what this load read.
LoadResult loadSystemFile(const QString& path, GameSystem carriedOver);
