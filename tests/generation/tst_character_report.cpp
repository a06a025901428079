/*
 * Checks the forms in which a character is written: stat block, Markdown, HTML, CSV and JSON.
 * Helpers build characters from race and class lines, and the first tests compare the results with
 * text spelled out here. Table-driven tests then put awkward text into names, abilities, skills
 * and traits and check how each form escapes, guards or replaces it. The others write several
 * characters in turn with one WrittenParts, which carries parts from one call to the next, and
 * require the same output as the calls that take none. Text functions such as hitDieText serve as
 * a second source for the expected values.
 */
#include "generation/CharacterReport.h"
#include "generation/CharacterTexts.h"
#include "support/ControlCharacters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

// The class holds no data: each test builds its own characters and WrittenParts, so the tests do
// not depend on their order.
class TestCharacterReport final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writtenForms();
    void nameAndTraitsInEveryForm();
    void withoutRaceOrClass();
    void htmlShowsTextAsWritten_data();
    void htmlShowsTextAsWritten();
    void markdownShowsTextAsWritten_data();
    void markdownShowsTextAsWritten();
    void csvGuardsFormulas_data();
    void csvGuardsFormulas();
    void statBlockFollowsEachCharacter();
    void classesAlikeButOneField_data();
    void classesAlikeButOneField();
    void keptPartsNeverServeAnother_data();
    void keptPartsNeverServeAnother();
    void levelInEveryForm();
    void formsKeepControlsFromReaders_data();
    void formsKeepControlsFromReaders();
};

namespace {
// The line holds a name, six score modifiers parted by commas, and the abilities parted by a
// backslash. parseLine gets a temporary copy, so the caller's string stays as it is.
Race raceFrom(const QString& line)
{
    Race record;
    record.parseLine(QString(line));
    return record;
}

// The fields are name, hit die, attack progression, save grades, skill points and a last field
// that may be empty. The grades stand in the order Fortitude, Reflex, Will: O is good, M moderate
// and - poor, so "MMO" gives a good Will and two moderate saves.
CharacterClass classFrom(const QString& line)
{
    CharacterClass record;
    record.parseLine(line, 2);
    return record;
}

// The numbers go in the order Strength, Dexterity, Constitution, Intelligence, Wisdom, Charisma.
// The list needs at least AbilityScores::count entries, since the loop reads that many without
// checking the size.
void setScores(AbilityScores& scores, const QList<int>& numbers)
{
    for (int i = 0; i < AbilityScores::count; ++i)
        scores.setScore(i, qint16(numbers[i]));
}

// A CSV row without the columns of the level, which come after the traits: the row as it was
// written before them. Their fields hold no comma.
QString withoutLevelColumns(const QString& row)
{
    // The columns from "level" to "skill points at level" in characterCsvHeader. A column added
    // after the traits must be counted here too, or the tests that use this helper compare the
    // wrong end of the row.
    constexpr int levelColumns = 11;
    // The row's closing "\r\n" goes first and is put back at the end. Each pass then cuts from the
    // last comma on, so the comma goes with its field and the traits are left as the last one.
    QString cut = row.chopped(2);
    for (int i = 0; i < levelColumns; ++i)
        cut.truncate(cut.lastIndexOf(u','));
    return cut + u"\r\n"_s;
}

// A Strong Sage, as a Generate of a small system makes it.
Character strongSage()
{
    Character character;
    // The shown scores are set by hand to what the race line below gives: 12+2 is 14, 15-2 is 13,
    // 12+1 is 13, and the rest stay. Nothing here adds the modifiers, so a change to the race line
    // needs a change to the scores.
    setScores(character.baseScores, {12, 15, 9, 18, 6, 12});
    setScores(character.scores, {14, 13, 9, 18, 6, 13});
    character.race = {1, u"Strong"_s, raceFrom(u"Strong;+2,-2,+0,+0,+0,+1,Big\\Loud"_s)};
    character.characterClass = {
        0, u"Sage"_s, classFrom(u"Sage;d4;1:2;MMO;4;-O"_s), {{u"Lore"_s, u"Int"_s}}, {}};
    character.method = Method::Organic;
    character.elite = true;
    character.systemName = u"Small Rules"_s;
    return character;
}

// The three forms that a batch writes, with the parts kept in `parts`.
QString statBlockWith(WrittenParts& parts, const Character& character, int level = 1)
{
    // appendStatBlock adds to the array it is given, so each call starts with an empty one and
    // returns the text of this character alone, while `parts` lives on in the caller.
    QByteArray bytes;
    appendStatBlock(bytes, character, parts, level);
    return QString::fromUtf8(bytes);
}

QByteArray jsonWith(WrittenParts& parts, const Character& character, int level = 1)
{
    // A new writer for each call, for the same reason as the new array in statBlockWith: only
    // `parts` may carry anything over from the character before.
    JsonWriter json;
    writeCharacterJson(json, character, parts, level);
    return json.text();
}

// A character of the race `race` with one ability, a Fighter of the hit die `hitDie`.
Character characterWith(const QString& race, const QString& ability, const QString& hitDie)
{
    // The base scores are left unset, which the CSV tests see as six zeros. The shown ones give
    // the modifiers +2 for 14, -1 for 9 and +0 for each 10.
    Character character;
    setScores(character.scores, {14, 9, 10, 10, 10, 10});
    // The record calls itself "R", while the picked entry has the name `race`. The forms show the
    // entry's name, so that text may hold characters that the line would split at; the ability may
    // not hold a backslash.
    character.race = {0, race, raceFrom(u"R;+0,+0,+0,+0,+0,+0,"_s + ability)};
    // The hit die goes into a class line, so it must not hold ";", which would push the later
    // fields out of place. "OOO" makes all three saves good.
    character.characterClass = {
        0, u"Fighter"_s, classFrom(u"F;"_s + hitDie + u";1:1;OOO;2;OO"_s), {}, {}};
    return character;
}
} // namespace

