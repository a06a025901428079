#include "generation/CharacterReport.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestCharacterReport final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void markdownShowsTextAsWritten_data();
    void markdownShowsTextAsWritten();
    void csvGuardsFormulas_data();
    void csvGuardsFormulas();
    void statBlockFollowsEachCharacter();
};

namespace {
Character characterWith(const QString& race, const QString& ability)
{
    Character character;
    character.race = race;
    character.racialAbilities = u"\u00B7 "_s + ability;
    character.scores = {u"14"_s, u"9"_s, u"10"_s, u"10"_s, u"10"_s, u"10"_s};
    character.modifiers = {u"+2"_s, u"-1"_s, u"+0"_s, u"+0"_s, u"+0"_s, u"+0"_s};
    return character;
}
} // namespace

// Text of the system file as a heading and as a list entry: what Markdown would read as markup
// is escaped, and nothing else is.
void TestCharacterReport::markdownShowsTextAsWritten_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");

    QTest::newRow("plain") << u"Half-Elf 2.0 (old)"_s << u"Half-Elf 2.0 (old)"_s;
    QTest::newRow("emphasis") << u"*Elf* _Orc_"_s << u"\\*Elf\\* \\_Orc\\_"_s;
    QTest::newRow("table cell end") << u"Elf | Orc"_s << u"Elf \\| Orc"_s;
    QTest::newRow("markup and entity") << u"<b>Elf</b> &amp;"_s << u"\\<b\\>Elf\\</b\\> \\&amp;"_s;
    QTest::newRow("link and code") << u"[Elf](x) `y`"_s << u"\\[Elf\\](x) \\`y\\`"_s;
    QTest::newRow("heading mark") << u"Elf #2"_s << u"Elf \\#2"_s;
    QTest::newRow("backslash") << u"Elf\\Orc"_s << u"Elf\\\\Orc"_s;
    QTest::newRow("list mark") << u"- Darkvision"_s << u"\\- Darkvision"_s;
    QTest::newRow("plus sign of a bonus") << u"+2 on saves"_s << u"+2 on saves"_s;
    QTest::newRow("plus as list mark") << u"+ Swims"_s << u"\\+ Swims"_s;
    QTest::newRow("numbered list mark") << u"1. First"_s << u"1\\. First"_s;
    QTest::newRow("rule") << u"---"_s << u"\\---"_s;
}

void TestCharacterReport::markdownShowsTextAsWritten()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    const QStringList lines = characterMarkdown(characterWith(text, text)).split(u'\n');
    QCOMPARE(lines.first(), u"## "_s + escaped + u" (no class)"_s);
    QCOMPARE(lines.at(lines.size() - 2), u"  - "_s + escaped);
    QCOMPARE(lines.at(4), u"| Strength | 14 | +2 |"_s);
}

// A system's text that a spreadsheet would take for a formula gets a "'" in front; the
// program's own modifiers ("+2", "-1") are written as they are.
void TestCharacterReport::csvGuardsFormulas_data()
{
    QTest::addColumn<QString>("race");
    QTest::addColumn<QString>("field");

    QTest::newRow("plain") << u"Elf"_s << u"Elf"_s;
    QTest::newRow("comma") << u"Elf, the Wise"_s << u"\"Elf, the Wise\""_s;
    QTest::newRow("formula with quotes")
        << u"=HYPERLINK(\"x\")"_s << u"\"'=HYPERLINK(\"\"x\"\")\""_s;
    QTest::newRow("plus") << u"+1"_s << u"'+1"_s;
    QTest::newRow("minus") << u"-Elf"_s << u"'-Elf"_s;
    QTest::newRow("at sign") << u"@SUM(A1)"_s << u"'@SUM(A1)"_s;
    QTest::newRow("tab") << u"\tElf"_s << u"'\tElf"_s;
    QTest::newRow("sign later") << u"Elf=Orc"_s << u"Elf=Orc"_s;
}

void TestCharacterReport::csvGuardsFormulas()
{
    QFETCH(QString, race);
    QFETCH(QString, field);
    Character character = characterWith(race, QString());
    character.summary.hitDie = race;
    const QString row = characterCsvRow(character);
    QVERIFY2(row.startsWith(field + u",,0,0,0,0,0,0,14,9,10,10,10,10,+2,-1,+0,+0,+0,+0,"_s + field),
             qPrintable(row));
    QVERIFY(row.endsWith(u"\r\n"_s));
}

QTEST_APPLESS_MAIN(TestCharacterReport)

// A batch alternates between characters; each stat block shows that character's own class
// skills, abilities and attack table, an empty one as "none", however many came before.
void TestCharacterReport::statBlockFollowsEachCharacter()
{
    QList<Character> characters;
    for (int i = 0; i < 20; ++i) {
        Character character = characterWith(u"Race %1"_s.arg(i), u"Ability %1"_s.arg(i));
        character.summary.classSkills = u"Skill %1 (Int)\r\nLore (Wis)"_s.arg(i);
        character.summary.attackTable = u"1\t+%1"_s.arg(i);
        characters.append(character);
    }
    Character plain = characterWith(u"Plain"_s, QString());
    plain.racialAbilities.clear();
    characters.insert(10, plain);
    for (int round = 0; round < 2; ++round) {
        for (const Character& character : characters) {
            const QString block = statBlock(character);
            if (character.racialAbilities.isEmpty()) {
                QVERIFY2(block.contains(u"\nClass skills: none\n"_s), qPrintable(block));
                QVERIFY2(block.endsWith(u"\nRacial abilities: none\n"_s), qPrintable(block));
                QVERIFY2(block.contains(u"level:\nGood saves"_s), qPrintable(block));
                continue;
            }
            const QString number = character.race->mid(5);
            QVERIFY2(block.contains(u"Class skills: Skill "_s + number + u" (Int), Lore (Wis)\n"_s),
                     qPrintable(block));
            QVERIFY2(block.endsWith(u"\n  \u00B7 Ability "_s + number + u'\n'), qPrintable(block));
            QVERIFY2(block.contains(u"   1: +"_s + number + u'\n'), qPrintable(block));
        }
    }
}

#include "tst_character_report.moc"
