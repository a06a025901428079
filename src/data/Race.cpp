#include "data/Race.h"

#include "data/LineReading.h"
#include "data/LoadError.h"

#include <algorithm>

namespace {
const QString raceForm = QStringLiteral("a race line is the name, \";\" and six adjustments "
                                        "each followed by \",\", such as "
                                        "\"Dwarf;+0,+0,+2,+0,+0,-2,\"");

// What is wrong with an adjustment field that does not read as one.
QString adjustmentProblem(QStringView field, const QString& ability)
{
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    if (field.isEmpty())
        return QStringLiteral("the line ends where the ") + ability +
               QStringLiteral(" adjustment should be; ") + raceForm;
    const QString shown = quoted(field.toString());
    // "2," for "+2,": the digit without its sign, so that the separator is read into the field.
    if (field.size() == 2 && isDigit(field[0]) && !field[1].isLetterOrNumber() &&
        !field[1].isSpace())
        return QStringLiteral("the ") + ability + QStringLiteral(" adjustment ") + shown +
               QStringLiteral(" has no sign; write \"+") + field[0] +
               QStringLiteral("\" (each adjustment is two characters, a sign and a digit)");
    return QStringLiteral("the ") + ability + QStringLiteral(" adjustment ") + shown +
           QStringLiteral(" is not a sign and a digit; write it as \"+2\", \"-1\" or \"+0\"");
}

// A field of two characters: a sign and a digit, or two digits, with a blank allowed beside a
// single digit. `ability` names it in a message.
qint16 readAdjustment(QStringView field, const QString& ability)
{
    // The usual form, a sign and a digit.
    if (field.size() == 2 && (field[0] == u'+' || field[0] == u'-') && field[1] >= u'0' &&
        field[1] <= u'9') {
        const qint16 digit = qint16(field[1].unicode() - u'0');
        return field[0] == u'-' ? qint16(-digit) : digit;
    }
    // Two printable ASCII characters, the usual "+2", have nothing to trim.
    const auto printable = [](QChar c) { return c > u' ' && c < u'\x7F'; };
    const QStringView number =
        field.size() == 2 && printable(field[0]) && printable(field[1]) ? field : field.trimmed();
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
        throw LoadError{FailureKind::TypeMismatch, adjustmentProblem(field, ability)};
    return qint16(negative ? -value : value);
}

} // namespace

void Race::parseLine(QString& line, Abilities abilities)
{
    static const QString abilityNames[6] = {
        QStringLiteral("Strength"),     QStringLiteral("Dexterity"), QStringLiteral("Constitution"),
        QStringLiteral("Intelligence"), QStringLiteral("Wisdom"),    QStringLiteral("Charisma")};
    const qsizetype separator = findSeparator(line, 0, QStringLiteral("the race's name"), raceForm);
    assignText(m_name, QStringView(line).left(separator));
    QStringView rest = QStringView(line).mid(separator + 1);
    // The usual line: six times a sign, a digit and a separator, read at once.
    constexpr qsizetype usualSize = 18;
    bool usual = rest.size() >= usualSize;
    const char16_t* const units = rest.utf16();
    for (size_t i = 0; usual && i < m_adjustments.size(); ++i) {
        const char16_t sign = units[3 * i];
        const char16_t digit = units[3 * i + 1];
        usual = (sign == u'+' || sign == u'-') && digit >= u'0' && digit <= u'9';
        if (usual)
            m_adjustments[i] = qint16(sign == u'-' ? u'0' - digit : digit - u'0');
    }
    if (usual)
        rest = rest.mid(usualSize);
    for (size_t i = 0; !usual && i < m_adjustments.size(); ++i) {
        const int column = int(line.size() - rest.size());
        try {
            m_adjustments[i] = readAdjustment(rest.left(2), abilityNames[i]);
        } catch (LoadError& error) {
            error.column = column;
            error.length = int(std::min<qsizetype>(rest.size(), 2));
            throw;
        }
        if (rest.size() < 3)
            throw LoadError{FailureKind::InvalidArgument,
                            i + 1 < m_adjustments.size()
                                ? QStringLiteral("the line ends after the ") + abilityNames[i] +
                                      QStringLiteral(" adjustment; ") + raceForm
                                : QStringLiteral("the line ends right after the Charisma "
                                                 "adjustment; write \",\" after it (the racial "
                                                 "abilities follow the \",\")"),
                            column};
        rest = rest.mid(3);
    }
    if (abilities == Abilities::Skipped)
        return;
    readAbilities(line, rest);
}

void Race::readAbilities(QString& line, QStringView list)
{
    m_abilities.clear(); // keeps the list's memory for the next line read into this record
    qsizetype backslash = list.indexOf(u'\\');
    if (backslash < 0) {
        // The one ability is the line's own tail: the line becomes it, so that a long ability
        // is not copied (dropping the head of a text only moves its start).
        line.remove(0, line.size() - list.size());
        m_abilities.append(std::exchange(line, QString()));
        return;
    }
    m_abilities.reserve(std::count(list.begin(), list.end(), u'\\') + 1);
    qsizetype from = 0;
    for (; backslash >= 0; backslash = list.indexOf(u'\\', from)) {
        m_abilities.append(list.mid(from, backslash - from).toString());
        from = backslash + 1;
    }
    m_abilities.append(list.mid(from).toString());
}
