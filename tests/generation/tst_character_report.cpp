#include "generation/CharacterReport.h"
#include "support/ControlCharacters.h"

#include <QJsonDocument>
#include <QJsonObject>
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
    void formsKeepControlsFromReaders_data();
    void formsKeepControlsFromReaders();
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
    // Shown as it is written: the controls first, then the guard of what is left.
    QTest::newRow("control, then sign") << u"\x07=1+1"_s << u"\uFFFD=1+1"_s;
    QTest::newRow("sign, then control") << u"=1\x1b[6n"_s << u"'=1\uFFFD[6n"_s;
    QTest::newRow("carriage return first") << u"\r=1+1"_s << u"\uFFFD=1+1"_s;
    QTest::newRow("carriage return inside") << u"Elf\rOrc"_s << u"Elf\uFFFDOrc"_s;
    QTest::newRow("line feed inside") << u"Elf\nOrc"_s << u"\"Elf\nOrc\""_s;
}

void TestCharacterReport::csvGuardsFormulas()
{
    QFETCH(QString, race);
    QFETCH(QString, field);
    Character character = characterWith(race, QString());
    character.summary.hitDie = race;
    const QString row = characterCsvRow(character);
    QVERIFY2(row.startsWith(field + u",,0,0,0,0,0,0,14,9,10,10,10,10,+2,-1,+0,+0,+0,+0,"_s + field),
             readableText(row).constData());
    QVERIFY(row.endsWith(u"\r\n"_s));
}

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
    QTest::newRow("next to a control, kept")
        << u"Elf\u00A0\u2029\u206A"_s << u"Elf\u00A0\u2029\u206A"_s
        << "Elf\xC2\xA0\xE2\x80\xA9\xE2\x81\xAA"_ba;
}

void TestCharacterReport::formsKeepControlsFromReaders()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QByteArray, json);
    Character character = characterWith(text, text);
    character.characterClass = text;
    character.summary.hitDie = text;
    character.summary.classSkills = u"Lore (Int)\r\n"_s + text + u" (Wis)"_s;

    const QString block = statBlock(character);
    QVERIFY2(!holdsControl(block), readableText(block).constData());
    QVERIFY2(block.startsWith(shown + u' ' + shown + u'\n'), readableText(block).constData());
    QVERIFY2(block.contains(u"\nHit die: "_s + shown + u'\n'), readableText(block).constData());
    QVERIFY2(block.contains(u"\nClass skills: Lore (Int), "_s + shown + u" (Wis)\n"_s),
             readableText(block).constData());
    QVERIFY2(block.endsWith(u"\n  \u00B7 "_s + shown + u'\n'), readableText(block).constData());

    const QString markdown = characterMarkdown(character);
    const QString markdownShown = QString(shown).replace(u'[', u"\\["_s); // "[" escaped
    QVERIFY2(!holdsControl(markdown), readableText(markdown).constData());
    QVERIFY2(markdown.startsWith(u"## "_s + markdownShown + u' ' + markdownShown + u"\n\n"_s),
             readableText(markdown).constData());
    QVERIFY2(markdown.contains(u"\n- **Hit die:** "_s + markdownShown + u'\n'),
             readableText(markdown).constData());
    QVERIFY2(markdown.endsWith(u"\n  - "_s + markdownShown + u'\n'),
             readableText(markdown).constData());

    const QString row = characterCsvRow(character);
    const auto field = [](const QString& value) {
        return value.contains(u'\n') ? u'"' + value + u'"' : value;
    };
    QVERIFY2(row.endsWith(u"\r\n"_s) && !holdsControl(row.chopped(2)),
             readableText(row).constData());
    QVERIFY2(row.startsWith(field(shown) + u',' + field(shown) + u",0,0,"_s),
             readableText(row).constData());
    QVERIFY2(row.contains(u",+0,"_s + field(shown) + u','), readableText(row).constData());
    QVERIFY2(row.endsWith(u","_s + field(u"Lore (Int); "_s + shown + u" (Wis)"_s) + u"\r\n"_s),
             readableText(row).constData());

    const QByteArray object = characterJson(character);
    QVERIFY2(object.contains(
                 QByteArray("\"race\":\"" + json + "\",\"racialAbilities\":\"\xC2\xB7 " + json +
                            "\",\"class\":\"" + json + "\",\"hitDie\":\"" + json + '"')),
             readableText(QString::fromUtf8(object)).constData());
    const QJsonObject read = QJsonDocument::fromJson(object).object();
    QCOMPARE(read[u"race"_s].toString(), text);
    QCOMPARE(read[u"racialAbilities"_s].toString(), u"\u00B7 "_s + text);
    QCOMPARE(read[u"class"_s].toString(), text);
    QCOMPARE(read[u"classSkills"_s].toString(), character.summary.classSkills);
}

QTEST_APPLESS_MAIN(TestCharacterReport)
#include "tst_character_report.moc"
