#include "data/Race.h"

#include "data/LineReading.h"
#include "data/LoadError.h"

#include <algorithm>

std::optional<qint16> adjustment(QStringView field)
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
        return std::nullopt;
    return qint16(negative ? -value : value);
}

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

// The adjustment of `field`, or why it does not read as one; `ability` names it in a message.
qint16 readAdjustment(QStringView field, const QString& ability)
{
    const std::optional<qint16> value = adjustmentQuickly(field);
    if (!value)
        throw LoadError{FailureKind::TypeMismatch, adjustmentProblem(field, ability)};
    return *value;
}
} // namespace

bool adjustmentsAtOnce(QStringView fields, std::array<qint16, 6>& values)
{
    if (fields.size() < 3 * qsizetype(values.size()))
        return false;
    const QChar* const units = fields.data();
    for (size_t i = 0; i < values.size(); ++i) {
        const std::optional<qint16> value = adjustmentQuickly(QStringView(units + 3 * i, 2));
        if (!value)
            return false;
        values[i] = *value;
    }
    return true;
}

void Race::parseLine(QString& line, Abilities abilities)
{
    static const QString abilityNames[6] = {
        QStringLiteral("Strength"),     QStringLiteral("Dexterity"), QStringLiteral("Constitution"),
        QStringLiteral("Intelligence"), QStringLiteral("Wisdom"),    QStringLiteral("Charisma")};
    const qsizetype separator = findSeparator(line, 0, QStringLiteral("the race's name"), raceForm);
    assignText(m_name, QStringView(line).left(separator));
    QStringView rest = QStringView(line).mid(separator + 1);
    // A whole line, as nearly every one is, is read without a look at its length at each field
    // (0.984 x `kinsmith check` on 32,767 races, 1,000 pairs).
    const bool whole = adjustmentsAtOnce(rest, m_adjustments);
    if (whole)
        rest = rest.sliced(3 * qsizetype(m_adjustments.size()));
    for (size_t i = 0; !whole && i < m_adjustments.size(); ++i) {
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
