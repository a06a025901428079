/*
 * Checks the texts shown for a character: attack table, hit die, saves, skill points, class
 * skills, racial abilities, ability scores and their modifiers. Most class and race cases go
 * through parseLine on a semicolon-separated line, so they depend on the parser as well as on the
 * text functions. Table-driven tests come in pairs: the slot ending in _data fills rows, and its
 * partner runs once per row and fetches the columns by name. The test object holds no state, so
 * each test builds the characters it needs.
 */
#include "generation/AttackBonus.h"
#include "generation/CharacterTexts.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestCharacterTexts final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds these slots by reflection and pairs them by name: X_data feeds X. Renaming one
    // without the other leaves X without its rows, and its QFETCH calls then fail.
    void chosenTable_data();
    void chosenTable();
    void saves_data();
    void saves();
    void classTexts();
    void classTextsWithoutARecord_data();
    void classTextsWithoutARecord();
    void classSkillsFollowEachList();
    void racialAbilities();
    void formatsAbilities_data();
    void formatsAbilities();
    void modifiers_data();
    void modifiers();
    void scoreNumbers_data();
    void scoreNumbers();
    void scoreTextOfTheBaseScores();
};

namespace {
// A character whose class entry 0 holds the record read from `line`, of a system of
// `skillCount` skills.
Character withClassLine(const QString& line, qint16 skillCount = 1)
{
    // Index 0 counts as a picked class; with -1 the class texts stay empty whatever the record
    // holds.
    Character character;
    character.characterClass.index = 0;
    character.characterClass.name = u"Listed"_s;
    CharacterClass record;
    // Callers keep the marks in the last field equal to skillCount: "O-O-" goes with 4, "-" or "O"
    // with the default 1. The parse result isn't checked here, so a line that fails to parse shows
    // up only as a wrong text in the calling test.
    record.parseLine(line, skillCount);
    character.characterClass.record = record;
    return character;
}
} // namespace

// The class line's field chooses the table: exactly "1:1" full, exactly "3:4" three-quarter,
// any other text half.
void TestCharacterTexts::chosenTable_data()
{
    // The enum travels as int, so each row casts it and chosenTable() casts it back. The type of
    // every streamed value has to match its column.
    QTest::addColumn<QString>("bab");
    QTest::addColumn<int>("progression");

    QTest::newRow("exact 1:1") << u"1:1"_s << int(AttackProgression::Full);
    QTest::newRow("exact 3:4") << u"3:4"_s << int(AttackProgression::ThreeQuarter);
    QTest::newRow("1:2") << u"1:2"_s << int(AttackProgression::Half);
    // Blanks are not trimmed before the comparison, so one on either side is enough to fall back
    // to half.
    QTest::newRow("leading blank") << u" 1:1"_s << int(AttackProgression::Half);
    QTest::newRow("trailing blank") << u"3:4 "_s << int(AttackProgression::Half);
    QTest::newRow("empty") << QString() << int(AttackProgression::Half);
}

void TestCharacterTexts::chosenTable()
{
    QFETCH(QString, bab);
    QFETCH(int, progression);
    const Character character = withClassLine(u"C;d6;"_s + bab + u";OOO;0;-"_s);
    // The expected side comes from attackTable() itself, so this proves which table is chosen, not
    // what the table says.
    QCOMPARE(attackTableText(character), attackTable(AttackProgression(progression)));
}

void TestCharacterTexts::saves_data()
{
    QTest::addColumn<QString>("letters");
    QTest::addColumn<QString>("good");
    QTest::addColumn<QString>("moderate");

    // The letter's position names the save, in the order Fortitude, Reflex, Will; O puts it in the
    // good text, M in the moderate one and - in neither. "O-O" gives "Fortitude, Will", so the
    // separator stands only between names that are shown.
    QTest::newRow("all good") << u"OOO"_s << u"Fortitude, Reflex, Will"_s << QString();
    QTest::newRow("good first, moderate rest") << u"OMM"_s << u"Fortitude"_s << u"Reflex, Will"_s;
    QTest::newRow("gap in the middle") << u"O-O"_s << u"Fortitude, Will"_s << QString();
    QTest::newRow("none") << u"---"_s << QString() << QString();
    QTest::newRow("moderate only last") << u"OOM"_s << u"Fortitude, Reflex"_s << u"Will"_s;
    QTest::newRow("moderate only in the middle") << u"-M-"_s << QString() << u"Reflex"_s;
    QTest::newRow("all moderate") << u"MMM"_s << QString() << u"Fortitude, Reflex, Will"_s;
}

void TestCharacterTexts::saves()
{
    QFETCH(QString, letters);
    QFETCH(QString, good);
    QFETCH(QString, moderate);
    const Character character = withClassLine(u"C;d6;1:1;"_s + letters + u";0;-"_s);
    QCOMPARE(goodSavesText(character), good);
    QCOMPARE(moderateSavesText(character), moderate);
}