// Every form of one character, written out in full.
void TestCharacterReport::writtenForms()
{
    const Character character = strongSage();
    // The level line follows from the scores: 4-1 hit points for the d4 with Con -1; Fortitude 1-1
    // and Reflex 1+1 as moderate saves; Will 2-2 as a good one; skill points (4+4)*4 = 32. The 1:2
    // progression rounds down, so level 3 has +1, and from +6 on a second attack follows, five
    // lower.
    QCOMPARE(
        statBlock(character),
        u"Strong Sage\n"
        "  Str 14 (+2)  Dex 13 (+1)  Con  9 (-1)  Int 18 (+4)  Wis  6 (-2)  Cha 13 (+1)\n"
        "Level 1 \u00B7 HD 1d4-1 (3 hp) \u00B7 Init +1 \u00B7 Base Atk +0 \u00B7 Melee +2 \u00B7 "
        "Ranged +1 \u00B7 Fort +0, Ref +2, Will +0 \u00B7 Skill points 32\n"
        "Hit die: d4\n"
        "Base attack bonus by level:\n"
        "   1: +0      2: +1      3: +1      4: +2      5: +2\n"
        "   6: +3      7: +3      8: +4      9: +4     10: +5\n"
        "  11: +5     12: +6/+1  13: +6/+1  14: +7/+2  15: +7/+2\n"
        "  16: +8/+3  17: +8/+3  18: +9/+4  19: +9/+4  20: +10/+5\n"
        "Good saves: Will\n"
        "Moderate saves: Fortitude, Reflex\n"
        "Skill points per level: 4 + Int modifier\n"
        "Class skills: Lore (Int)\n"
        "Racial abilities:\n"
        "  \u00B7 Big\n"
        "  \u00B7 Loud\n"_s);
    // Modifiers and attacks are numbers here, without the plus sign that the other forms write,
    // and a missing name is null, not an empty string. "baseAttack" holds one list for each level,
    // so level 12 is [6,1].
    QCOMPARE(characterJson(character),
             "{\"format\":\"kinsmith-npc\",\"formatVersion\":2,\"system\":\"Small Rules\","
             "\"method\":\"organic\",\"elite\":true,\"name\":null,\"race\":\"Strong\","
             "\"class\":\"Sage\",\"baseScores\":[12,15,9,18,6,12],\"scores\":[14,13,9,18,6,13],"
             "\"modifiers\":[2,1,-1,4,-2,1],\"racialAbilities\":[\"Big\",\"Loud\"],"
             "\"hitDie\":\"d4\",\"baseAttack\":[[0],[1],[1],[2],[2],[3],[3],[4],[4],[5],[5],"
             "[6,1],[6,1],[7,2],[7,2],[8,3],[8,3],[9,4],[9,4],[10,5]],\"goodSaves\":[\"Will\"],"
             "\"moderateSaves\":[\"Fortitude\",\"Reflex\"],\"skillPoints\":4,"
             "\"classSkills\":[{\"name\":\"Lore\",\"keyAbility\":\"Int\"}],\"traits\":[],"
             "\"level\":1,\"hitPoints\":3,\"hitDice\":\"1d4-1\",\"initiative\":1,"
             "\"baseAttackAtLevel\":[0],\"melee\":[2],\"ranged\":[1],\"fortitude\":0,"
             "\"reflex\":2,\"will\":0,\"skillPointsAtLevel\":32}"_ba);
    // The values are those of the stat block, but the scores are not padded and the attack table
    // becomes one line, as Markdown would not keep the columns.
    QCOMPARE(
        characterMarkdown(character),
        u"## Strong Sage\n"
        "\n"
        "| Ability | Score | Modifier |\n"
        "|---|---:|---:|\n"
        "| Strength | 14 | +2 |\n"
        "| Dexterity | 13 | +1 |\n"
        "| Constitution | 9 | -1 |\n"
        "| Intelligence | 18 | +4 |\n"
        "| Wisdom | 6 | -2 |\n"
        "| Charisma | 13 | +1 |\n"
        "\n"
        "Level 1 \u00B7 HD 1d4-1 (3 hp) \u00B7 Init +1 \u00B7 Base Atk +0 \u00B7 Melee +2 \u00B7 "
        "Ranged +1 \u00B7 Fort +0, Ref +2, Will +0 \u00B7 Skill points 32\n"
        "\n"
        "- **Hit die:** d4\n"
        "- **Base attack bonus by level:** 1: +0, 2: +1, 3: +1, 4: +2, 5: +2, 6: +3, 7: +3, "
        "8: +4, 9: +4, 10: +5, 11: +5, 12: +6/+1, 13: +6/+1, 14: +7/+2, 15: +7/+2, "
        "16: +8/+3, 17: +8/+3, 18: +9/+4, 19: +9/+4, 20: +10/+5\n"
        "- **Good saves:** Will\n"
        "- **Moderate saves:** Fortitude, Reflex\n"
        "- **Skill points per level:** 4 + Int modifier\n"
        "- **Class skills:**\n"
        "  - Lore (Int)\n"
        "- **Racial abilities:**\n"
        "  - Big\n"
        "  - Loud\n"_s);
    // The header and the row are written by separate functions, so a new column has to go into
    // both at the same place. The racial abilities and the attack table by level have no column.
    QCOMPARE(
        characterCsvHeader(),
        u"race,class,base Strength,base Dexterity,base Constitution,base Intelligence,"
        "base Wisdom,base Charisma,Strength,Dexterity,Constitution,Intelligence,Wisdom,"
        "Charisma,Strength modifier,Dexterity modifier,Constitution modifier,"
        "Intelligence modifier,Wisdom modifier,Charisma modifier,hit die,good saves,"
        "moderate saves,skill points,class skills,name,traits,level,hit points,hit dice,"
        "initiative,base attack,melee,ranged,fortitude,reflex,will,skill points at level\r\n"_s);
    // Only the moderate saves are quoted, as theirs is the only field here with a comma. The two
    // empty fields before the level are the name and the traits.
    QCOMPARE(characterCsvRow(character),
             u"Strong,Sage,12,15,9,18,6,12,14,13,9,18,6,13,+2,+1,-1,+4,-2,+1,d4,Will,"
             "\"Fortitude, Reflex\",4 + Int modifier,Lore (Int),,,1,3,1d4-1,+1,+0,+2,+1,+0,+2,+0,"
             "32\r\n"_s);
    // The charset comes first because the level line holds U+00B7, which a reader assuming another
    // encoding would show wrongly. Several racial abilities become several <dd> under one <dt>.
    QCOMPARE(characterHtml(character),
             u"<meta charset=\"utf-8\">\n"
             "<h2>Strong Sage</h2>\n"
             "<table>\n"
             "<tr><th>Ability</th><th>Score</th><th>Modifier</th></tr>\n"
             "<tr><td>Strength</td><td>14</td><td>+2</td></tr>\n"
             "<tr><td>Dexterity</td><td>13</td><td>+1</td></tr>\n"
             "<tr><td>Constitution</td><td>9</td><td>-1</td></tr>\n"
             "<tr><td>Intelligence</td><td>18</td><td>+4</td></tr>\n"
             "<tr><td>Wisdom</td><td>6</td><td>-2</td></tr>\n"
             "<tr><td>Charisma</td><td>13</td><td>+1</td></tr>\n"
             "</table>\n"
             "<p>Level 1 \u00B7 HD 1d4-1 (3 hp) \u00B7 Init +1 \u00B7 Base Atk +0 \u00B7 Melee +2 "
             "\u00B7 "
             "Ranged +1 \u00B7 Fort +0, Ref +2, Will +0 \u00B7 Skill points 32</p>\n"
             "<dl>\n"
             "<dt>Hit die</dt><dd>d4</dd>\n"
             "<dt>Base attack bonus by level</dt><dd>1: +0, 2: +1, 3: +1, 4: +2, 5: +2, 6: +3, "
             "7: +3, 8: +4, 9: +4, 10: +5, 11: +5, 12: +6/+1, 13: +6/+1, 14: +7/+2, 15: +7/+2, "
             "16: +8/+3, 17: +8/+3, 18: +9/+4, 19: +9/+4, 20: +10/+5</dd>\n"
             "<dt>Good saves</dt><dd>Will</dd>\n"
             "<dt>Moderate saves</dt><dd>Fortitude, Reflex</dd>\n"
             "<dt>Skill points per level</dt><dd>4 + Int modifier</dd>\n"
             "<dt>Class skills</dt><dd>Lore (Int)</dd>\n"
             "<dt>Racial abilities</dt><dd>Big</dd><dd>Loud</dd>\n"
             "</dl>\n"_s);
}

