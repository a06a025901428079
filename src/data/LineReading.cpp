#include "data/LineReading.h"

#include "data/LoadError.h"

qsizetype findSeparator(const QString& line, qsizetype from, const QString& whatItEnds)
{
    const qsizetype found = line.indexOf(u';', from);
    if (found < 0)
        throw LoadError{FailureKind::InvalidArgument,
                        QStringLiteral("no \";\" ends ") + whatItEnds};
    if (found - from + 1 > 32767)
        throw LoadError{FailureKind::Overflow,
                        QStringLiteral("the \";\" that ends ") + whatItEnds +
                            QStringLiteral(" lies more than 32,767 characters into the line")};
    return found;
}