void TestCharacterTexts::classTexts()
{
    Character character = withClassLine(u"C;d8;3:4;OOO;7;O-O-"_s, 4);
    // The skills text is built from this list, not from the marks in the record: further down the
    // list shrinks to one row while the record stays the same, and the text follows the list.
    character.characterClass.skills = {{u"Climb"_s, u"Str"_s}, {u"Hide"_s, u"Dex"_s}};
    QCOMPARE(hitDieText(character), u"d8"_s);
    QCOMPARE(attackTableText(character), attackTable(AttackProgression::ThreeQuarter));
    QCOMPARE(skillPointsText(character), u"7 + Int modifier"_s);
    QCOMPARE(classSkillsText(character), u"Climb (Str)\r\nHide (Dex)"_s);
    character.characterClass.skills = {{QString(), QString()}}; // a row no line filled
    QCOMPARE(classSkillsText(character), u" ()"_s);
}

// No class picked shows nothing; a class entry without a record shows what an empty record
// shows, the half attack table among it.
void TestCharacterTexts::classTextsWithoutARecord_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("attack");
    QTest::addColumn<QString>("skillPoints");

    QTest::newRow("no class") << -1 << QString() << QString();
    QTest::newRow("an entry without a record")
        << 3 << attackTable(AttackProgression::Half) << u"0 + Int modifier"_s;
}

void TestCharacterTexts::classTextsWithoutARecord()
{
    QFETCH(int, index);
    QFETCH(QString, attack);
    QFETCH(QString, skillPoints);
    Character character;
    character.characterClass.index = index;
    // These texts are empty both without a class and with an empty record, so they are compared
    // directly and have no column.
    QCOMPARE(hitDieText(character), QString());
    QCOMPARE(attackTableText(character), attack);
    QCOMPARE(goodSavesText(character), QString());
    QCOMPARE(moderateSavesText(character), QString());
    QCOMPARE(skillPointsText(character), skillPoints);
    QCOMPARE(classSkillsText(character), QString());
}

// The texts of the last few lists are kept; each list still gives its own text, also one
// changed after it was shown, and more lists than are kept.
void TestCharacterTexts::classSkillsFollowEachList()
{
    // The lists differ only in their first skill name, so a text kept for one must not be handed
    // out for another. The second round asks for the early lists again after all the others have
    // been shown.
    QList<Character> characters;
    for (int i = 0; i < 20; ++i) {
        Character character = withClassLine(u"C;d8;1:1;OOO;2;O"_s);
        character.characterClass.skills = {{u"Skill %1"_s.arg(i), u"Int"_s}, {u"Lore"_s, u"Wis"_s}};
        characters.append(character);
    }
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 20; ++i)
            QCOMPARE(classSkillsText(characters[i]), u"Skill %1 (Int)\r\nLore (Wis)"_s.arg(i));

    // Texts longer than a few pages are made again once another came between.
    QList<Character> longLists;
    for (int i = 0; i < 3; ++i) {
        Character character = characters[i];
        // The three names have equal length, 70000 letters of a, b or c, so only the content tells
        // the lists apart.
        character.characterClass.skills = {{QString(70000, QChar(u'a' + i)), u"Int"_s}};
        longLists.append(character);
    }
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 3; ++i)
            QCOMPARE(classSkillsText(longLists[i]), QString(70000, QChar(u'a' + i)) + u" (Int)"_s);

    Character changed = characters[19];
    // Shown once before the change, so that a text for the old content may already be kept when
    // the name below is replaced. The list keeps its size, and only one name differs.
    QCOMPARE(classSkillsText(changed), u"Skill 19 (Int)\r\nLore (Wis)"_s);
    changed.characterClass.skills[1].name = u"Swim"_s;
    QCOMPARE(classSkillsText(changed), u"Skill 19 (Int)\r\nSwim (Wis)"_s);
    // The edit was made to a copy, so the original list must still give its old text.
    QCOMPARE(classSkillsText(characters[19]), u"Skill 19 (Int)\r\nLore (Wis)"_s);
}

void TestCharacterTexts::racialAbilities()
{
    Character character;
    QCOMPARE(racialAbilitiesText(character), QString());
    character.race.index = 0;
    QCOMPARE(racialAbilitiesText(character), QString()); // an entry without a record
    Race record;
    // The doubled backslash is a single one in the line; it separates the abilities within the
    // last field.
    record.parseLine(u"Elf;+0,+2,-2,+0,+0,+0,Low-light vision\\Trance"_s);
    character.race.record = record;
    QCOMPARE(racialAbilitiesText(character), u"\u00B7 Low-light vision\r\n\u00B7 Trance"_s);
    // Inside this class the plain name means the test slot, so the free function needs the leading
    // ::. The extra parentheses keep the macro from splitting its arguments at the comma within
    // the braces.
    QCOMPARE(::racialAbilities(character), (QStringList{u"Low-light vision"_s, u"Trance"_s}));
    // The record is still set, yet the index decides: -1 hides it.
    character.race.index = -1;
    QCOMPARE(racialAbilitiesText(character), QString()); // no race picked
}