// A character with a name and traits: the name leads the stat block, the Markdown heading
// and the HTML heading, the traits follow the rest in their order; the CSV has both in its
// last two columns, the JSON as its own keys.
void TestCharacterReport::nameAndTraitsInEveryForm()
{
    Character character = strongSage();
    character.name = u"Aldric Ashdown"_s;
    // The second option holds a comma, which forces quotes around the whole traits field in the
    // CSV and must change nothing in the other forms.
    character.traits = {{u"Demeanour"_s, u"gruff"_s}, {u"Quirk"_s, u"hums, off key"_s}};

    const QString block = statBlock(character);
    QVERIFY2(block.startsWith(u"Aldric Ashdown, Strong Sage\n  Str 14 (+2)"_s), qPrintable(block));
    QVERIFY2(block.endsWith(u"  \u00B7 Loud\nDemeanour: gruff\nQuirk: hums, off key\n"_s),
             qPrintable(block));

    const QString markdown = characterMarkdown(character);
    QVERIFY2(markdown.startsWith(u"## Aldric Ashdown, Strong Sage\n\n"_s), qPrintable(markdown));
    QVERIFY2(markdown.endsWith(u"  - Loud\n- **Demeanour:** gruff\n- **Quirk:** hums, off key\n"_s),
             qPrintable(markdown));

    // The level's columns follow the traits, so they are cut off before the end of the row is
    // compared. All traits share one field, as "label: option" joined with "; ".
    QVERIFY2(
        withoutLevelColumns(characterCsvRow(character))
            .endsWith(
                u",Lore (Int),Aldric Ashdown,\"Demeanour: gruff; Quirk: hums, off key\"\r\n"_s),
        qPrintable(characterCsvRow(character)));

    const QString html = characterHtml(character);
    QVERIFY2(html.contains(u"<h2>Aldric Ashdown, Strong Sage</h2>"_s), qPrintable(html));
    QVERIFY2(html.endsWith(u"<dd>Loud</dd>\n<dt>Demeanour</dt><dd>gruff</dd>\n"
                           "<dt>Quirk</dt><dd>hums, off key</dd>\n</dl>\n"_s),
             qPrintable(html));

    const QByteArray json = characterJson(character);
    // The neighbouring keys are part of the search text, so this checks the place of the name in
    // the object as well as its value.
    QVERIFY2(json.contains(",\"name\":\"Aldric Ashdown\",\"race\":\"Strong\","), json.constData());
    QVERIFY2(json.contains(",\"traits\":[{\"label\":\"Demeanour\",\"option\":\"gruff\"},"
                           "{\"label\":\"Quirk\",\"option\":\"hums, off key\"}],\"level\":1,"),
             json.constData());
}

// A character of a system without lists: its base scores shown as they are, and "none" or
// nothing for the rest.
void TestCharacterReport::withoutRaceOrClass()
{
    Character character;
    // The odd and low scores show that modifiers round down: 9 gives -1, not 0, and 3 gives -4.
    // The shown scores are set equal to these, as there is no race to change them.
    setScores(character.baseScores, {3, 10, 11, 8, 9, 18});
    character.scores = character.baseScores;
    const QString block = statBlock(character);
    // With no class the level line still stands: base attack 0 leaves Melee at the Strength
    // modifier -4 and Will at the Wisdom modifier -1. Only the hit dice are replaced by words, and
    // the attack table keeps its heading with no lines under it.
    QVERIFY2(
        block.startsWith(u"(no race) (no class)\n"
                         "  Str  3 (-4)  Dex 10 (+0)  Con 11 (+0)  Int  8 (-1)  Wis  9 (-1)"
                         "  Cha 18 (+4)\n"
                         "Level 1 \u00B7 HD: no class \u00B7 Init +0 \u00B7 Base Atk +0 \u00B7 "
                         "Melee -4 \u00B7 Ranged +0 \u00B7 Fort +0, Ref +0, Will -1 \u00B7 "
                         "Skill points 4\n"
                         "Hit die: none\nBase attack bonus by level:\nGood saves: none\n"_s),
        qPrintable(block));
    QVERIFY2(block.endsWith(u"Class skills: none\nRacial abilities: none\n"_s), qPrintable(block));
    const QByteArray json = characterJson(character);
    // A missing single value is null and a missing list is []. What can be worked out without a
    // class, such as the initiative or "baseAttackAtLevel", is still a number or a list of
    // numbers.
    QVERIFY2(json.endsWith("\"name\":null,\"race\":null,\"class\":null,"
                           "\"baseScores\":[3,10,11,8,9,18],\"scores\":[3,10,11,8,9,18],"
                           "\"modifiers\":[-4,0,0,-1,-1,4],\"racialAbilities\":[],\"hitDie\":null,"
                           "\"baseAttack\":[],\"goodSaves\":[],\"moderateSaves\":[],"
                           "\"skillPoints\":null,\"classSkills\":[],\"traits\":[],\"level\":1,"
                           "\"hitPoints\":null,\"hitDice\":null,\"initiative\":0,"
                           "\"baseAttackAtLevel\":[0],\"melee\":[-4],\"ranged\":[0],"
                           "\"fortitude\":0,\"reflex\":0,\"will\":-1,\"skillPointsAtLevel\":4}"),
             json.constData());
    const QString html = characterHtml(character);
    QVERIFY2(html.contains(u"<h2>(no race) (no class)</h2>"_s), qPrintable(html));
    QVERIFY2(html.contains(u"<dt>Hit die</dt><dd>none</dd>\n"_s), qPrintable(html));
    QVERIFY2(html.contains(u"<dt>Racial abilities</dt><dd>none</dd>\n</dl>"_s), qPrintable(html));
    QVERIFY(characterMarkdown(character).startsWith(u"## (no race) (no class)\n"_s));
    // Where the stat block says "none", the CSV leaves the field empty, so the commas still count
    // out all the columns.
    QCOMPARE(characterCsvRow(character),
             u",,3,10,11,8,9,18,3,10,11,8,9,18,-4,+0,+0,-1,-1,+4,,,,,,,,1,,,+0,+0,-4,+0,+0,+0,-1,"
             "4\r\n"_s);
}

