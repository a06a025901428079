/*
 * Turns the parts of a load failure into text: a fixed short name for its kind, and a quoted piece
 * of the offending line.
 */
#include "frozen/LoadError.h"

namespace frozen {

QString failureKindName(FailureKind kind)
{
    switch (kind) {
    case FailureKind::FileNotFound:
        return QStringLiteral("file-not-found");
    case FailureKind::ReadPastEnd:
        return QStringLiteral("read-past-end");
    case FailureKind::InvalidArgument:
        return QStringLiteral("invalid-argument");
    case FailureKind::TypeMismatch:
        return QStringLiteral("type-mismatch");
    case FailureKind::Overflow:
        return QStringLiteral("overflow");
    case FailureKind::OutOfRange:
        return QStringLiteral("out-of-range");
    }
    // Reached only by a value that is no enumerator; without a default case, compilers can warn
    // about an unhandled new kind.
    return {};
}

QString quoted(const QString& found)
{
    constexpr qsizetype longest = 60;
    // 60 characters stay whole; 61 become the first 60 and "...".
    const QString shown =
        found.size() > longest ? found.left(longest) + QStringLiteral("...") : found;
    return u'"' + shown + u'"';
}

} // namespace frozen
