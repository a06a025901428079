#include "window/PersonBand.h"

#include "generation/LevelFigures.h"
#include "window/AccessKeyLabel.h"

#include <algorithm>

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
    return literalCaption(character.name);
}

QString personTraitsCaption(const Character& character)
{
    QStringList lines;
    lines.reserve(character.traits.size());
    for (const PickedTrait& trait : character.traits)
        lines.append(trait.label + QStringLiteral(": ") + trait.option);
    return literalCaption(lines.join(u'\n'));
}

QString levelFiguresCaption(const Character& character, int level)
{
    if (character.characterClass.index < 0)
        return QString();
    const LevelFigures figures = levelFigures(character, level);
    const QString dot = QStringLiteral(" \u00B7 ");
    const QString hitDice = figures.hitPoints ? QStringLiteral("HD ") + figures.hitDiceText
                                              : QStringLiteral("HD: ") + figures.hitDieProblem;
    const QString defence = hitDice + dot + QStringLiteral("Init ") +
                            signedNumber(figures.initiative) + dot + savesText(figures);
    const QString bases = QStringLiteral("Base Atk ") + figures.baseAttackText + dot +
                          QStringLiteral("Skill points ") + QString::number(figures.skillPoints) +
                          QStringLiteral(" (") + QString::number(figures.skillPointsPerLevel) +
                          QStringLiteral(" \u00D7 ") + QString::number(figures.level + 3) + u')';
    const QString attacks = QStringLiteral("Melee ") + figures.meleeText + dot +
                            QStringLiteral("Ranged ") + figures.rangedText;
    return literalCaption(defence + u'\n' + bases + u'\n' + attacks);
}