// Text of the system file as a heading, a list item and a list entry: what Markdown would read
// as markup is escaped, and nothing else is.
void TestCharacterReport::markdownShowsTextAsWritten_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");

    QTest::newRow("plain") << u"Half-Elf 2.0 (old)"_s << u"Half-Elf 2.0 (old)"_s;
    QTest::newRow("emphasis") << u"*Elf* _Orc_"_s << u"\\*Elf\\* \\_Orc\\_"_s;
    QTest::newRow("table cell end") << u"Elf | Orc"_s << u"Elf \\| Orc"_s;
    // The ";" of the entity would split a class line, so this text is not tried as a hit die.
    QTest::newRow("markup and entity") << u"<b>Elf</b> &amp;"_s << u"\\<b\\>Elf\\</b\\> \\&amp;"_s;
    QTest::newRow("link and code") << u"[Elf](x) `y`"_s << u"\\[Elf\\](x) \\`y\\`"_s;
    QTest::newRow("heading mark") << u"Elf #2"_s << u"Elf \\#2"_s;
    // The backslash would split a race line, so this text is not tried as an ability.
    QTest::newRow("backslash") << u"Elf\\Orc"_s << u"Elf\\\\Orc"_s;
    // A "-" is escaped at the start of the text only; the one inside "Half-Elf" above stays. The
    // plus sign has a further condition: it must be followed by a space, so the bonus "+2" stays
    // as it is.
    QTest::newRow("list mark") << u"- Darkvision"_s << u"\\- Darkvision"_s;
    QTest::newRow("plus sign of a bonus") << u"+2 on saves"_s << u"+2 on saves"_s;
    QTest::newRow("plus as list mark") << u"+ Swims"_s << u"\\+ Swims"_s;
    QTest::newRow("numbered list mark") << u"1. First"_s << u"1\\. First"_s;
    QTest::newRow("numbered list mark with a parenthesis") << u"1) First"_s << u"1\\) First"_s;
    // A number with its mark at the very end of the text is a list mark too, as an empty item. In
    // the next row a letter follows the parenthesis, so nothing is escaped.
    QTest::newRow("numbered list mark alone") << u"10)"_s << u"10\\)"_s;
    QTest::newRow("number and parenthesis in a word") << u"2)x (old)"_s << u"2)x (old)"_s;
    // Escaping the first dash is enough, as two dashes after a backslash no longer make a rule.
    QTest::newRow("rule") << u"---"_s << u"\\---"_s;
}

void TestCharacterReport::markdownShowsTextAsWritten()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    // A race line parts its abilities at "\\" and a class line its fields at ";", so the text
    // stands in the heading always, and as a list entry (an ability) or an item (the hit die)
    // where it can.
    const bool asAbility = !text.contains(u'\\');
    const bool asHitDie = !text.contains(u';');
    // Where the text cannot go into a line, an empty ability or a plain d6 takes its place, and
    // the checks below then expect the escaped text to be absent there.
    const Character character =
        characterWith(text, asAbility ? text : QString(), asHitDie ? text : u"d6"_s);
    const QStringList lines = characterMarkdown(character).split(u'\n');
    QCOMPARE(lines.first(), u"## "_s + escaped + u" Fighter"_s);
    // Heading, blank line, table head and its rule come before, so Strength is at index 4. It
    // would move if the text in the heading had added a line.
    QCOMPARE(lines.at(4), u"| Strength | 14 | +2 |"_s);
    QCOMPARE(lines.contains(u"- **Hit die:** "_s + escaped), asHitDie);
    // The output ends with a line feed, so split leaves an empty last piece and the last written
    // line is the one before it. The racial abilities come last because the character has no
    // traits.
    QCOMPARE(lines.at(lines.size() - 2) == u"  - "_s + escaped, asAbility);
}

// Text of the system file in the HTML shows as written wherever it stands: the HTML of a
// character made of it is that of a character made of a plain word, the word replaced by the
// text escaped. What would start markup, an entity or end an attribute is a reference.
void TestCharacterReport::htmlShowsTextAsWritten_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");

    QTest::newRow("plain") << u"Half-Elf 2.0 (old)"_s << u"Half-Elf 2.0 (old)"_s;
    QTest::newRow("markup") << u"<b>Elf</b>"_s << u"&lt;b&gt;Elf&lt;/b&gt;"_s;
    QTest::newRow("script") << u"<script>alert(1)</script>"_s
                            << u"&lt;script&gt;alert(1)&lt;/script&gt;"_s;
    QTest::newRow("the list closed early")
        << u"</dd></dl><img src=x onerror=alert(1)>"_s
        << u"&lt;/dd&gt;&lt;/dl&gt;&lt;img src=x onerror=alert(1)&gt;"_s;
    QTest::newRow("entity") << u"Elf &amp; Orc &"_s << u"Elf &amp;amp; Orc &amp;"_s;
    QTest::newRow("quotes") << u"\"Elf\" 'Orc'"_s << u"&quot;Elf&quot; &#39;Orc&#39;"_s;
    QTest::newRow("comment") << u"<!-- Elf"_s << u"&lt;!-- Elf"_s;
    // The escape character and the right-to-left override each become U+FFFD, while the "[6n"
    // between them is ordinary text and stays.
    QTest::newRow("control characters") << u"Elf\x1b[6n\u202E"_s << u"Elf\uFFFD[6n\uFFFD"_s;
}

void TestCharacterReport::htmlShowsTextAsWritten()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    // Puts the word into each text that the HTML shows, apart from the hit die. The word also goes
    // through a race line, so a row with a backslash would come out as two abilities and not
    // match.
    const auto madeOf = [](const QString& word) {
        Character character = characterWith(word, word, u"d6"_s);
        character.characterClass.name = word;
        character.characterClass.skills = {{word, word}};
        character.name = word;
        character.traits = {{word, word}};
        return character;
    };
    // The replacement is made in the finished HTML, so one place left unescaped is enough to make
    // the two differ. The placeholder must be a word that the HTML does not hold by itself and
    // that needs no escaping.
    const QString placeholder = u"Placeholder"_s;
    QCOMPARE(characterHtml(madeOf(text)),
             characterHtml(madeOf(placeholder)).replace(placeholder, escaped));
}

// A system's text that a spreadsheet would take for a formula gets a "'" in front; the
// program's own modifiers ("+2", "-1") are written as they are.
void TestCharacterReport::csvGuardsFormulas_data()
{
    QTest::addColumn<QString>("race");
    QTest::addColumn<QString>("field");

    QTest::newRow("plain") << u"Elf"_s << u"Elf"_s;
    QTest::newRow("comma") << u"Elf, the Wise"_s << u"\"Elf, the Wise\""_s;
    // Both rules apply at once: the "'" goes in front of the text, then the inner quotes are
    // doubled and the whole field is quoted, so the "'" stands inside the quotes.
    QTest::newRow("formula with quotes")
        << u"=HYPERLINK(\"x\")"_s << u"\"'=HYPERLINK(\"\"x\"\")\""_s;
    QTest::newRow("plus") << u"+1"_s << u"'+1"_s;
    QTest::newRow("minus") << u"-Elf"_s << u"'-Elf"_s;
    QTest::newRow("at sign") << u"@SUM(A1)"_s << u"'@SUM(A1)"_s;
    QTest::newRow("tab") << u"\tElf"_s << u"'\tElf"_s;
    // Only the first character of the text decides, so an equals sign further on gets no guard.
    QTest::newRow("sign later") << u"Elf=Orc"_s << u"Elf=Orc"_s;
    // Shown as it is written: the controls first, then the guard of what is left.
    QTest::newRow("control, then sign") << u"\x07=1+1"_s << u"\uFFFD=1+1"_s;
    QTest::newRow("sign, then control") << u"=1\x1b[6n"_s << u"'=1\uFFFD[6n"_s;
    // The carriage return becomes U+FFFD, which is then the first character, so no "'" is added.
    // In the row after next a line feed is kept and makes the field quoted.
    QTest::newRow("carriage return first") << u"\r=1+1"_s << u"\uFFFD=1+1"_s;
    QTest::newRow("carriage return inside") << u"Elf\rOrc"_s << u"Elf\uFFFDOrc"_s;
    QTest::newRow("line feed inside") << u"Elf\nOrc"_s << u"\"Elf\nOrc\""_s;
}