void TestCharacterTexts::formatsAbilities_data()
{
    QTest::addColumn<QStringList>("abilities");
    QTest::addColumn<QString>("shown");

    QTest::newRow("none") << QStringList() << QString();
    // A list with one empty ability is not an empty list: it still gets its mark and blank.
    QTest::newRow("one empty") << QStringList{QString()} << u"\u00B7 "_s;
    QTest::newRow("one") << QStringList{u"Trance"_s} << u"\u00B7 Trance"_s;
    QTest::newRow("empty ones kept") << QStringList{u"A"_s, QString(), u"B"_s, QString()}
                                     << u"\u00B7 A\r\n\u00B7 \r\n\u00B7 B\r\n\u00B7 "_s;
    QTest::newRow("a mark within is text") << QStringList{u"\u00B7 x"_s} << u"\u00B7 \u00B7 x"_s;
}

void TestCharacterTexts::formatsAbilities()
{
    QFETCH(QStringList, abilities);
    QFETCH(QString, shown);
    QCOMPARE(formatAbilities(abilities), shown);
}

void TestCharacterTexts::modifiers_data()
{
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("modifier");
    QTest::addColumn<QString>("text");

    // The modifier is (score - 10) / 2 rounded down, not toward zero. Score 9 gives -0.5 and so
    // -1, where plain integer division would give 0; -1 gives -5.5 and so -6. Zero carries a plus
    // sign. For -32768 the subtraction leaves the qint16 range, so it needs a wider type.
    const QList<std::tuple<int, int, const char16_t*>> table = {{-1, -6, u"-6"},
                                                                {0, -5, u"-5"},
                                                                {1, -5, u"-5"},
                                                                {2, -4, u"-4"},
                                                                {3, -4, u"-4"},
                                                                {7, -2, u"-2"},
                                                                {8, -1, u"-1"},
                                                                {9, -1, u"-1"},
                                                                {10, 0, u"+0"},
                                                                {11, 0, u"+0"},
                                                                {12, 1, u"+1"},
                                                                {13, 1, u"+1"},
                                                                {15, 2, u"+2"},
                                                                {17, 3, u"+3"},
                                                                {18, 4, u"+4"},
                                                                {21, 5, u"+5"},
                                                                {25, 7, u"+7"},
                                                                {99, 44, u"+44"},
                                                                {127, 58, u"+58"},
                                                                {128, 59, u"+59"},
                                                                {-128, -69, u"-69"},
                                                                {-129, -70, u"-70"},
                                                                {32767, 16378, u"+16378"},
                                                                {-32768, -16389, u"-16389"}};
    // The score becomes the row's name, so distinct scores keep a failing row easy to find.
    for (const auto& [score, modifier, text] : table)
        QTest::addRow("%d", score) << score << modifier << QString::fromUtf16(text);
}

void TestCharacterTexts::modifiers()
{
    QFETCH(int, score);
    QFETCH(int, modifier);
    QFETCH(QString, text);
    QCOMPARE(abilityModifier(qint16(score)), modifier);
    QCOMPARE(modifierText(qint16(score)), text);
}

void TestCharacterTexts::scoreNumbers_data()
{
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("text");

    // Unlike scoreText(), which pads to two digits, a single number is shown without padding, and
    // without a plus sign.
    QTest::newRow("one digit") << 7 << u"7"_s;
    QTest::newRow("two digits") << 18 << u"18"_s;
    QTest::newRow("below zero") << -2 << u"-2"_s;
    // This row and the next three lie on both sides of -128 and 127, so a slip at either limit
    // shows.
    QTest::newRow("highest kept") << 127 << u"127"_s;
    QTest::newRow("above the kept") << 128 << u"128"_s;
    QTest::newRow("lowest kept") << -128 << u"-128"_s;
    QTest::newRow("below the kept") << -129 << u"-129"_s;
    QTest::newRow("largest") << 32767 << u"32767"_s;
}

void TestCharacterTexts::scoreNumbers()
{
    QFETCH(int, score);
    QFETCH(QString, text);
    QCOMPARE(scoreNumberText(qint16(score)), text);
}

void TestCharacterTexts::scoreTextOfTheBaseScores()
{
    AbilityScores scores;
    // 9 and 3 are there for the padding: they come out as "09" and "03". A slash follows every
    // score, the last one included.
    const qint16 rolled[] = {14, 9, 12, 16, 3, 18};
    for (int i = 0; i < 6; ++i)
        scores.setScore(i, rolled[i]);
    QCOMPARE(scoreText(scores), u"14/09/12/16/03/18/"_s);
}

// Supplies a main() that creates no application object. The moc include has to follow because the
// Q_OBJECT class is defined in this source file, and the generated code needs its full definition.
QTEST_APPLESS_MAIN(TestCharacterTexts)
#include "tst_character_texts.moc"
