/*
 * Turns a character's scores, race and class into the strings that are shown for them. Nearly
 * every class text first returns empty for a negative class index, then reads through a helper
 * that puts a blank record in place of a missing one, so "no class" and "class without record"
 * stay distinct. Number and save texts come from function-local tables that are filled on first
 * use and not changed afterwards. The character is only read, and the public functions can be
 * called in any order.
 */
#include "generation/CharacterTexts.h"

#include "generation/AttackBonus.h"

#include <QStringList>
#include <array>
#include <utility>

namespace {
// The texts of the numbers that rolls and races give are made once; others when asked for.
constexpr int lowestKept = -128, keptCount = 256;

// The table is static per type of `make`, not per call, and the first call's `make` fills it. Each
// lambda has its own type and so its own table, but two plain functions of the same signature
// would share one and show each other's texts. `make` must depend on the number alone.
template <typename Make> QString keptNumberText(qint16 number, Make make)
{
    static const std::array<QString, keptCount> texts = [&] {
        std::array<QString, keptCount> made;
        for (int i = 0; i < keptCount; ++i)
            made[size_t(i)] = make(qint16(lowestKept + i));
        return made;
    }();
    // The subtraction is done in int, so no qint16 can overflow it: -128 gives slot 0, 127 gives
    // slot 255, and 128 gives 256, which is past the table and made anew.
    const int at = number - lowestKept;
    return at >= 0 && at < keptCount ? texts[size_t(at)] : make(number);
}

// The plus is chosen from the score, not the modifier, so a score of 10 shows "+0"; a negative
// number brings its own minus.
QString signedModifier(qint16 score)
{
    const QString number = QString::number(abilityModifier(score));
    return score >= 10 ? u'+' + number : number;
}

// The record whose texts a picked class shows.
const CharacterClass& shownRecord(const PickedClass& picked)
{
    // Static, so that the reference returned for a missing record outlives the call.
    static const CharacterClass empty;
    return picked.record ? *picked.record : empty;
}

// The saves of one grade, in the order Fortitude, Reflex, Will.
QString saveList(const PickedClass& picked, SaveGrade grade)
{
    if (picked.index < 0)
        return {};
    // The eight lists, by which of the three saves they hold.
    static const std::array<QString, 8> lists = [] {
        std::array<QString, 8> made;
        for (int held = 0; held < 8; ++held) {
            QStringList names;
            if (held & 1)
                names.append(QStringLiteral("Fortitude"));
            if (held & 2)
                names.append(QStringLiteral("Reflex"));
            if (held & 4)
                names.append(QStringLiteral("Will"));
            made[size_t(held)] = names.join(QStringLiteral(", "));
        }
        return made;
    }();
    const CharacterClass& record = shownRecord(picked);
    // Each save sets its own bit, matching the table above: Fortitude and Will at this grade give
    // 1 | 4 = 5, the list "Fortitude, Will".
    const int held = (record.fortitude() == grade ? 1 : 0) | (record.reflex() == grade ? 2 : 0) |
                     (record.will() == grade ? 4 : 0);
    return lists[size_t(held)];
}

// The 5 covers " (", ")" and CR LF. The first skill has no line break before it, so the sum is two
// more than needed.
qsizetype joinedLength(const QList<Skill>& skills)
{
    qsizetype length = 0;
    for (const Skill& skill : skills)
        length += skill.name.size() + skill.keyAbility.size() + 5;
    return length;
}

// "Name (Key)" per class skill, joined by CR LF, written into room made once: a hostile file's
// skill of many megabytes is then copied once, not twice.
QString joinedSkills(const QList<Skill>& skills)
{
    QString text;
    text.reserve(joinedLength(skills));
    for (const Skill& skill : skills) {
        // Empty only before the first skill, since even a nameless one adds its brackets.
        if (!text.isEmpty())
            text += QStringLiteral("\r\n");
        text += skill.name;
        text += QStringLiteral(" (");
        text += skill.keyAbility;
        text += u')';
    }
    return text;
}

} // namespace

QString scoreText(const AbilityScores& scores)
{
    QString text;
    text.reserve(3 * AbilityScores::count);
    for (int i = 0; i < AbilityScores::count; ++i) {
        if (scores.score(i) < 10)
            text += u'0';
        text += QString::number(scores.score(i)) + u'/';
    }
    return text;
}

QString scoreNumberText(qint16 score)
{
    return keptNumberText(score, [](qint16 number) -> QString { return QString::number(number); });
}

QString modifierText(qint16 score)
{
    return keptNumberText(score, signedModifier);
}

QString formatAbilities(const QStringList& abilities)
{
    if (abilities.isEmpty())
        return {};
    const QString mark = QStringLiteral("\u00B7 ");
    // The mark is also part of the separator, as join puts nothing before the first ability.
    return mark + abilities.join(QStringLiteral("\r\n") + mark);
}

const QStringList& racialAbilities(const Character& character)
{
    static const QStringList none;
    if (character.race.index < 0 || !character.race.record)
        return none;
    return character.race.record->abilities();
}

QString racialAbilitiesText(const Character& character)
{
    return formatAbilities(racialAbilities(character));
}

QString hitDieText(const Character& character)
{
    if (character.characterClass.index < 0)
        return {};
    return shownRecord(character.characterClass).hitDie();
}

QString attackTableText(const Character& character)
{
    if (character.characterClass.index < 0)
        return {};
    return attackTable(shownRecord(character.characterClass).attackProgression());
}

QString goodSavesText(const Character& character)
{
    return saveList(character.characterClass, SaveGrade::Good);
}

QString moderateSavesText(const Character& character)
{
    return saveList(character.characterClass, SaveGrade::Moderate);
}

QString skillPointsText(const Character& character)
{
    if (character.characterClass.index < 0)
        return {};
    return keptNumberText(shownRecord(character.characterClass).skillPoints(),
                          [](qint16 points) -> QString {
                              return QString::number(points) + QStringLiteral(" + Int modifier");
                          });
}

QString classSkillsText(const Character& character)
{
    // Read from the picked class itself, not its record, so a missing record does not empty this
    // text.
    const QList<Skill>& skills = character.characterClass.skills;
    if (skills.isEmpty())
        return {};
    return joinedSkills(skills);
}