void TestCharacterReport::csvGuardsFormulas()
{
    QFETCH(QString, race);
    QFETCH(QString, field);
    // The text stands as race and as hit die, and below as name and trait label, so four columns
    // are checked. It goes through a class line as hit die, so no row may hold ";".
    Character character = characterWith(race, QString(), race);
    character.name = race;
    character.traits = {{race, u"x"_s}};
    const QString row = withoutLevelColumns(characterCsvRow(character));
    // The traits' field starts with the label: guarded as a field of that text is.
    const QString traits = characterCsvRow(characterWith(race + u": x"_s, QString(), u"d4"_s))
                               .section(u",Fighter,"_s, 0, 0);
    // The six zeros are the unset base scores. All saves are good, so that field is quoted and the
    // moderate one is empty, as are the class skills.
    QCOMPARE(row, field + u",Fighter,0,0,0,0,0,0,14,9,10,10,10,10,+2,-1,+0,+0,+0,+0,"_s + field +
                      u",\"Fortitude, Reflex, Will\",,2 + Int modifier,,"_s + field + u',' +
                      traits + u"\r\n"_s);
}

// A batch alternates between characters; each stat block and JSON object shows that
// character's own class skills, abilities and attack table, an empty one as "none", however
// many came before.
void TestCharacterReport::statBlockFollowsEachCharacter()
{
    // Full, three-quarter and half progression, each with the attack that it gives at level 3: 3,
    // then 2.25 rounded down to 2, then 1.5 rounded down to 1. Both arrays are read at the same
    // index, so they must stay in the same order.
    const QString progressions[] = {u"1:1"_s, u"3:4"_s, u"1:2"_s};
    const QString thirdLevel[] = {u" 3: +3 "_s, u" 3: +2 "_s, u" 3: +1 "_s};
    QList<Character> characters;
    for (int i = 0; i < 20; ++i) {
        Character character = characterWith(u"Race %1"_s.arg(i), u"Ability %1"_s.arg(i), u"d8"_s);
        character.characterClass.record =
            classFrom(u"F;d8;"_s + progressions[i % 3] + u";OOO;2;OO"_s);
        character.characterClass.skills = {{u"Skill %1"_s.arg(i), u"Int"_s}, {u"Lore"_s, u"Wis"_s}};
        characters.append(character);
    }
    // This entry keeps its race name but has neither record, so every list of it must read "none"
    // even though its neighbours have left parts in `parts`.
    Character plain = characterWith(u"Plain"_s, QString(), u"d8"_s);
    plain.race.record.reset(); // an entry without a slot
    plain.characterClass = PickedClass();
    characters.insert(10, plain);
    // Parts longer than a few pages, written anew each time.
    const auto longText = [](int number) { return QString(70000, QChar(u'a' + number % 20)); };
    // The numbers lie above the 0 to 19 of the other races, which is how the loop below recognises
    // them. They give different letters, 'b' and 'c', so a part kept from one cannot pass for the
    // other's. Both go in at index 5, so they stand side by side.
    for (int number : {21, 22}) {
        Character large = characterWith(u"Race %1"_s.arg(number), longText(number), u"d8"_s);
        large.characterClass.skills = {{longText(number), u"Int"_s}};
        characters.insert(5, large);
    }
    // One object serves both rounds, so the second round meets parts kept from all the characters
    // of the first.
    WrittenParts parts;
    for (int round = 0; round < 2; ++round) {
        for (const Character& character : characters) {
            const QString block = statBlockWith(parts, character);
            // Comparing with the form written without kept parts would miss a mistake that both
            // share, so the checks further down look for the character's own number in the text.
            QCOMPARE(block, statBlock(character));
            QCOMPARE(jsonWith(parts, character), characterJson(character));
            QCOMPARE(characterCsvRow(character, parts), characterCsvRow(character));
            if (!character.characterClass.record) {
                QVERIFY2(block.contains(u"\nClass skills: none\n"_s), qPrintable(block));
                QVERIFY2(block.endsWith(u"\nRacial abilities: none\n"_s), qPrintable(block));
                // The heading of the attack table is followed at once by the next part, which
                // shows that no lines of another character's table were taken over.
                QVERIFY2(block.contains(u"level:\nGood saves"_s), qPrintable(block));
                continue;
            }
            // Skips the five characters of "Race " and reads the number, which the skill, the
            // ability and the progression were made from. The entry named "Plain" has left the
            // loop body by now.
            const int number = character.race.name.mid(5).toInt();
            const QJsonObject json = QJsonDocument::fromJson(characterJson(character)).object();
            if (number > 20) {
                QCOMPARE(json[u"racialAbilities"_s].toArray(), QJsonArray{longText(number)});
                QCOMPARE(json[u"classSkills"_s][0][u"name"_s].toString(), longText(number));
                continue;
            }
            QCOMPARE(json[u"racialAbilities"_s].toArray(), QJsonArray{u"Ability %1"_s.arg(number)});
            QCOMPARE(json[u"classSkills"_s].toArray().size(), 2);
            QCOMPARE(json[u"classSkills"_s][0][u"name"_s].toString(), u"Skill %1"_s.arg(number));
            // Index 2 is level 3 and index 0 the first attack. 3 - number % 3 gives 3, 2 and 1 for
            // the three progressions in their order above.
            QCOMPARE(json[u"baseAttack"_s][2][0].toInt(), 3 - number % 3);
            QVERIFY2(block.contains(u"Class skills: Skill %1 (Int), Lore (Wis)\n"_s.arg(number)),
                     qPrintable(block));
            QVERIFY2(block.endsWith(u"\n  \u00B7 Ability %1\n"_s.arg(number)), qPrintable(block));
            QVERIFY2(block.contains(thirdLevel[number % 3]), qPrintable(block));
        }
    }
}

// Two classes that share their hit die and progression (as a loaded system's classes do) and
// differ in one field only, taken in turn: each stat block and JSON object shows its own class.
void TestCharacterReport::classesAlikeButOneField_data()
{
    QTest::addColumn<QString>("one");
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("otherHasSkills");
    QTest::addColumn<bool>("otherPicked");
    // Fortitude good, Reflex moderate, Will poor, and no class skills. Most rows compare this line
    // with one that has a single field changed.
    const QString line = u"F;d8;1:1;OM-;2;"_s;
    QTest::newRow("good saves") << line << u"F;d8;1:1;-M-;2;"_s << false << true;
    QTest::newRow("moderate saves") << line << u"F;d8;1:1;OMM;2;"_s << false << true;
    // The good saves are equal and only Will moves from moderate to poor, so the two classes
    // differ in the moderate saves alone.
    QTest::newRow("poor saves only")
        << u"F;d8;1:1;OOM;2;"_s << u"F;d8;1:1;OO-;2;"_s << false << true;
    QTest::newRow("skill points") << line << u"F;d8;1:1;OM-;7;"_s << false << true;
    QTest::newRow("hit die") << line << u"F;d10;1:1;OM-;2;"_s << false << true;
    QTest::newRow("attack progression") << line << u"F;d8;3:4;OM-;2;"_s << false << true;
    QTest::newRow("class skills") << line << line << true << true;
    // An empty line means that the class is picked but has no record. The row below it takes away
    // the pick itself, which the JSON tells apart.
    QTest::newRow("no record") << line << QString() << false << true;
    QTest::newRow("no class") << line << line << false << false;
}

