#include "generation/LevelFigures.h"

#include <algorithm>

namespace {
const CharacterClass& figuredRecord(const Character& character)
{
    static const CharacterClass empty;
    const PickedClass& picked = character.characterClass;
    return picked.index >= 0 && picked.record ? *picked.record : empty;
}

int modifierOf(const Character& character, int ability)
{
    return abilityModifier(character.scores.score(ability));
}

QString attacksWith(AttackProgression progression, int level, int modifier)
{
    QString text;
    for (const int bonus : attackBonuses(progression, level)) {
        if (!text.isEmpty())
            text += u'/';
        text += signedNumber(bonus + modifier);
    }
    return text;
}

std::optional<int> saveOf(const SaveTable& saves, SaveGrade grade, int level, int modifier)
{
    const std::optional<int> base = saves.base(grade, level);
    return base ? std::optional<int>(*base + modifier) : std::nullopt;
}
} // namespace

LevelFigures levelFigures(const Character& character, int level)
{
    enum { Strength, Dexterity, Constitution, Intelligence, Wisdom };
    level = std::clamp(level, lowestLevel, highestLevel);
    const CharacterClass& record = figuredRecord(character);
    LevelFigures figures;
    figures.level = level;

    const bool hasClass = character.characterClass.index >= 0;
    figures.hitDieFaces = hasClass ? record.hitDieFaces() : 0;
    figures.constitution = modifierOf(character, Constitution);
    if (figures.hitDieFaces > 0) {
        // Every level gives at least 1, whatever the modifier.
        int hitPoints = std::max(1, figures.hitDieFaces + figures.constitution);
        for (int at = 2; at <= level; ++at)
            hitPoints +=
                std::max(1, character.hitPointRolls[size_t(at - 2)] + figures.constitution);
        figures.hitPoints = hitPoints;
        const int added = figures.constitution * level;
        figures.hitDice = QString::number(level) + u'd' + QString::number(figures.hitDieFaces) +
                          (added != 0 ? signedNumber(added) : QString());
        figures.hitDiceText = figures.hitDice + QStringLiteral(" (") + QString::number(hitPoints) +
                              QStringLiteral(" hp)");
    } else if (!hasClass) {
        figures.hitDieProblem = QStringLiteral("no class");
    } else {
        figures.hitDieProblem =
            QStringLiteral("hit die '") + record.hitDie() + QStringLiteral("' is not a die");
    }

    const AttackProgression progression = record.attackProgression();
    const int strength = modifierOf(character, Strength);
    const int dexterity = modifierOf(character, Dexterity);
    figures.baseAttack = baseAttackBonus(progression, level);
    figures.attacks = attackBonuses(progression, level);
    figures.strength = strength;
    figures.dexterity = dexterity;
    figures.baseAttackText = attackBonusText(progression, level);
    figures.melee = figures.baseAttack + strength;
    figures.ranged = figures.baseAttack + dexterity;
    figures.meleeText = attacksWith(progression, level, strength);
    figures.rangedText = attacksWith(progression, level, dexterity);
    figures.initiative = dexterity;

    const SaveTable& saves = character.characterClass.saves;
    figures.fortitudeGrade = record.fortitude();
    figures.reflexGrade = record.reflex();
    figures.willGrade = record.will();
    figures.fortitude = saveOf(saves, figures.fortitudeGrade, level, figures.constitution);
    figures.reflex = saveOf(saves, figures.reflexGrade, level, dexterity);
    figures.will = saveOf(saves, figures.willGrade, level, modifierOf(character, Wisdom));

    figures.skillPointsPerLevel =
        std::max(1, record.skillPoints() + modifierOf(character, Intelligence));
    figures.skillPoints = figures.skillPointsPerLevel * (level + 3);
    return figures;
}

QString signedNumber(int value)
{
    return value >= 0 ? u'+' + QString::number(value) : QString::number(value);
}

QString saveText(const std::optional<int>& save, SaveGrade grade)
{
    return save ? signedNumber(*save) : saveGradeName(grade);
}

QString savesText(const LevelFigures& figures)
{
    return QStringLiteral("Fort ") + saveText(figures.fortitude, figures.fortitudeGrade) +
           QStringLiteral(", Ref ") + saveText(figures.reflex, figures.reflexGrade) +
           QStringLiteral(", Will ") + saveText(figures.will, figures.willGrade);
}

QString levelLine(const LevelFigures& figures)
{
    const QString dot = QStringLiteral(" \u00B7 ");
    const QString hitDice = figures.hitPoints ? QStringLiteral("HD ") + figures.hitDiceText
                                              : QStringLiteral("HD: ") + figures.hitDieProblem;
    return QStringLiteral("Level ") + QString::number(figures.level) + dot + hitDice + dot +
           QStringLiteral("Init ") + signedNumber(figures.initiative) + dot +
           QStringLiteral("Base Atk ") + figures.baseAttackText + dot + QStringLiteral("Melee ") +
           figures.meleeText + dot + QStringLiteral("Ranged ") + figures.rangedText + dot +
           savesText(figures) + dot + QStringLiteral("Skill points ") +
           QString::number(figures.skillPoints);
}
