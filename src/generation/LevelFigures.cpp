/*
 * Turns a character and a level into level-dependent numbers such as hit points, attacks, saves
 * and skill points, and writes them as text. levelFigures fills a LevelFigures, and the remaining
 * public functions work from its numbers or from single values. One set of small writers puts
 * ASCII into stack buffers: textOf wraps them for a QString, while appendLevelLine chains them
 * into one line of UTF-8. That line is built from the numbers and the hit die problem, so it does
 * not need the texts that FigureTexts::Made asks for.
 */
#include "generation/LevelFigures.h"

#include "generation/PrintableText.h"

#include <QByteArray>
#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace {
// Gives a record even when no class is picked, so that levelFigures can read grades, skill points
// and progression without a null check. The static outlives every call, which makes returning a
// reference to it valid.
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

// An empty result means that the table has no base for this grade and level. It is passed on
// rather than turned into 0, so that writeSave can show the grade's name instead of a false bonus.
std::optional<int> saveOf(const SaveTable& saves, SaveGrade grade, int level, int modifier)
{
    const std::optional<int> base = saves.base(grade, level);
    return base ? std::optional<int>(*base + modifier) : std::nullopt;
}

// The texts of the figures in ASCII, each written at `out` and returning where it ends. The
// line and the texts are made by these alone, so that they always agree.
constexpr int longestNumber = 11; // "-2147483648"

char* writeNumber(char* out, int value)
{
    // The limit fits any 32-bit int, so the error code is not looked at. No terminating zero is
    // written; the returned end is the only mark of the length.
    return std::to_chars(out, out + longestNumber, value).ptr;
}

char* writeBonus(char* out, int value)
{
    // Zero counts as positive and gives "+0"; a negative number brings its own minus sign from
    // writeNumber.
    if (value >= 0)
        *out++ = '+';
    return writeNumber(out, value);
}

// "3d8+3": the level, the die and the modifier of every level together, left out when 0.
char* writeHitDice(char* out, const LevelFigures& figures)
{
    out = writeNumber(out, figures.level);
    *out++ = 'd';
    out = writeNumber(out, figures.hitDieFaces);
    // At level 3 with a d8 and a modifier of -1 this is -3, giving "3d8-3". The floor of 1 hit
    // point per level is not reflected here.
    const int added = figures.constitution * figures.level;
    return added != 0 ? writeBonus(out, added) : out;
}

char* writeSave(char* out, const std::optional<int>& save, SaveGrade grade)
{
    if (save)
        return writeBonus(out, *save);
    const std::string_view name = grade == SaveGrade::Good       ? "good"
                                  : grade == SaveGrade::Moderate ? "moderate"
                                                                 : "poor";
    return std::copy(name.begin(), name.end(), out);
}

// The writer gets 128 chars and no bound to check against, so whatever is passed in must stay
// within that.
template <typename Write> QString textOf(Write write)
{
    std::array<char, 128> text;
    const char* end = write(text.data());
    return QString::fromLatin1(text.data(), end - text.data());
}
} // namespace

