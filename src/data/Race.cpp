#include "Race.h"

#include "LineReading.h"
#include "LoadError.h"

namespace {
const QString listMark = QStringLiteral("\u00B7 ");

// A field of two characters: a sign and a digit, or two digits, with a blank allowed beside a
// single digit.
qint16 readAdjustment(QStringView field)
{
    const QStringView number = field.trimmed();
    int digits = 0;
    bool negative = false;
    qsizetype at = 0;
    if (!number.isEmpty() && (number[0] == u'+' || number[0] == u'-')) {
        negative = number[0] == u'-';
        at = 1;
    }
    int value = 0;
    for (; at < number.size(); ++at) {
        if (number[at] < u'0' || number[at] > u'9')
            break;
        value = value * 10 + (number[at].unicode() - u'0');
        ++digits;
    }
    if (digits == 0 || at != number.size())
        throw LoadError{FailureKind::TypeMismatch,
                        quoted(field.toString()) + QStringLiteral(" is not an ability adjustment")};
    return qint16(negative ? -value : value);
}
} // namespace

QString formatAbilities(const QString& abilityList)
{
    return QString(abilityList).replace(u'\\', QStringLiteral("\r\n") + listMark);
}

void Race::parseLine(const QString& line)
{
    const qsizetype separator = findSeparator(line, 0, QStringLiteral("the race's name"));
    m_name = line.left(separator);
    QStringView rest = QStringView(line).mid(separator + 1);
    for (qint16& adjustment : m_adjustments) {
        adjustment = readAdjustment(rest.left(2));
        if (rest.size() < 3)
            throw LoadError{FailureKind::InvalidArgument,
                            QStringLiteral("the line ends inside the six ability adjustments")};
        rest = rest.mid(3);
    }
    m_abilities = formatAbilities(listMark + rest);
}
