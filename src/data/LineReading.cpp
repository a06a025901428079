#include "data/LineReading.h"

#include "data/LoadError.h"

#include <algorithm>

qsizetype findSeparator(const QString& line, qsizetype from, const QString& whatItEnds,
                        const QString& form)
{
    const qsizetype found = line.indexOf(u';', from);
    if (found < 0)
        throw LoadError{FailureKind::InvalidArgument,
                        QStringLiteral("no \";\" after ") + whatItEnds + QStringLiteral("; ") +
                            form,
                        int(from)};
    if (found - from + 1 > 32767)
        throw LoadError{FailureKind::Overflow,
                        whatItEnds +
                            QStringLiteral(" is longer than 32,766 characters; shorten it"),
                        int(from), int(found - from)};
    return found;
}

void assignText(QString& field, QStringView text)
{
    if (!field.isDetached() || field.capacity() < text.size()) {
        field = text.toString();
        return;
    }
    field.resize(text.size());
    std::copy(text.begin(), text.end(), field.data());
}