LevelFigures levelFigures(const Character& character, int level, FigureTexts texts)
{
    // The enumerators are passed on as score indices, so their order must match that of the
    // character's scores.
    enum { Strength, Dexterity, Constitution, Intelligence, Wisdom };
    // From here on the clamped level is used, also in the figures returned, and it bounds the
    // index into hitPointRolls below.
    level = std::clamp(level, lowestLevel, highestLevel);
    const CharacterClass& record = figuredRecord(character);
    const bool made = texts == FigureTexts::Made;
    LevelFigures figures;
    figures.level = level;

    const bool hasClass = character.characterClass.index >= 0;
    figures.hitDieFaces = hasClass ? record.hitDieFaces() : 0;
    figures.constitution = modifierOf(character, Constitution);
    if (figures.hitDieFaces > 0) {
        // Every level gives at least 1, whatever the modifier.
        int hitPoints = std::max(1, figures.hitDieFaces + figures.constitution);
        // The first level takes the full die, so the roll for level 2 is at index 0. With a d8, a
        // modifier of -2 and rolls 1 and 5, level 3 gives 6 + 1 + 3 = 10.
        for (int at = 2; at <= level; ++at)
            hitPoints +=
                std::max(1, character.hitPointRolls[size_t(at - 2)] + figures.constitution);
        figures.hitPoints = hitPoints;
        if (made) {
            figures.hitDice = hitDiceOf(figures);
            figures.hitDiceText = figures.hitDice + QStringLiteral(" (") +
                                  QString::number(hitPoints) + QStringLiteral(" hp)");
        }
    } else if (!hasClass) {
        // The problem is set whether or not texts are made, because appendLevelLine needs it when
        // hitPoints is empty.
        figures.hitDieProblem = QStringLiteral("no class");
    } else {
        figures.hitDieProblem =
            QStringLiteral("hit die '") + record.hitDie() + QStringLiteral("' is not a die");
    }

    const AttackProgression progression = record.attackProgression();
    figures.strength = modifierOf(character, Strength);
    figures.dexterity = modifierOf(character, Dexterity);
    figures.baseAttack = baseAttackBonus(progression, level);
    figures.attacks = attackBonuses(progression, level);
    figures.melee = figures.baseAttack + figures.strength;
    figures.ranged = figures.baseAttack + figures.dexterity;
    if (made) {
        figures.baseAttackText =
            textOf([&](char* out) { return writeAttackBonuses(out, figures.attacks, 0); });
        figures.meleeText = textOf(
            [&](char* out) { return writeAttackBonuses(out, figures.attacks, figures.strength); });
        figures.rangedText = textOf(
            [&](char* out) { return writeAttackBonuses(out, figures.attacks, figures.dexterity); });
    }
    figures.initiative = figures.dexterity;

    const SaveTable& saves = character.characterClass.saves;
    figures.fortitudeGrade = record.fortitude();
    figures.reflexGrade = record.reflex();
    figures.willGrade = record.will();
    figures.fortitude = saveOf(saves, figures.fortitudeGrade, level, figures.constitution);
    figures.reflex = saveOf(saves, figures.reflexGrade, level, figures.dexterity);
    figures.will = saveOf(saves, figures.willGrade, level, modifierOf(character, Wisdom));

    figures.skillPointsPerLevel =
        std::max(1, record.skillPoints() + modifierOf(character, Intelligence));
    // The first level counts four times: 2 points with a modifier of +1 make 3 per level, and at
    // level 5 that is 3 * 8 = 24.
    figures.skillPoints = figures.skillPointsPerLevel * (level + 3);
    return figures;
}

QString hitDiceOf(const LevelFigures& figures)
{
    return textOf([&](char* out) { return writeHitDice(out, figures); });
}

QString signedNumber(int value)
{
    return textOf([&](char* out) { return writeBonus(out, value); });
}

QString saveText(const std::optional<int>& save, SaveGrade grade)
{
    return textOf([&](char* out) { return writeSave(out, save, grade); });
}

QString savesText(const LevelFigures& figures)
{
    return QStringLiteral("Fort ") + saveText(figures.fortitude, figures.fortitudeGrade) +
           QStringLiteral(", Ref ") + saveText(figures.reflex, figures.reflexGrade) +
           QStringLiteral(", Will ") + saveText(figures.will, figures.willGrade);
}

void appendLevelLine(QByteArray& bytes, const LevelFigures& figures)
{
    constexpr std::string_view dot = " \xC2\xB7 ";
    // The words, blanks and dots come to about 110 bytes, the numbers to at most 250.
    std::array<char, 512> text;
    char* at = text.data();
    const auto put = [&](std::string_view part) { at = std::copy(part.begin(), part.end(), at); };
    put("Level ");
    at = writeNumber(at, figures.level);
    put(dot);
    if (figures.hitPoints) {
        put("HD ");
        at = writeHitDice(at, figures);
        put(" (");
        at = writeNumber(at, *figures.hitPoints);
        put(" hp)");
    } else {
        put("HD: ");
        // The problem quotes the record's hit die, whose length has no bound here, so it must not
        // go through the fixed buffer. What is buffered is appended first to keep the order, then
        // the buffer starts over.
        bytes.append(text.data(), at - text.data());
        appendPrintableUtf8(bytes, figures.hitDieProblem);
        at = text.data();
    }
    put(dot);
    put("Init ");
    at = writeBonus(at, figures.initiative);
    put(dot);
    put("Base Atk ");
    at = writeAttackBonuses(at, figures.attacks, 0);
    put(dot);
    put("Melee ");
    at = writeAttackBonuses(at, figures.attacks, figures.strength);
    put(dot);
    put("Ranged ");
    at = writeAttackBonuses(at, figures.attacks, figures.dexterity);
    put(dot);
    put("Fort ");
    at = writeSave(at, figures.fortitude, figures.fortitudeGrade);
    put(", Ref ");
    at = writeSave(at, figures.reflex, figures.reflexGrade);
    put(", Will ");
    at = writeSave(at, figures.will, figures.willGrade);
    put(dot);
    put("Skill points ");
    at = writeNumber(at, figures.skillPoints);
    bytes.append(text.data(), at - text.data());
}

QString levelLine(const LevelFigures& figures)
{
    QByteArray bytes;
    appendLevelLine(bytes, figures);
    // The dots are two bytes each in UTF-8, so a Latin-1 conversion as in textOf would garble
    // them.
    return QString::fromUtf8(bytes);
}
