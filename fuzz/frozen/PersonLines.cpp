/*
 * Parses the names and traits lines into records. Each reader finds its separators first, checks
 * the label and the field lengths, then has splitList cut up the lists. The result takes one of
 * three forms: a kept record, a reason why the line does not fit, or no record but the name of the
 * list that came out empty. A names line can also be kept and still report an empty family list.
 */
#include "frozen/PersonLines.h"

namespace frozen {

namespace {
constexpr qsizetype mostEntries = 32767;
// A field that a ";" ends lies within 16-bit positions, as a race's or a skill's name does.
constexpr qsizetype longestField = 32766;

const QString namesForm = QStringLiteral(
    "a names line is the race (or '*'), ';', the given names and, where the race has them, ';' "
    "and the family names, each list apart by '\\', such as 'Dwarf;Borin\\Dagna;Ironhand\\Stone'");
const QString traitsForm =
    QStringLiteral("a traits line is the label, ';' and the options apart by '\\', such as "
                   "'Demeanour;Curt\\Cheerful\\Wary'");

QString tooMany(const QString& entries)
{
    return QStringLiteral("it lists more than 32,767 ") + entries +
           QStringLiteral("; a list holds at most 32,767");
}

// "race is", "given names are".
QString tooLong(const QString& fieldIs)
{
    return QStringLiteral("its ") + fieldIs +
           QStringLiteral(" longer than 32,766 characters; shorten it");
}

// The empty third member tells a malformed line from one whose list merely has no entries.
template <typename List> PersonLine<List> misfit(QString why)
{
    return {std::nullopt, std::move(why), QString()};
}
} // namespace

std::optional<QStringList> splitList(QStringView list)
{
    // Counts before building, so that a list over the limit is refused without allocating its
    // entries.
    qsizetype entries = 0;
    qsizetype start = 0;
    // Runs one step past the last character so that the final entry, which no '\' ends, is counted
    // too.
    for (qsizetype i = 0; i <= list.size(); ++i)
        if (i == list.size() || list[i] == u'\\') {
            // Adds 1 only for a non-empty entry, to agree with SkipEmptyParts below: "a\\b" has
            // two separators in a row and counts 2.
            entries += i > start;
            start = i + 1;
        }
    if (entries > mostEntries)
        return std::nullopt;
    QStringList result;
    result.reserve(entries);
    for (const QStringView entry : list.tokenize(u'\\', Qt::SkipEmptyParts))
        result.append(entry.toString());
    return result;
}

PersonLine<NameList> readNamesLine(QStringView line)
{
    const qsizetype first = line.indexOf(u';');
    if (first < 0)
        return misfit<NameList>(QStringLiteral("it has no ';' after the race; ") + namesForm);
    if (first == 0)
        return misfit<NameList>(QStringLiteral("it names no race before its ';'; ") + namesForm);
    if (first > longestField)
        return misfit<NameList>(tooLong(QStringLiteral("race is")));
    const qsizetype second = line.indexOf(u';', first + 1);
    // Looked for before the lists are split, so a third ';' is reported ahead of any list that is
    // too long.
    if (second >= 0 && line.indexOf(u';', second + 1) >= 0)
        return misfit<NameList>(QStringLiteral("it has a third ';'; ") + namesForm);
    // In "Dwarf;Borin\Dagna;Stone" the separators are at 5 and 17, so this takes 11 characters
    // from 6. Without a second ';' the length -1 takes the rest.
    const QStringView givenPart = line.mid(first + 1, second < 0 ? -1 : second - first - 1);
    // The length limit holds only where a ';' ends the field; a list that runs to the end of the
    // line is bound by its entry count alone.
    if (second >= 0 && givenPart.size() > longestField)
        return misfit<NameList>(tooLong(QStringLiteral("given names are")));
    const QStringView familyPart = second < 0 ? QStringView() : line.mid(second + 1);

    std::optional<QStringList> given = splitList(givenPart);
    if (!given)
        return misfit<NameList>(tooMany(QStringLiteral("given names")));
    std::optional<QStringList> family = splitList(familyPart);
    if (!family)
        return misfit<NameList>(tooMany(QStringLiteral("family names")));
    // Given names are required, so a line such as "Dwarf;\" yields no record.
    if (given->isEmpty())
        return {std::nullopt, QString(), QStringLiteral("given names")};
    PersonLine<NameList> result{
        NameList{line.left(first).toString(), std::move(*given), std::move(*family)}, QString(),
        QString()};
    // "Dwarf;Borin;" passes silently, while "Dwarf;Borin;\" is kept but reported, since its family
    // part has text and no entry. The check reads result.kept because family has been moved from.
    if (!familyPart.isEmpty() && result.kept->family.isEmpty())
        result.emptyList = QStringLiteral("family names");
    return result;
}

PersonLine<TraitTable> readTraitsLine(QStringView line)
{
    // Only the first ';' separates; later ones stay in the options, so "Mood;Curt;dry\Wary" gives
    // "Curt;dry" and "Wary".
    const qsizetype separator = line.indexOf(u';');
    if (separator < 0)
        return misfit<TraitTable>(QStringLiteral("it has no ';' after the label; ") + traitsForm);
    if (separator == 0)
        return misfit<TraitTable>(QStringLiteral("it has no label before its ';'; ") + traitsForm);
    if (separator > longestField)
        return misfit<TraitTable>(tooLong(QStringLiteral("label is")));
    std::optional<QStringList> options = splitList(line.mid(separator + 1));
    if (!options)
        return misfit<TraitTable>(tooMany(QStringLiteral("options")));
    if (options->isEmpty())
        return {std::nullopt, QString(), QStringLiteral("options")};
    return {TraitTable{line.left(separator).toString(), std::move(*options)}, QString(), QString()};
}

} // namespace frozen
