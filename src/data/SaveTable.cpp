/*
 * Reads a line of save bases and answers what the base of a save is, from such a line or from a
 * rule. readSavesLine never throws over a bad line: each way out of it goes through misfit, which
 * gives a record with a reason and no grade. SaveTable::base looks for a line's bases first and
 * takes the rule only for a grade without them.
 */
#include "data/SaveTable.h"

#include <QList>
#include <algorithm>

namespace {
const QString savesForm = QStringLiteral(
    "a saves line is the grade ('Good', 'Moderate' or 'Poor'), ';' and the bases of levels 1 "
    "to 20 apart by '\\', each a whole number such as '+2' or '-1', such as "
    "'Moderate;1\\1\\2\\2\\3\\3\\4\\4\\5\\5\\6\\6\\7\\7\\8\\8\\9\\9\\10\\10'");

// The record is made afresh, so a line that fails at its tenth base gives back neither its grade
// nor the nine bases before.
SavesLine misfit(QString why)
{
    SavesLine line;
    line.misfit = std::move(why) + QStringLiteral("; ") + savesForm;
    return line;
}

// An optional ASCII "+" or "-" and one or two ASCII digits, nothing else.
std::optional<int> baseOf(QStringView text)
{
    qsizetype at = 0;
    int sign = 1;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        sign = text[0] == u'-' ? -1 : 1;
        at = 1;
    }
    const qsizetype digits = text.size() - at;
    // Two digits at most keep a base within -99 to 99, which fits the qint8 it is stored as.
    if (digits < 1 || digits > 2)
        return std::nullopt;
    int value = 0;
    for (; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return sign * value;
}
} // namespace

std::optional<int> SaveTable::base(SaveGrade grade, int level) const
{
    // A level out of range takes the nearest end's base: level 25 reads entry 19.
    if (const std::optional<SaveBases>& line = lines[size_t(grade)])
        return (*line)[size_t(std::clamp(level, 1, saveLevels) - 1)];
    switch (grade) {
    case SaveGrade::Good:
        return 2 + level / 2;
    case SaveGrade::Poor:
        return level / 3;
    case SaveGrade::Moderate:
        break;
    }
    return level == 1 ? std::optional<int>(1) : std::nullopt;
}

SavesLine readSavesLine(QStringView line)
{
    const qsizetype separator = line.indexOf(u';');
    if (separator < 0)
        return misfit(QStringLiteral("it has no ';' after the grade"));
    const QStringView name = line.left(separator);
    SavesLine read;
    if (name == u"Good")
        read.grade = SaveGrade::Good;
    else if (name == u"Moderate")
        read.grade = SaveGrade::Moderate;
    else if (name == u"Poor")
        read.grade = SaveGrade::Poor;
    else
        return misfit(QStringLiteral("its grade is none of 'Good', 'Moderate' and 'Poor'"));
    int count = 0;
    for (const QStringView field : line.mid(separator + 1).tokenize(u'\\')) {
        // Tested before the store, so that bases[20] is never written; a "\" after the twentieth
        // base ends here too, as it adds an empty field.
        if (count == saveLevels)
            return misfit(QStringLiteral("it gives more than 20 bases"));
        const std::optional<int> base = baseOf(field);
        if (!base)
            return misfit(QStringLiteral("base ") + QString::number(count + 1) +
                          QStringLiteral(" is not a whole number of one or two digits"));
        read.bases[size_t(count++)] = qint8(*base);
    }
    if (count < saveLevels)
        return misfit(QStringLiteral("it gives ") + QString::number(count) +
                      QStringLiteral(" bases, not 20"));
    return read;
}
