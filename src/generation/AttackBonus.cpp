/*
 * Works out attack bonuses as numbers first and makes text of them last. The table takes one text
 * per level, each written as ASCII into a stack buffer from the numbers of attackBonuses. No state
 * is kept between calls.
 */
#include "generation/AttackBonus.h"

#include <charconv>

int baseAttackBonus(AttackProgression progression, int level)
{
    switch (progression) {
    case AttackProgression::Full:
        return level;
    case AttackProgression::ThreeQuarter:
        // Multiplying first loses nothing before the rounding: level 3 gives 9 / 4 = 2.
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
    // Base 6 gives 6 and 1, base 5 only 5; stopping at 15 keeps the count within the four values.
    for (int less = 5; less <= 15 && base - less >= 1; less += 5)
        bonuses.values[size_t(bonuses.count++)] = base - less;
    return bonuses;
}

char* writeAttackBonuses(char* out, const AttackBonuses& bonuses, int modifier)
{
    bool first = true;
    for (const int bonus : bonuses) {
        if (!first)
            *out++ = '/';
        // to_chars writes a minus itself but never a plus.
        if (bonus + modifier >= 0)
            *out++ = '+';
        out = std::to_chars(out, out + 11, bonus + modifier).ptr;
        first = false;
    }
    return out;
}

char* writeAttackBonusText(char* out, AttackProgression progression, int level)
{
    return writeAttackBonuses(out, attackBonuses(progression, level));
}

QString attackBonusText(AttackProgression progression, int level)
{
    std::array<char, longestAttackBonusText> text;
    const char* end = writeAttackBonusText(text.data(), progression, level);
    // The buffer has no terminating null, so the length comes from the returned end.
    return QString::fromLatin1(text.data(), end - text.data());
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