void TestCharacterReport::classesAlikeButOneField()
{
    QFETCH(QString, one);
    QFETCH(QString, other);
    QFETCH(bool, otherHasSkills);
    QFETCH(bool, otherPicked);
    Character first = characterWith(u"Elf"_s, u"Keen"_s, u"d8"_s);
    first.characterClass.record = classFrom(one);
    Character second = first;
    if (other.isEmpty())
        second.characterClass.record.reset();
    else
        second.characterClass.record = classFrom(other);
    // The order matters: skills are added to the class built above, and an unpicked class then
    // replaces all of it, record and skills included.
    if (otherHasSkills)
        second.characterClass.skills = {{u"Lore"_s, u"Int"_s}};
    if (!otherPicked)
        second.characterClass = PickedClass();

    WrittenParts parts;
    // Both characters are written three times by turns, so each one follows the other as well as
    // parts it has left itself.
    for (int round = 0; round < 3; ++round) {
        for (const Character& character : {first, second}) {
            const QStringList lines = statBlockWith(parts, character).split(u'\n');
            // Gives the first line that starts with the label, or an empty string if there is
            // none. The "^" keeps the label from being found in the middle of another line; the
            // label goes into the pattern as it is, so it must hold no pattern characters.
            const auto line = [&](const QString& label) {
                return lines.filter(QRegularExpression(u'^' + label + u": "_s)).value(0);
            };
            // The text functions return an empty string where the stat block writes "none".
            const auto orNone = [](const QString& text) {
                return text.isEmpty() ? u"none"_s : text;
            };
            QCOMPARE(line(u"Hit die"_s), u"Hit die: "_s + orNone(hitDieText(character)));
            QCOMPARE(line(u"Good saves"_s), u"Good saves: "_s + orNone(goodSavesText(character)));
            QCOMPARE(line(u"Moderate saves"_s),
                     u"Moderate saves: "_s + orNone(moderateSavesText(character)));
            QCOMPARE(line(u"Skill points per level"_s),
                     u"Skill points per level: "_s + orNone(skillPointsText(character)));
            // classSkillsText parts the skills with line ends and the stat block with commas, so
            // they are brought to the same form first.
            QCOMPARE(line(u"Class skills"_s),
                     u"Class skills: "_s +
                         orNone(classSkillsText(character).replace(u"\r\n"_s, u", "_s)));
            // The table has a line for each level, with a tab between the level and its attacks,
            // so index 3 is level 4. That level tells full progression (+4) from three-quarter
            // (+3). Without a table the result is empty.
            const QString fourth = attackTableText(character).split(u"\r\n"_s).value(3);
            const bool attacks = lines.contains(u"Base attack bonus by level:"_s);
            QVERIFY(attacks);
            // The space before "4: " keeps the search from matching the entry of level 14.
            if (!fourth.isEmpty())
                QVERIFY2(lines.join(u'\n').contains(u" 4: "_s + fourth.section(u'\t', 1)),
                         qPrintable(lines.join(u'\n')));

            const QJsonObject json = QJsonDocument::fromJson(jsonWith(parts, character)).object();
            // Picked means that there is an index, whether or not there is a record. The JSON must
            // give null for the hit die and the skill points only when no class is picked; a
            // picked class without a record still has values there.
            const bool picked = character.characterClass.index >= 0;
            // A JSON null reads as an empty string, the same as the text function's result without
            // a class, which is why the null itself is checked on the next line.
            QCOMPARE(json[u"hitDie"_s].toString(), hitDieText(character));
            QCOMPARE(json[u"hitDie"_s].isNull(), !picked);
            QStringList saves[2];
            for (int grade = 0; grade < 2; ++grade)
                for (const QJsonValue& save :
                     json[grade == 0 ? u"goodSaves"_s : u"moderateSaves"_s].toArray())
                    saves[grade].append(save.toString());
            QCOMPARE(saves[0].join(u", "_s), goodSavesText(character));
            QCOMPARE(saves[1].join(u", "_s), moderateSavesText(character));
            QCOMPARE(json[u"skillPoints"_s].isNull(), !picked);
            if (picked)
                QCOMPARE(u"%1 + Int modifier"_s.arg(json[u"skillPoints"_s].toInt()),
                         skillPointsText(character));
            QCOMPARE(json[u"classSkills"_s].toArray().size(),
                     character.characterClass.skills.size());
            // The attacks of level 4 are cut down to the first one, and toInt accepts its plus
            // sign. If the table is missing, both sides give 0.
            QCOMPARE(json[u"baseAttack"_s][3][0].toInt(),
                     picked ? fourth.section(u'\t', 1).section(u'/', 0, 0).toInt() : 0);
        }
    }
}

