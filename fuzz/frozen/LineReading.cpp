/*
 * Holds the slower paths of reading a line: raising the error for a missing or too distant
 * separator, and storing text in a field that may be reused.
 */
#include "frozen/LineReading.h"

#include "frozen/LoadError.h"

namespace frozen {

void failSeparator(qsizetype from, qsizetype found, const QString& whatItEnds, const QString& form)
{
    // The length stays at its default of -1, which marks the rest of the line.
    if (found < 0)
        throw LoadError{FailureKind::InvalidArgument,
                        QStringLiteral("no \";\" after ") + whatItEnds + QStringLiteral("; ") +
                            form,
                        int(from)};
    throw LoadError{FailureKind::Overflow,
                    whatItEnds + QStringLiteral(" is longer than 32,766 characters; shorten it"),
                    int(from), int(found - from)};
}

void assignResizedText(QString& field, QStringView text)
{
    // Resizing a string whose buffer is shared would first copy old characters that are about to
    // be overwritten.
    if (!hasRoomOfItsOwn(field, text.size())) {
        field = text.toString();
        return;
    }
    field.resize(text.size());
    std::copy(text.begin(), text.end(), field.data());
}

} // namespace frozen
