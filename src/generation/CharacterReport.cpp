#include "generation/CharacterReport.h"

#include "generation/CharacterTexts.h"
#include "generation/JsonWriter.h"
#include "generation/LastResults.h"
#include "generation/PrintableText.h"

#include <QStringList>
#include <array>
#include <optional>

namespace {
const char* const scoreNames[] = {"Str", "Dex", "Con", "Int", "Wis", "Cha"};
const char* const abilityNames[] = {"Strength",     "Dexterity", "Constitution",
                                    "Intelligence", "Wisdom",    "Charisma"};

// Text of the system file in Markdown, escaped so that it shows as written: "*Elf*" is no
// emphasis, "|" ends no table cell, "<b>" is no markup and "&amp;" no entity. A mark that makes
// a list or a rule only at the start of a line ("- ", "+ ", "1. ", "---") is escaped there.
QString markdownEscaped(const QString& text)
{
    const auto endsMark = [&](qsizetype at) { return at >= text.size() || text[at].isSpace(); };
    qsizetype digits = 0;
    while (digits < text.size() && text[digits].isDigit())
        ++digits;
    qsizetype leadingMark = -1;
    if (digits > 0 && digits < text.size() && (text[digits] == u'.' || text[digits] == u')') &&
        endsMark(digits + 1))
        leadingMark = digits;
    const bool rule = text.count(u'-') >= 3 && QString(text).remove(u'-').trimmed().isEmpty();
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-') && (endsMark(1) || rule))
        leadingMark = 0;
    QString escaped;
    escaped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (QStringView(u"\\`*_[]<>|~&#").contains(c) || i == leadingMark)
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

QString csvField(const QString& text)
{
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
    const QString shown = printable(text);
    const bool formula = !shown.isEmpty() && QStringView(u"=+-@\t\r").contains(shown[0]);
    return csvField(formula ? u'\'' + shown : shown);
}

// The attack table in rows of five levels. Each column is as wide as its widest cell, and two
// blanks keep it apart from the next.
QString attackColumns(const QString& table)
{
    constexpr int perRow = 5;
    QStringList cells;
    for (const QString& row : table.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const qsizetype tab = row.indexOf(u'\t');
        cells.append(row.left(tab).rightJustified(2) + QStringLiteral(": ") + row.mid(tab + 1));
    }
    std::array<qsizetype, perRow> widths{};
    for (qsizetype i = 0; i < cells.size(); ++i)
        widths[size_t(i % perRow)] = std::max(widths[size_t(i % perRow)], cells[i].size());
    QString text;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i % perRow == 0)
            text += QStringLiteral("  ");
        if (i % perRow == perRow - 1 || i + 1 == cells.size())
            text += cells[i] + u'\n';
        else
            text += cells[i].leftJustified(widths[size_t(i % perRow)] + 2);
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
} // namespace

QString statBlock(const Character& character)
{
    // The parts that follow from the class or the race alone are laid out once and kept: a
    // batch of characters draws from a handful of them.
    static LastResults<QString, QString> attackSections(attackColumns);
    static LastResults<QString, QString> skillLists([](const QString& skills) {
        return orNone(QString(skills).replace(QStringLiteral("\r\n"), QStringLiteral(", ")));
    });
    static LastResults<QString, QString> abilityLists([](const QString& abilities) {
        if (abilities.isEmpty())
            return QStringLiteral(" none");
        QString lines;
        for (const QString& line : abilities.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            lines += QStringLiteral("\n  ") + line;
        return lines;
    });

    QString block;
    block.reserve(1024);
    block += raceName(character);
    block += u' ';
    block += className(character);
    block += u'\n';
    for (int i = 0; i < 6; ++i) {
        const QString score = scoreNumberText(character.scores.score(i));
        block += QStringLiteral("  ");
        block += QLatin1String(scoreNames[i]);
        block += u' ';
        if (score.size() < 2)
            block += QString(2 - score.size(), u' ');
        block += score;
        block += QStringLiteral(" (");
        block += modifierText(character.scores.score(i));
        block += u')';
    }
    block += QStringLiteral("\nHit die: ");
    block += orNone(hitDieText(character));
    block += QStringLiteral("\nBase attack bonus by level:\n");
    block += attackSections(attackTableText(character));
    block += QStringLiteral("Good saves: ");
    block += orNone(goodSavesText(character));
    block += QStringLiteral("\nModerate saves: ");
    block += orNone(moderateSavesText(character));
    block += QStringLiteral("\nSkill points per level: ");
    block += orNone(skillPointsText(character));
    block += QStringLiteral("\nClass skills: ");
    block += skillLists(classSkillsText(character));
    block += QStringLiteral("\nRacial abilities:");
    block += abilityLists(racialAbilitiesText(character));
    block += u'\n';
    return printable(std::move(block));
}

QByteArray characterJson(const Character& character)
{
    JsonWriter json;
    json.beginObject().key("scoreText").value(scoreText(character.baseScores));
    json.key("baseScores").beginArray();
    for (int i = 0; i < 6; ++i)
        json.value(int(character.baseScores.score(i)));
    json.endArray().key("scores").beginArray();
    for (int i = 0; i < 6; ++i)
        json.value(int(character.scores.score(i)));
    json.endArray().key("modifiers").beginArray();
    for (int i = 0; i < 6; ++i)
        json.value(modifierText(character.scores.score(i)));
    json.endArray();
    json.key("race").value(nameOf(character.race.index, character.race.name));
    json.key("racialAbilities").value(racialAbilitiesText(character));
    json.key("class").value(nameOf(character.characterClass.index, character.characterClass.name));
    json.key("hitDie").value(hitDieText(character));
    json.key("baseAttack").value(attackTableText(character));
    json.key("goodSaves").value(goodSavesText(character));
    json.key("moderateSaves").value(moderateSavesText(character));
    json.key("skillPoints").value(skillPointsText(character));
    json.key("classSkills").value(classSkillsText(character));
    json.endObject();
    return json.text();
}

QString characterMarkdown(const Character& character)
{
    const QString newline = QStringLiteral("\r\n");
    QString text = QStringLiteral("## ") + markdownEscaped(raceName(character)) + u' ' +
                   markdownEscaped(className(character)) +
                   QStringLiteral("\n\n| Ability | Score | Modifier |\n|---|---:|---:|\n");
    for (int i = 0; i < 6; ++i)
        text += QStringLiteral("| ") + QLatin1String(abilityNames[i]) + QStringLiteral(" | ") +
                scoreNumberText(character.scores.score(i)) + QStringLiteral(" | ") +
                modifierText(character.scores.score(i)) + QStringLiteral(" |\n");
    const auto item = [&](const char* name, const QString& value) {
        text += QStringLiteral("- **") + QLatin1String(name) + QStringLiteral(":** ") +
                (value.isEmpty() ? QStringLiteral("none") : markdownEscaped(value)) + u'\n';
    };
    const auto list = [&](const char* name, const QString& lines) {
        text += QStringLiteral("- **") + QLatin1String(name) + QStringLiteral(":**");
        const QStringList entries = lines.split(newline, Qt::SkipEmptyParts);
        if (entries.isEmpty())
            text += QStringLiteral(" none");
        text += u'\n';
        for (const QString& entry : entries)
            text += QStringLiteral("  - ") + markdownEscaped(entry) + u'\n';
    };
    text += u'\n';
    item("Hit die", hitDieText(character));
    QStringList attacks;
    for (const QString& row : attackTableText(character).split(newline, Qt::SkipEmptyParts))
        attacks.append(QString(row).replace(u'\t', QStringLiteral(": ")));
    item("Base attack bonus by level", attacks.join(QStringLiteral(", ")));
    item("Good saves", goodSavesText(character));
    item("Moderate saves", moderateSavesText(character));
    item("Skill points per level", skillPointsText(character));
    list("Class skills", classSkillsText(character));
    QString abilities = racialAbilitiesText(character);
    abilities.replace(QStringLiteral("\u00B7 "), QString());
    list("Racial abilities", abilities);
    return printable(std::move(text));
}

QString characterCsvHeader()
{
    QStringList names{QStringLiteral("race"), QStringLiteral("class")};
    for (const char* ability : abilityNames)
        names.append(QStringLiteral("base ") + QLatin1String(ability));
    for (const char* ability : abilityNames)
        names.append(QLatin1String(ability));
    for (const char* ability : abilityNames)
        names.append(QLatin1String(ability) + QStringLiteral(" modifier"));
    names << QStringLiteral("hit die") << QStringLiteral("good saves")
          << QStringLiteral("moderate saves") << QStringLiteral("skill points")
          << QStringLiteral("class skills");
    return names.join(u',') + QStringLiteral("\r\n");
}

QString characterCsvRow(const Character& character)
{
    const PickedRace& race = character.race;
    const PickedClass& characterClass = character.characterClass;
    QStringList fields{
        csvText(nameOf(race.index, race.name).value_or(QString())),
        csvText(nameOf(characterClass.index, characterClass.name).value_or(QString()))};
    for (int i = 0; i < 6; ++i)
        fields.append(QString::number(character.baseScores.score(i)));
    for (int i = 0; i < 6; ++i)
        fields.append(csvField(scoreNumberText(character.scores.score(i))));
    for (int i = 0; i < 6; ++i)
        fields.append(csvField(modifierText(character.scores.score(i))));
    fields << csvText(hitDieText(character)) << csvText(goodSavesText(character))
           << csvText(moderateSavesText(character)) << csvText(skillPointsText(character))
           << csvText(classSkillsText(character)
                          .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
                          .join(QStringLiteral("; ")));
    return fields.join(u',') + QStringLiteral("\r\n");
}
