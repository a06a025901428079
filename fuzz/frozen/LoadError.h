#pragma once

#include <QString>

namespace frozen {

// The kinds of failure that end a load of a system file.
enum class FailureKind {
    FileNotFound,
    ReadPastEnd,
    InvalidArgument,
    TypeMismatch,
    Overflow,
    OutOfRange,
};

// Thrown by the record parsers and the loader's steps; only the loader catches it.
struct LoadError {
    FailureKind kind;
    QString detail; // what is wrong, and how to mend it where that is plain, for the file's author
    // The text of the line it is about, in UTF-16 code units: from column (from 0), length of
    // them, -1 for the rest of the line. The whole line unless the thrower knows better.
    int column = 0;
    int length = -1;
};

// The short name of a kind as the check tool writes it, such as "type-mismatch".
QString failureKindName(FailureKind kind);
// A piece of a line quoted in a message, shortened when long so the message stays readable.
QString quoted(const QString& found);

} // namespace frozen
