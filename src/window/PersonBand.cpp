#include "window/PersonBand.h"

#include <algorithm>

namespace {
// A caption that an AccessKeyLabel shows as it is.
QString shownAsItIs(QString text)
{
    return text.replace(u'&', QStringLiteral("&&"));
}
} // namespace

PersonBandRows personBandRows(const GameSystem& system)
{
    PersonBandRows rows;
    rows.name = std::any_of(system.names.begin(), system.names.end(),
                            [](const NameList& list) { return !list.given.isEmpty(); });
    const auto drawn =
        std::count_if(system.traits.begin(), system.traits.end(),
                      [](const TraitTable& table) { return !table.options.isEmpty(); });
    rows.traitLines = int(std::min<qsizetype>(drawn, PersonBandRows::mostTraitLines));
    return rows;
}

QString personNameCaption(const Character& character)
{
    return shownAsItIs(character.name);
}

QString personTraitsCaption(const Character& character)
{
    QStringList lines;
    lines.reserve(character.traits.size());
    for (const PickedTrait& trait : character.traits)
        lines.append(trait.label + QStringLiteral(": ") + trait.option);
    return shownAsItIs(lines.join(u'\n'));
}

QString levelFiguresCaption(const Character& character, int level)
{
    if (!character.characterClass.record)
        return QString();
    return QStringLiteral("Level %1").arg(level);
}
