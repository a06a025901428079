/*
 * Writes one character in five forms: a plain-text stat block, JSON, Markdown, a CSV row and HTML.
 * The texts of class, race and level come from helpers that the forms share; here they are laid
 * out and escaped for the form at hand. The stat block, the JSON and the CSV row are built by
 * templates that take the writers of their class, race or opening parts as arguments. The plain
 * overloads pass those writers directly, while the ones with WrittenParts pass lambdas that ask it
 * for the finished part of a key, so both lay the character out in the same order.
 */
#include "generation/CharacterReport.h"

#include "generation/AttackBonus.h"
#include "generation/CharacterTexts.h"
#include "generation/JsonWriter.h"
#include "generation/LevelFigures.h"
#include "generation/PrintableText.h"

#include <QStringList>
#include <array>
#include <charconv>
#include <optional>
#include <string_view>

namespace {
// Both arrays are indexed by ability number, 0 to 5, the same index that AbilityScores::score
// takes, so their order cannot change on its own.
const char* const scoreNames[] = {"Str", "Dex", "Con", "Int", "Wis", "Cha"};
const char* const abilityNames[] = {"Strength",     "Dexterity", "Constitution",
                                    "Intelligence", "Wisdom",    "Charisma"};

// Text of the system file in Markdown, escaped so that it shows as written: "*Elf*" is no
// emphasis, "|" ends no table cell, "<b>" is no markup and "&amp;" no entity. A mark that makes
// a list or a rule only at the start of a line ("- ", "+ ", "1. ", "---") is escaped there.
QString markdownEscaped(const QString& text)
{
    // A list mark counts only before a blank or at the end of the text, so "1.5" and "-2" stay as
    // they are.
    const auto endsMark = [&](qsizetype at) { return at >= text.size() || text[at].isSpace(); };
    qsizetype digits = 0;
    while (digits < text.size() && text[digits].isDigit())
        ++digits;
    qsizetype leadingMark = -1;
    // In "1. Elf" there is one digit and a blank follows the dot, so the backslash goes before the
    // dot: "1\. Elf". Before the digit it would show, since Markdown lets a backslash escape
    // punctuation only.
    if (digits > 0 && digits < text.size() && (text[digits] == u'.' || text[digits] == u')') &&
        endsMark(digits + 1))
        leadingMark = digits;
    // Three or more hyphens with nothing but blanks besides make a rule, so "- - -" counts as well
    // as "---". One backslash before the first hyphen is enough to break it.
    const bool rule = text.count(u'-') >= 3 && QString(text).remove(u'-').trimmed().isEmpty();
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-') && (endsMark(1) || rule))
        leadingMark = 0;
    QString escaped;
    escaped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The backslash is itself in the set, so one that stands in the text is doubled and cannot
        // cancel an escape added here. A leadingMark of -1 matches no position.
        if (QStringView(u"\\`*_[]<>|~&#").contains(c) || i == leadingMark)
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

QString csvField(const QString& text)
{
    // The usual CSV quoting: a field with a comma, a quote or a line end is put in quotes and its
    // own quotes are doubled, while other fields go out unchanged. A field of Elf, "Grey" is
    // written as "Elf, ""Grey""".
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\r') &&
        !text.contains(u'\n'))
        return text;
    return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Text of the system file without its control characters. What a spreadsheet would then take
// for a formula gets the usual "'" in front. Only text is guarded: the scores and modifiers
// ("+2") are the program's own numbers.
QString csvText(const QString& text)
{
    // The control characters go first, since one in front of a "=" would hide it from the test of
    // the first character. The "'" is added before csvField, so it lands inside the quotes: =1,2
    // is written as "'=1,2".
    const QString shown = printable(text);
    const bool formula = !shown.isEmpty() && QStringView(u"=+-@\t\r").contains(shown[0]);
    return csvField(formula ? u'\'' + shown : shown);
}

// The progression whose attack bonuses a picked class shows: a class entry without a record
// shows what an empty record shows.
AttackProgression shownProgression(const PickedClass& picked)
{
    return picked.record ? picked.record->attackProgression()
                         : CharacterClass().attackProgression();
}

// The attack bonuses of levels 1 to 20 in rows of five levels, "   1: +1  2: +2 ...", in ASCII.
// Each column is as wide as its widest cell, and two blanks keep it apart from the next.
void appendAttackColumns(QByteArray& bytes, AttackProgression progression)
{
    constexpr int perRow = 5;
    // A cell is the level right-justified in two places, ": " and the bonuses.
    constexpr int longestCell = 4 + longestAttackBonusText;
    std::array<std::array<char, longestCell>, highestLevel> cells;
    std::array<int, highestLevel> lengths{};
    std::array<int, perRow> widths{};
    // The first pass writes the cells into buffers and finds the column widths; the second lays
    // them out. One pass would not do, as the width of a column is known only after its last row.
    for (int level = 1; level <= highestLevel; ++level) {
        char* cell = cells[size_t(level - 1)].data();
        char* end = std::to_chars(cell, cell + 2, level).ptr;
        // A level of one digit moves one place to the right behind a blank, so that the colons of
        // a column line up: "7" becomes " 7".
        if (end - cell < 2) {
            cell[1] = cell[0];
            cell[0] = ' ';
        }
        cell[2] = ':';
        cell[3] = ' ';
        // The bonuses go straight after the four characters of the level. The cell has room for
        // longestAttackBonusText more, so that constant has to cover the longest text written
        // here.
        end = writeAttackBonusText(cell + 4, progression, level);
        const int length = int(end - cell);
        lengths[size_t(level - 1)] = length;
        // The column is the remainder: level 7 gives (7 - 1) % 5 = 1, the second column, under
        // level 2.
        int& width = widths[size_t((level - 1) % perRow)];
        width = std::max(width, length);
    }
    // A row needs two leading blanks and five cells with their gaps, and its line end takes the
    // place of the last gap. Twenty levels fill four rows; the one added leaves room for a short
    // last row, should highestLevel be no multiple of five.
    std::array<char, (2 + perRow * (longestCell + 2)) * (highestLevel / perRow + 1)> text;
    char* at = text.data();
    for (int i = 0; i < highestLevel; ++i) {
        if (i % perRow == 0)
            at = std::fill_n(at, 2, ' ');
        at = std::copy_n(cells[size_t(i)].data(), lengths[size_t(i)], at);
        // The last cell of a row is not padded, so that no line ends in blanks. The others are
        // filled up to the column width plus two: a cell of 6 in a column of 9 gets 5 blanks.
        if (i % perRow == perRow - 1 || i + 1 == highestLevel)
            *at++ = '\n';
        else
            at = std::fill_n(at, widths[size_t(i % perRow)] + 2 - lengths[size_t(i)], ' ');
    }
    bytes.append(text.data(), at - text.data());
}

// The attack bonuses of levels 1 to 20 in one line, "1: +1, 2: +2, ...", as the Markdown and the
// HTML list them; empty without a class.
QString attackList(const Character& character)
{
    // Decided by the entry number and not by the record: a class entry without a record still
    // lists the bonuses of an empty one.
    if (character.characterClass.index < 0)
        return {};
    const AttackProgression progression = shownProgression(character.characterClass);
    QString text;
    for (int level = 1; level <= highestLevel; ++level) {
        if (level > 1)
            text += QStringLiteral(", ");
        text += QString::number(level) + QStringLiteral(": ") + attackBonusText(progression, level);
    }
    return text;
}

QString orNone(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("none") : text;
}

// The name of a picked race or class, none when it is not picked.
std::optional<QString> nameOf(int index, const QString& name)
{
    // Used by the JSON and the CSV, where a placeholder such as "(no race)" could pass for a real
    // name.
    return index >= 0 ? std::optional<QString>(name) : std::nullopt;
}

QString raceName(const Character& character)
{
    return character.race.index >= 0 ? character.race.name : QStringLiteral("(no race)");
}

QString className(const Character& character)
{
    return character.characterClass.index >= 0 ? character.characterClass.name
                                               : QStringLiteral("(no class)");
}

// "Aldric Ashdown, " before the race and class of a character with a name, else nothing.
QString namePart(const Character& character, QString (*escaped)(const QString&))
{
    // The comma is added after the escaping, so the result goes into the text as it is and must
    // not be escaped again.
    return character.name.isEmpty() ? QString() : escaped(character.name) + QStringLiteral(", ");
}

const char* methodName(Method method)
{
    // Average and a value outside the enumerators both reach the return at the end. As there is no
    // default label, a compiler that warns of unhandled enumerators points here when Method gains
    // one.
    switch (method) {
    case Method::Organic:
        return "organic";
    case Method::HighPower:
        return "high-power";
    case Method::Average:
        break;
    }
    return "average";
}

// The racial abilities one by one, skipping the empty entries that a list's "\\" leaves, as
// every form but the stat block skips them.
template <typename Each> void forEachAbility(const QStringList& abilities, Each each)
{
    for (const QString& ability : abilities)
        if (!ability.isEmpty())
            each(ability);
}

// The attack bonuses of levels 1 to 20 as JSON: an array a level, the bonuses of its attacks
// in order.
void writeAttackBonuses(JsonWriter& json, AttackProgression progression)
{
    // The outer array has one entry a level, so level n stands at index n - 1. A level with the
    // bonuses 6 and 1 gives the inner array [6,1].
    json.beginArray();
    for (int level = 1; level <= highestLevel; ++level) {
        json.beginArray();
        for (const int bonus : attackBonuses(progression, level))
            json.value(bonus);
        json.endArray();
    }
    json.endArray();
}

// The saves of a list text ("Fortitude, Reflex") as a JSON array.
void writeSaves(JsonWriter& json, const QString& saves)
{
    json.beginArray();
    // The parts are views into `saves`, which has to stay alive for the loop. Empty parts are
    // skipped, so an empty text gives an empty array and not one with an empty string.
    for (QStringView save : QStringView(saves).split(QStringLiteral(", "), Qt::SkipEmptyParts))
        json.value(save);
    json.endArray();
}

// Text of the system file in HTML: the five characters that could start markup or an entity,
// or end an attribute, as references.
QString htmlEscaped(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    // The input is read once and the references go to a separate string, so the "&" that begins a
    // reference is not escaped a second time. "Sword & Bow" becomes "Sword &amp; Bow".
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            escaped += QStringLiteral("&amp;");
            break;
        case u'<':
            escaped += QStringLiteral("&lt;");
            break;
        case u'>':
            escaped += QStringLiteral("&gt;");
            break;
        case u'"':
            escaped += QStringLiteral("&quot;");
            break;
        case u'\'':
            escaped += QStringLiteral("&#39;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

Character characterOf(const PickedClass& picked)
{
    // With nothing but the class set, the helpers that take a whole character can be asked about a
    // class alone, and their answer cannot depend on a name, a race or scores. The parts that
    // WrittenParts gives out for a class rely on this.
    Character character;
    character.characterClass = picked;
    return character;
}

Character characterOf(const PickedRace& race)
{
    Character character;
    character.race = race;
    return character;
}

// What the stat block shows of a class alone, from the hit die to the heading of the racial
// abilities.
void appendClassPart(QByteArray& bytes, const PickedClass& picked)
{
    const Character character = characterOf(picked);
    // The part begins by ending the line before it and stops right after a heading, without a line
    // end, because appendRacePart goes on in that line. The two have to be appended in this order
    // with nothing between them.
    bytes += "\nHit die: ";
    appendPrintableUtf8(bytes, orNone(hitDieText(character)));
    bytes += "\nBase attack bonus by level:\n";
    // Without a class the heading above stays and no rows follow it.
    if (picked.index >= 0)
        appendAttackColumns(bytes, shownProgression(picked));
    bytes += "Good saves: ";
    appendPrintableUtf8(bytes, orNone(goodSavesText(character)));
    bytes += "\nModerate saves: ";
    appendPrintableUtf8(bytes, orNone(moderateSavesText(character)));
    bytes += "\nSkill points per level: ";
    appendPrintableUtf8(bytes, orNone(skillPointsText(character)));
    bytes += "\nClass skills: ";
    // The helper separates the skills by CRLF, one a line; here they share the line of their
    // label.
    appendPrintableUtf8(bytes, orNone(classSkillsText(character).replace(QStringLiteral("\r\n"),
                                                                         QStringLiteral(", "))));
    bytes += "\nRacial abilities:";
}

// The racial abilities in the stat block, a line each, and the line end after them.
void appendRacePart(QByteArray& bytes, const PickedRace& race)
{
    const Character character = characterOf(race); // holds the record the list is of
    const QStringList& abilities = racialAbilities(character);
    if (abilities.isEmpty())
        bytes += " none";
    // The two bytes C2 B7 are the middle dot in UTF-8, the encoding that the block is built in. An
    // empty ability is not skipped and gives a line with the dot alone.
    for (const QString& ability : abilities) {
        bytes += "\n  \xC2\xB7 ";
        appendPrintableUtf8(bytes, ability);
    }
    bytes += '\n';
}

// "  Str 14 (+2)": one score of the stat block's line of scores.
void appendScorePart(QByteArray& bytes, int index, qint16 score)
{
    const auto make = [](int index, qint16 score) -> QByteArray {
        QByteArray part = "  " + QByteArray(scoreNames[index]) + ' ';
        const QByteArray number = scoreNumberText(score).toLatin1();
        // Pads the number to two places, so that "  Str  8" is as wide as "  Str 14" up to the
        // bracket.
        if (number.size() < 2)
            part += QByteArray(2 - number.size(), ' ');
        return part + number + " (" + modifierText(score).toLatin1() + ')';
    };
    // The scores that rolls and races give are laid out once.
    constexpr int lowest = -128, kept = 256;
    // Built at the first call, 256 texts for each ability, and read by the later ones. The
    // initialization of a local static is run by one thread while others wait, so concurrent first
    // calls do not build it twice.
    static const auto parts = [&] {
        std::array<std::array<QByteArray, kept>, AbilityScores::count> made;
        for (int i = 0; i < AbilityScores::count; ++i)
            for (int at = 0; at < kept; ++at)
                made[size_t(i)][size_t(at)] = make(i, qint16(lowest + at));
        return made;
    }();
    // A score of 14 is found at 14 + 128 = 142. The difference is an int, so a score outside -128
    // to 127 gives an index outside the table instead of wrapping into it, and its text is made on
    // the spot.
    const int at = score - lowest;
    bytes += at >= 0 && at < kept ? parts[size_t(index)][size_t(at)] : make(index, score);
}

// "format" to "elite": what the character was rolled with.
void writeOpeningMembers(JsonWriter& json, const RollSettings& rolled)
{
    // These members depend on the roll settings alone, which lets the form with WrittenParts look
    // them up by those settings. They are written without braces, since writeCharacterJsonWith has
    // the object open around them.
    json.key("format").value(QStringLiteral("kinsmith-npc"));
    json.key("formatVersion").value(characterJsonVersion);
    json.key("system").value(rolled.systemName);
    json.key("method").value(QString::fromLatin1(methodName(rolled.method)));
    json.key("elite").value(rolled.elite);
}

// "racialAbilities": what the JSON shows of a race alone.
void writeRaceMembers(JsonWriter& json, const PickedRace& race)
{
    json.key("racialAbilities").beginArray();
    // The temporary character lives until the end of this statement, so a list that belongs to its
    // race record stays valid for the whole loop.
    forEachAbility(racialAbilities(characterOf(race)),
                   [&](QStringView ability) { json.value(ability); });
    json.endArray();
}

// "hitDie" to "classSkills": what the JSON shows of a class alone.
void writeClassMembers(JsonWriter& json, const PickedClass& picked)
{
    const Character character = characterOf(picked);
    // Tells a missing class from one without a record. The first gives null for the hit die and
    // the skill points and an empty array for the attack bonuses; the second gives 0 skill points
    // and the bonuses of an empty record.
    const bool hasClass = picked.index >= 0;
    const CharacterClass* record = picked.record ? &*picked.record : nullptr;
    json.key("hitDie");
    if (hasClass)
        json.value(hitDieText(character));
    else
        json.null();
    json.key("baseAttack");
    if (hasClass)
        writeAttackBonuses(json, shownProgression(picked));
    else
        json.beginArray().endArray();
    json.key("goodSaves");
    writeSaves(json, goodSavesText(character));
    json.key("moderateSaves");
    writeSaves(json, moderateSavesText(character));
    json.key("skillPoints");
    if (hasClass)
        json.value(int(record ? record->skillPoints() : 0));
    else
        json.null();
    json.key("classSkills").beginArray();
    // Read from the picked skills and not from classSkillsText, so that the name and the key
    // ability stay two members and need not be taken out of a text.
    for (const Skill& skill : picked.skills) {
        json.beginObject().key("name").value(skill.name);
        json.key("keyAbility").value(skill.keyAbility).endObject();
    }
    json.endArray();
}
// "level" to "skillPointsAtLevel": the figures of the level, after the traits.
void writeLevelMembers(JsonWriter& json, const LevelFigures& figures)
{
    // A figure without a value becomes null instead of being left out, so a reader finds the same
    // keys for every character.
    const auto number = [&](const char* key, const std::optional<int>& value) {
        json.key(key);
        if (value)
            json.value(*value);
        else
            json.null();
    };
    // The modifier is added to each attack of the level: bonuses of 6 and 1 with a strength of 2
    // give [8,3]. With a modifier of 0 the base bonuses come out unchanged.
    const auto attacks = [&](const char* key, int modifier) {
        json.key(key).beginArray();
        for (const int bonus : figures.attacks)
            json.value(bonus + modifier);
        json.endArray();
    };
    json.key("level").value(figures.level);
    number("hitPoints", figures.hitPoints);
    json.key("hitDice");
    // The dice are null whenever the hit points are. Their text is made here by hitDiceOf, because
    // the figures that writeCharacterJsonWith passes were asked for with FigureTexts::Skipped.
    if (figures.hitPoints)
        json.value(hitDiceOf(figures));
    else
        json.null();
    json.key("initiative").value(figures.initiative);
    attacks("baseAttackAtLevel", 0);
    attacks("melee", figures.strength);
    attacks("ranged", figures.dexterity);
    number("fortitude", figures.fortitude);
    number("reflex", figures.reflex);
    number("will", figures.will);
    json.key("skillPointsAtLevel").value(figures.skillPoints);
}
} // namespace

namespace {
// The stat block with the parts of its class and race appended by the two given.
template <typename ClassPart, typename RacePart>
void appendStatBlockWith(QByteArray& bytes, const Character& character, int level,
                         ClassPart classPart, RacePart racePart)
{
    // The name brings its comma along, so the line of a character without a name starts with the
    // race.
    if (!character.name.isEmpty()) {
        appendPrintableUtf8(bytes, character.name);
        bytes += ", ";
    }
    appendPrintableUtf8(bytes, raceName(character));
    bytes += ' ';
    appendPrintableUtf8(bytes, className(character));
    bytes += '\n';
    for (int i = 0; i < AbilityScores::count; ++i)
        appendScorePart(bytes, i, character.scores.score(i));
    bytes += '\n';
    appendLevelLine(bytes, levelFigures(character, level, FigureTexts::Skipped));
    classPart(bytes, character.characterClass);
    racePart(bytes, character.race);
    // The race part has ended its own line, so the traits can start at once, a line each. Without
    // traits the block ends with the racial abilities.
    for (const PickedTrait& trait : character.traits) {
        appendPrintableUtf8(bytes, trait.label);
        bytes += ": ";
        appendPrintableUtf8(bytes, trait.option);
        bytes += '\n';
    }
}

} // namespace

void appendStatBlock(QByteArray& bytes, const Character& character, int level)
{
    appendStatBlockWith(bytes, character, level, appendClassPart, appendRacePart);
}

void appendStatBlock(QByteArray& bytes, const Character& character, WrittenParts& parts, int level)
{
    appendStatBlockWith(
        bytes, character, level,
        [&](QByteArray& to, const PickedClass& picked) {
            // The lookup gets the key and a function that makes the part from it. That lambda
            // captures nothing, so the name or the level of this character cannot slip into a part
            // that is given out again for another one with the same class.
            to += parts.m_statBlockClasses(picked, [](const PickedClass& key) {
                QByteArray part;
                appendClassPart(part, key);
                return part;
            });
        },
        [&](QByteArray& to, const PickedRace& race) {
            to += parts.m_statBlockRaces(race, [](const PickedRace& key) {
                QByteArray part;
                appendRacePart(part, key);
                return part;
            });
        });
}

QString statBlock(const Character& character, int level)
{
    // Built as UTF-8 and then decoded, so that the string and the bytes of appendStatBlock cannot
    // differ in content.
    QByteArray bytes;
    appendStatBlock(bytes, character, level);
    return QString::fromUtf8(bytes);
}

namespace {
// The JSON with the members of its race and class written by the two given.
template <typename OpeningMembers, typename RaceMembers, typename ClassMembers>
void writeCharacterJsonWith(JsonWriter& json, const Character& character, int level,
                            OpeningMembers openingMembers, RaceMembers raceMembers,
                            ClassMembers classMembers)
{
    const PickedRace& race = character.race;
    const PickedClass& characterClass = character.characterClass;

    json.beginObject();
    // The opening, race and class writers add their members to the object opened above and must
    // leave it open, as further members follow each of them.
    openingMembers(json, RollSettings{character.systemName, character.method, character.elite});
    json.key("name");
    if (character.name.isEmpty())
        json.null();
    else
        json.value(character.name);
    json.key("race").value(nameOf(race.index, race.name));
    json.key("class").value(nameOf(characterClass.index, characterClass.name));
    // The base scores are those before the race, while the scores and the modifiers include its
    // adjustments: a base of 14 with +2 is listed as 14, then 16, then the modifier of 16.
    json.key("baseScores").beginArray();
    for (int i = 0; i < AbilityScores::count; ++i)
        json.value(int(character.baseScores.score(i)));
    json.endArray().key("scores").beginArray();
    for (int i = 0; i < AbilityScores::count; ++i)
        json.value(int(character.scores.score(i)));
    json.endArray().key("modifiers").beginArray();
    for (int i = 0; i < AbilityScores::count; ++i)
        json.value(abilityModifier(character.scores.score(i)));
    json.endArray();
    raceMembers(json, race);
    classMembers(json, characterClass);
    json.key("traits").beginArray();
    for (const PickedTrait& trait : character.traits) {
        json.beginObject().key("label").value(trait.label);
        json.key("option").value(trait.option).endObject();
    }
    json.endArray();
    writeLevelMembers(json, levelFigures(character, level, FigureTexts::Skipped));
    json.endObject();
}

} // namespace

void writeCharacterJson(JsonWriter& json, const Character& character, int level)
{
    writeCharacterJsonWith(json, character, level, writeOpeningMembers, writeRaceMembers,
                           writeClassMembers);
}

void writeCharacterJson(JsonWriter& json, const Character& character, WrittenParts& parts,
                        int level)
{
    writeCharacterJsonWith(
        json, character, level,
        [&](JsonWriter& to, const RollSettings& rolled) {
            // A writer of its own collects the members without an enclosing object, and written()
            // puts the finished text into the object that is open in `to`. Like the stat block's
            // lambdas, the three makers here see nothing but their key.
            to.written(parts.m_jsonOpenings(rolled, [](const RollSettings& key) {
                JsonWriter members;
                writeOpeningMembers(members, key);
                return members.text();
            }));
        },
        [&](JsonWriter& to, const PickedRace& race) {
            to.written(parts.m_jsonRaces(race, [](const PickedRace& key) {
                JsonWriter members;
                writeRaceMembers(members, key);
                return members.text();
            }));
        },
        [&](JsonWriter& to, const PickedClass& picked) {
            to.written(parts.m_jsonClasses(picked, [](const PickedClass& key) {
                JsonWriter members;
                writeClassMembers(members, key);
                return members.text();
            }));
        });
}

QByteArray characterJson(const Character& character, int level)
{
    JsonWriter json;
    writeCharacterJson(json, character, level);
    return json.text();
}

QString characterMarkdown(const Character& character, int level)
{
    // Separates the entries in the skill text of the helper and in the joined abilities below. The
    // lines of the Markdown itself end in "\n" alone.
    const QString newline = QStringLiteral("\r\n");
    QString text = QStringLiteral("## ") + namePart(character, markdownEscaped) +
                   markdownEscaped(raceName(character)) + u' ' +
                   markdownEscaped(className(character)) +
                   QStringLiteral("\n\n| Ability | Score | Modifier |\n|---|---:|---:|\n");
    for (int i = 0; i < 6; ++i)
        text += QStringLiteral("| ") + QLatin1String(abilityNames[i]) + QStringLiteral(" | ") +
                scoreNumberText(character.scores.score(i)) + QStringLiteral(" | ") +
                modifierText(character.scores.score(i)) + QStringLiteral(" |\n");
    // The labels are fixed words and go out as they are, while the value may hold text of the
    // system file and is escaped. An empty value shows "none".
    const auto item = [&](const char* name, const QString& value) {
        text += QStringLiteral("- **") + QLatin1String(name) + QStringLiteral(":** ") +
                (value.isEmpty() ? QStringLiteral("none") : markdownEscaped(value)) + u'\n';
    };
    // Takes a text with an entry a line and makes a nested item of each, indented by two blanks.
    // Empty lines are dropped; when nothing is left, the label gets "none" on its own line.
    const auto list = [&](const char* name, const QString& lines) {
        text += QStringLiteral("- **") + QLatin1String(name) + QStringLiteral(":**");
        const QStringList entries = lines.split(newline, Qt::SkipEmptyParts);
        if (entries.isEmpty())
            text += QStringLiteral(" none");
        text += u'\n';
        for (const QString& entry : entries)
            text += QStringLiteral("  - ") + markdownEscaped(entry) + u'\n';
    };
    // The blank line in front ends the table, which would otherwise take the level line in as one
    // more row. The blank line behind it keeps the list that follows apart from this paragraph.
    text +=
        u'\n' + markdownEscaped(levelLine(levelFigures(character, level))) + QStringLiteral("\n\n");
    item("Hit die", hitDieText(character));
    item("Base attack bonus by level", attackList(character));
    item("Good saves", goodSavesText(character));
    item("Moderate saves", moderateSavesText(character));
    item("Skill points per level", skillPointsText(character));
    list("Class skills", classSkillsText(character));
    // Markdown has always dropped a "· " within an ability too.
    QString abilities = racialAbilities(character).join(newline);
    // Runs on the joined text before list() splits it again, so an ability that consists of the
    // mark alone becomes an empty line and is dropped.
    abilities.remove(QStringLiteral("\u00B7 "));
    list("Racial abilities", abilities);
    for (const PickedTrait& trait : character.traits)
        text += QStringLiteral("- **") + markdownEscaped(trait.label) + QStringLiteral(":** ") +
                markdownEscaped(trait.option) + u'\n';
    return printable(std::move(text));
}

QString characterCsvHeader()
{
    // The order has to be that of characterCsvRowWith: race and class, 18 columns of base scores,
    // scores and modifiers, five class fields, name and traits, then eleven figures of the level,
    // 38 columns together. A column added here needs its field at the same place there.
    QStringList names{QStringLiteral("race"), QStringLiteral("class")};
    for (const char* ability : abilityNames)
        names.append(QStringLiteral("base ") + QLatin1String(ability));
    for (const char* ability : abilityNames)
        names.append(QLatin1String(ability));
    for (const char* ability : abilityNames)
        names.append(QLatin1String(ability) + QStringLiteral(" modifier"));
    names << QStringLiteral("hit die") << QStringLiteral("good saves")
          << QStringLiteral("moderate saves") << QStringLiteral("skill points")
          << QStringLiteral("class skills") << QStringLiteral("name") << QStringLiteral("traits")
          << QStringLiteral("level") << QStringLiteral("hit points") << QStringLiteral("hit dice")
          << QStringLiteral("initiative") << QStringLiteral("base attack")
          << QStringLiteral("melee") << QStringLiteral("ranged") << QStringLiteral("fortitude")
          << QStringLiteral("reflex") << QStringLiteral("will")
          << QStringLiteral("skill points at level");
    return names.join(u',') + QStringLiteral("\r\n");
}

namespace {
// The hit die, the saves, the skill points and the class skills: the CSV fields of a class
// alone, joined by ",".
QString csvClassFields(const PickedClass& picked)
{
    const Character character = characterOf(picked);
    // Each field is guarded and quoted before the join, so the commas put between them stay
    // separators. The skills, one a line in the helper's text, go into a single cell with "; "
    // between them.
    return QStringList{csvText(hitDieText(character)), csvText(goodSavesText(character)),
                       csvText(moderateSavesText(character)), csvText(skillPointsText(character)),
                       csvText(classSkillsText(character)
                                   .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
                                   .join(QStringLiteral("; ")))}
        .join(u',');
}

// The figures of the level: the program's own numbers and texts, written as they are; an empty
// cell for hit points and a save that have none.
void appendCsvLevelFields(QStringList& fields, const LevelFigures& figures)
{
    const auto bonus = [](const std::optional<int>& value) {
        return value ? signedNumber(*value) : QString();
    };
    // The order of the last eleven header columns. A missing value still adds an empty string, as
    // leaving it out would move the fields after it one column to the left.
    fields << QString::number(figures.level)
           << (figures.hitPoints ? QString::number(*figures.hitPoints) : QString())
           << figures.hitDice << signedNumber(figures.initiative) << figures.baseAttackText
           << figures.meleeText << figures.rangedText << bonus(figures.fortitude)
           << bonus(figures.reflex) << bonus(figures.will) << QString::number(figures.skillPoints);
}

template <typename ClassFields>
QString characterCsvRowWith(const Character& character, int level, ClassFields classFields)
{
    const PickedRace& race = character.race;
    const PickedClass& characterClass = character.characterClass;
    // A race or class that is not picked gives an empty cell, where the stat block shows a
    // placeholder.
    QStringList fields{
        csvText(nameOf(race.index, race.name).value_or(QString())),
        csvText(nameOf(characterClass.index, characterClass.name).value_or(QString()))};
    for (int i = 0; i < 6; ++i)
        fields.append(QString::number(character.baseScores.score(i)));
    for (int i = 0; i < 6; ++i)
        fields.append(csvField(scoreNumberText(character.scores.score(i))));
    for (int i = 0; i < 6; ++i)
        fields.append(csvField(modifierText(character.scores.score(i))));
    // Adds one list entry that already holds the five class fields with their commas. Passing it
    // through csvField would quote it as a single cell and shift the columns after it.
    fields << classFields(characterClass);
    QStringList traits;
    // Label and option are joined as they are and go through csvText once, after the last trait,
    // so that the whole list is one cell with one pair of quotes: "Eyes: green; Hair: red" needs
    // none.
    for (const PickedTrait& trait : character.traits)
        traits.append(trait.label + QStringLiteral(": ") + trait.option);
    fields << csvText(character.name) << csvText(traits.join(QStringLiteral("; ")));
    // Asked for without FigureTexts::Skipped, because the cells use texts of the figures such as
    // hitDice, baseAttackText and meleeText.
    appendCsvLevelFields(fields, levelFigures(character, level));
    return fields.join(u',') + QStringLiteral("\r\n");
}
} // namespace

QString characterCsvRow(const Character& character, int level)
{
    return characterCsvRowWith(character, level, csvClassFields);
}

QString characterCsvRow(const Character& character, WrittenParts& parts, int level)
{
    // The return type is spelled out because a lambda without it would return the text by value,
    // which makes a new QString for each row.
    return characterCsvRowWith(character, level, [&](const PickedClass& picked) -> const QString& {
        return parts.m_csvClasses(picked, csvClassFields);
    });
}

QString characterHtml(const Character& character, int level)
{
    // The encoding is named at the very start, as names from the system file may hold letters
    // outside ASCII that a browser could otherwise misread.
    QString html = QStringLiteral("<meta charset=\"utf-8\">\n<h2>") +
                   namePart(character, htmlEscaped) + htmlEscaped(raceName(character)) + u' ' +
                   htmlEscaped(className(character)) +
                   QStringLiteral("</h2>\n<table>\n<tr><th>Ability</th><th>Score</th>"
                                  "<th>Modifier</th></tr>\n");
    for (int i = 0; i < AbilityScores::count; ++i)
        html += QStringLiteral("<tr><td>") + QLatin1String(abilityNames[i]) +
                QStringLiteral("</td><td>") + scoreNumberText(character.scores.score(i)) +
                QStringLiteral("</td><td>") + modifierText(character.scores.score(i)) +
                QStringLiteral("</td></tr>\n");
    html += QStringLiteral("</table>\n<p>") +
            htmlEscaped(levelLine(levelFigures(character, level))) + QStringLiteral("</p>\n<dl>\n");
    // The name goes in as it is, so a caller with text of the system file has to escape it first;
    // the values are escaped here. Each value gets an entry of its own, and an empty list shows
    // "none".
    const auto term = [&](const QString& name, const QStringList& values) {
        html += QStringLiteral("<dt>") + name + QStringLiteral("</dt>");
        for (const QString& value : values)
            html += QStringLiteral("<dd>") + htmlEscaped(value) + QStringLiteral("</dd>");
        if (values.isEmpty())
            html += QStringLiteral("<dd>none</dd>");
        html += u'\n';
    };
    // Wraps a single text for term(). An empty one becomes an empty list and not a list with an
    // empty text, which is what makes term() write "none".
    const auto one = [](const QString& value) {
        return value.isEmpty() ? QStringList() : QStringList{value};
    };
    const QString newline = QStringLiteral("\r\n");
    term(QStringLiteral("Hit die"), one(hitDieText(character)));
    term(QStringLiteral("Base attack bonus by level"), one(attackList(character)));
    term(QStringLiteral("Good saves"), one(goodSavesText(character)));
    term(QStringLiteral("Moderate saves"), one(moderateSavesText(character)));
    term(QStringLiteral("Skill points per level"), one(skillPointsText(character)));
    term(QStringLiteral("Class skills"),
         classSkillsText(character).split(newline, Qt::SkipEmptyParts));
    // Collected anew to leave out the empty abilities, for which term() would write blank entries.
    // If no others remain, the list is empty and "none" is shown.
    QStringList abilities;
    forEachAbility(racialAbilities(character),
                   [&](QStringView ability) { abilities.append(ability.toString()); });
    term(QStringLiteral("Racial abilities"), abilities);
    // Unlike the fixed names above, a label comes from the trait and is therefore escaped before
    // it is passed. The option is passed as a list of one, so an empty option gives a blank entry
    // and not "none".
    for (const PickedTrait& trait : character.traits)
        term(htmlEscaped(trait.label), {trait.option});
    html += QStringLiteral("</dl>\n");
    return printable(std::move(html));
}
