#include "generation/AttackBonus.h"

int baseAttackBonus(AttackProgression progression, int level)
{
    switch (progression) {
    case AttackProgression::Full:
        return level;
    case AttackProgression::ThreeQuarter:
        return 3 * level / 4;
    case AttackProgression::Half:
        break;
    }
    return level / 2;
}

AttackBonuses attackBonuses(AttackProgression progression, int level)
{
    const int base = baseAttackBonus(progression, level);
    AttackBonuses bonuses;
    bonuses.values[0] = base;
    bonuses.count = 1;
    for (int less = 5; less <= 15 && base - less >= 1; less += 5)
        bonuses.values[size_t(bonuses.count++)] = base - less;
    return bonuses;
}

QString attackBonusText(AttackProgression progression, int level)
{
    QString text;
    for (const int bonus : attackBonuses(progression, level)) {
        if (!text.isEmpty())
            text += u'/';
        text += u'+' + QString::number(bonus);
    }
    return text;
}

QString attackTable(AttackProgression progression)
{
    QString table;
    for (int level = 1; level <= highestLevel; ++level) {
        if (level > 1)
            table += QStringLiteral("\r\n");
        table += QString::number(level) + u'\t' + attackBonusText(progression, level);
    }
    return table;
}