// A batch's kept parts serve a character only what its own class, race and roll settings
// give: characters that differ in one field, written in turn with one WrittenParts, each get
// the forms written without one, byte for byte.
void TestCharacterReport::keptPartsNeverServeAnother_data()
{
    // Each row carries a function that makes its one change, so the test body can stay the same
    // for changes of any type.
    QTest::addColumn<std::function<void(Character&)>>("change");

    using Change = std::function<void(Character&)>;
    // The line is captured by value because the function runs later, when this slot has returned
    // and its locals are gone.
    const auto classLine = [](const QString& line) -> Change {
        return [line](Character& character) { character.characterClass.record = classFrom(line); };
    };
    // These lines repeat the class line of strongSage with one field changed, so they must follow
    // if that line is edited. With a second difference a row would no longer show which field is
    // told apart.
    QTest::newRow("hit die") << classLine(u"Sage;d6;1:2;MMO;4;-O"_s);
    QTest::newRow("three-quarter for half") << classLine(u"Sage;d4;3:4;MMO;4;-O"_s);
    QTest::newRow("full for half") << classLine(u"Sage;d4;1:1;MMO;4;-O"_s);
    QTest::newRow("a save's grade") << classLine(u"Sage;d4;1:2;MOO;4;-O"_s);
    QTest::newRow("skill points") << classLine(u"Sage;d4;1:2;MMO;5;-O"_s);
    // Wrapped in Change because a row's value must have exactly the type of its column, and a bare
    // lambda has a type of its own. "Lure" is as long as "Lore", so comparing lengths would not
    // tell the skills apart.
    QTest::newRow("a class skill's name") << Change([](Character& character) {
        character.characterClass.skills = {{u"Lure"_s, u"Int"_s}};
    });
    QTest::newRow("a class skill's key ability") << Change([](Character& character) {
        character.characterClass.skills = {{u"Lore"_s, u"Wis"_s}};
    });
    QTest::newRow("no class record")
        << Change([](Character& character) { character.characterClass.record.reset(); });
    QTest::newRow("no class") << Change(
        [](Character& character) { character.characterClass = PickedClass(); });
    // Only the entry's name changes and the record stays, so the class parts may be the same while
    // the heading must not be.
    QTest::newRow("the class entry")
        << Change([](Character& character) { character.characterClass.name = u"Seer"_s; });
    QTest::newRow("an ability") << Change([](Character& character) {
        character.race.record = raceFrom(u"Strong;+2,-2,+0,+0,+0,+1,Big\\Quiet"_s);
    });
    // The backslash at the end gives a second ability without text, which must not be taken for
    // "Big\\Loud" or for a lone "Big".
    QTest::newRow("an empty ability") << Change([](Character& character) {
        character.race.record = raceFrom(u"Strong;+2,-2,+0,+0,+0,+1,Big\\"_s);
    });
    QTest::newRow("no race record")
        << Change([](Character& character) { character.race.record.reset(); });
    QTest::newRow("no race") << Change([](Character& character) { character.race = PickedRace(); });
    QTest::newRow("system name") << Change(
        [](Character& character) { character.systemName = u"Other Rules"_s; });
    QTest::newRow("method") << Change(
        [](Character& character) { character.method = Method::HighPower; });
    QTest::newRow("elite") << Change([](Character& character) { character.elite = false; });
    // Class and race stay the same, so this row shows that values worked out from the scores are
    // not taken from the character before.
    QTest::newRow("scores") << Change([](Character& character) {
        setScores(character.scores, {3, 4, 5, 6, 7, 8});
    });
    QTest::newRow("name and traits") << Change([](Character& character) {
        character.name = u"Brak"_s;
        character.traits = {{u"Mood"_s, u"grim"_s}};
    });
}

void TestCharacterReport::keptPartsNeverServeAnother()
{
    QFETCH(std::function<void(Character&)>, change);
    const Character one = strongSage();
    Character other = one;
    change(other);
    WrittenParts parts;
    for (int round = 0; round < 2; ++round) {
        // Returning to the first character shows that writing the other one has not spoilt what
        // was kept for it. Over two rounds the same character also comes twice in a row.
        for (const Character& character : {one, other, one}) {
            QCOMPARE(statBlockWith(parts, character), statBlock(character));
            QCOMPARE(jsonWith(parts, character), characterJson(character));
            QCOMPARE(characterCsvRow(character, parts), characterCsvRow(character));
        }
    }
    // Makes sure that the change shows in a form at all; for two characters that are written
    // alike, the comparisons above would prove nothing.
    QVERIFY(statBlock(one) != statBlock(other) || characterJson(one) != characterJson(other));
}

// Every form shows the level it is written at, kept parts or not: the same character at level
// 1, 12 and 1 again, and a level of its own for another character of the same class and race.
void TestCharacterReport::levelInEveryForm()
{
    Character character = strongSage();
    character.hitPointRolls.fill(3);
    // One value for each of the twenty levels. The twelfth is 6, the number that the Fortitude and
    // Reflex sums below start from.
    character.characterClass.saves.setLine(
        SaveGrade::Moderate, {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10});
    // Con -1: 4 - 1, then eleven of 3 - 1; Fort 6 - 1, Ref 6 + 1, Will 8 - 2; (4 + 4) * 15.
    const QString twelve = u"Level 12 \u00B7 HD 12d4-12 (25 hp) \u00B7 Init +1 \u00B7 "
                           "Base Atk +6/+1 \u00B7 Melee +8/+3 \u00B7 Ranged +7/+2 \u00B7 "
                           "Fort +5, Ref +7, Will +6 \u00B7 Skill points 120"_s;
    // The text around the line is part of the search, so this also checks that the level line
    // stands between the scores and the hit die, as the next two checks do for their forms.
    QVERIFY2(statBlock(character, 12).contains(u"(+1)\n"_s + twelve + u"\nHit die: d4\n"_s),
             qPrintable(statBlock(character, 12)));
    QVERIFY(characterMarkdown(character, 12).contains(u"\n\n"_s + twelve + u"\n\n- **Hit die"_s));
    QVERIFY(characterHtml(character, 12).contains(u"</table>\n<p>"_s + twelve + u"</p>\n<dl>"_s));
    QVERIFY(characterCsvRow(character, 12)
                .endsWith(u",12,25,12d4-12,+1,+6/+1,+8/+3,+7/+2,+5,+7,+6,120\r\n"_s));
    QVERIFY(characterJson(character, 12)
                .endsWith(",\"level\":12,\"hitPoints\":25,\"hitDice\":\"12d4-12\","
                          "\"initiative\":1,\"baseAttackAtLevel\":[6,1],\"melee\":[8,3],"
                          "\"ranged\":[7,2],\"fortitude\":5,\"reflex\":7,\"will\":6,"
                          "\"skillPointsAtLevel\":120}"));

    // Same class and race as the first character, so the parts kept for those may serve both, but
    // every number that depends on the scores differs.
    Character other = character;
    setScores(other.scores, {3, 4, 5, 6, 7, 8});
    WrittenParts parts;
    // In turn the level changes, then the character, then both, and then both again, so a part
    // kept for one pair must not serve the next. The pairs hold pointers, which avoids copying the
    // characters.
    for (const auto& [shown, level] :
         {std::pair(&character, 1), std::pair(&character, 12), std::pair(&other, 12),
          std::pair(&character, 1), std::pair(&other, 20)}) {
        QCOMPARE(statBlockWith(parts, *shown, level), statBlock(*shown, level));
        QCOMPARE(jsonWith(parts, *shown, level), characterJson(*shown, level));
        QCOMPARE(characterCsvRow(*shown, parts, level), characterCsvRow(*shown, level));
    }
    // Shows that the level and the scores do change the text, without which the equal results in
    // the loop would say little.
    QVERIFY(statBlock(character, 1) != statBlock(character, 12));
    QVERIFY(statBlock(character, 12) != statBlock(other, 12));
}

// A system's control characters reach no written form: the stat block, the Markdown and the
// CSV show each as U+FFFD, the JSON escapes it and reads back as the system wrote it. A tab and
// a line feed stay.
void TestCharacterReport::formsKeepControlsFromReaders_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("json");

    QTest::newRow("ESC") << u"Elf\x1b"_s << u"Elf\uFFFD"_s << R"(Elf\u001b)"_ba;
    QTest::newRow("BEL") << u"Elf\x07Orc"_s << u"Elf\uFFFDOrc"_s << R"(Elf\u0007Orc)"_ba;
    QTest::newRow("cursor position query")
        << u"Elf\x1b[6n"_s << u"Elf\uFFFD[6n"_s << R"(Elf\u001b[6n)"_ba;
    QTest::newRow("C1 CSI") << u"Elf\u009B2J"_s << u"Elf\uFFFD2J"_s << R"(Elf\u009b2J)"_ba;
    QTest::newRow("C1 NEL") << u"Elf\u0085Orc"_s << u"Elf\uFFFDOrc"_s << R"(Elf\u0085Orc)"_ba;
    QTest::newRow("DEL") << u"Elf\x7f"_s << u"Elf\uFFFD"_s << R"(Elf\u007f)"_ba;
    QTest::newRow("right-to-left override")
        << u"Elf\u202Eflip"_s << u"Elf\uFFFDflip"_s << R"(Elf\u202eflip)"_ba;
    QTest::newRow("isolates") << u"\u2066Elf\u2067Orc\u2068Gnome\u2069"_s
                              << u"\uFFFDElf\uFFFDOrc\uFFFDGnome\uFFFD"_s
                              << R"(\u2066Elf\u2067Orc\u2068Gnome\u2069)"_ba;
    QTest::newRow("left-to-right embedding")
        << u"Elf\u202AOrc"_s << u"Elf\uFFFDOrc"_s << R"(Elf\u202aOrc)"_ba;
    QTest::newRow("tab kept") << u"Elf\tOrc"_s << u"Elf\tOrc"_s << R"(Elf\tOrc)"_ba;
    QTest::newRow("line feed kept") << u"Elf\nOrc"_s << u"Elf\nOrc"_s << R"(Elf\nOrc)"_ba;
    // U+00A0 comes right after the C1 controls, U+2029 right before U+202A, and U+206A right after
    // U+2069. All three must stay, in the JSON as plain UTF-8 bytes, which pins down where the
    // replaced ranges end.
    QTest::newRow("next to a control, kept")
        << u"Elf\u00A0\u2029\u206A"_s << u"Elf\u00A0\u2029\u206A"_s
        << "Elf\xC2\xA0\xE2\x80\xA9\xE2\x81\xAA"_ba;
}

void TestCharacterReport::formsKeepControlsFromReaders()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QByteArray, json);
    // The text goes through a race line and a class line, so no row may hold a backslash or ";".
    Character character = characterWith(text, text, text);
    character.characterClass.name = text;
    // The text is the second skill, so the check also covers the separator before it and shows
    // that an ordinary skill ahead of it is left alone.
    character.characterClass.skills = {{u"Lore"_s, u"Int"_s}, {text, u"Wis"_s}};
    character.name = text;
    character.traits = {{text, text}};

    const QString block = statBlock(character);
    QVERIFY2(!holdsControl(block), readableText(block).constData());
    QVERIFY2(block.startsWith(shown + u", "_s + shown + u' ' + shown + u'\n'),
             readableText(block).constData());
    QVERIFY2(block.endsWith(u"\n  \u00B7 "_s + shown + u'\n' + shown + u": "_s + shown + u'\n'),
             readableText(block).constData());
    QVERIFY2(block.contains(u"\nHit die: "_s + shown + u'\n'), readableText(block).constData());
    QVERIFY2(block.contains(u"\nClass skills: Lore (Int), "_s + shown + u" (Wis)\n"_s),
             readableText(block).constData());

    const QString markdown = characterMarkdown(character);
    // Among the rows' texts "[" is the only character that Markdown needs escaped, so a row with
    // another one needs more than this replacement.
    const QString markdownShown = QString(shown).replace(u'[', u"\\["_s); // "[" escaped
    QVERIFY2(!holdsControl(markdown), readableText(markdown).constData());
    QVERIFY2(markdown.startsWith(u"## "_s + markdownShown + u", "_s + markdownShown + u' ' +
                                 markdownShown + u"\n\n"_s),
             readableText(markdown).constData());
    QVERIFY2(markdown.contains(u"\n- **Hit die:** "_s + markdownShown + u'\n'),
             readableText(markdown).constData());
    QVERIFY2(markdown.endsWith(u"\n  - "_s + markdownShown + u"\n- **"_s + markdownShown +
                               u":** "_s + markdownShown + u'\n'),
             readableText(markdown).constData());

    const QString row = characterCsvRow(character);
    // Covers only the line feed, the one reason for quotes that the rows bring. A text with a
    // comma or a quote, or one that starts like a formula, would need the other CSV rules here.
    const auto field = [](const QString& value) {
        return value.contains(u'\n') ? u'"' + value + u'"' : value;
    };
    // The row's own "\r\n" is checked and cut off first, as its carriage return belongs to the
    // format and not to the text.
    QVERIFY2(row.endsWith(u"\r\n"_s) && !holdsControl(row.chopped(2)),
             readableText(row).constData());
    QVERIFY2(row.startsWith(field(shown) + u',' + field(shown) + u",0,0,"_s),
             readableText(row).constData());
    // The hit die follows the last modifier, which is +0 for Charisma 10.
    QVERIFY2(row.contains(u",+0,"_s + field(shown) + u','), readableText(row).constData());
    QVERIFY2(withoutLevelColumns(row).endsWith(
                 u","_s + field(u"Lore (Int); "_s + shown + u" (Wis)"_s) + u',' + field(shown) +
                 u',' + field(shown + u": "_s + shown) + u"\r\n"_s),
             readableText(row).constData());

    const QString html = characterHtml(character);
    QVERIFY2(!holdsControl(html), readableText(html).constData());
    QVERIFY2(html.contains(u"<h2>"_s + shown + u", "_s + shown + u' ' + shown + u"</h2>"_s),
             readableText(html).constData());
    QVERIFY2(html.contains(u"<dt>"_s + shown + u"</dt><dd>"_s + shown + u"</dd>"_s),
             readableText(html).constData());

    const QByteArray object = characterJson(character);
    // Each piece includes the keys and quotes around the text, so a control left as it is, or
    // escaped in another way, is not found.
    for (const QByteArray& escaped : QByteArrayList{
             "\"name\":\"" + json + "\",\"race\":\"" + json + "\",\"class\":\"" + json + '"',
             "\"racialAbilities\":[\"" + json + "\"],\"hitDie\":\"" + json + '"',
             "{\"name\":\"" + json + "\",\"keyAbility\":\"Wis\"}]",
             "\"traits\":[{\"label\":\"" + json + "\",\"option\":\"" + json + "\"}]"})
        QVERIFY2(object.contains(escaped), readableText(QString::fromUtf8(object)).constData());
    // Reading the object back must give the system's text with its controls, not the U+FFFD of the
    // other forms: the JSON loses nothing.
    const QJsonObject read = QJsonDocument::fromJson(object).object();
    QCOMPARE(read[u"name"_s].toString(), text);
    QCOMPARE(read[u"race"_s].toString(), text);
    QCOMPARE(read[u"racialAbilities"_s][0].toString(), text);
    QCOMPARE(read[u"class"_s].toString(), text);
    // Index 1, as "Lore" is the first skill.
    QCOMPARE(read[u"classSkills"_s][1][u"name"_s].toString(), text);
    QCOMPARE(read[u"traits"_s][0][u"label"_s].toString(), text);
    QCOMPARE(read[u"traits"_s][0][u"option"_s].toString(), text);
}

// Makes a main without an application object, so tests added here cannot rely on one. The moc file
// is included below because the Q_OBJECT class stands in this source file and not in a header.
QTEST_APPLESS_MAIN(TestCharacterReport)
#include "tst_character_report.moc"
