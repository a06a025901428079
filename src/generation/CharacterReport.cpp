#include "generation/CharacterReport.h"

#include "generation/JsonWriter.h"
#include "generation/LastResults.h"

#include <QStringList>
#include <array>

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

// Text that a spreadsheet would take for a formula gets the usual "'" in front. Only text is
// guarded: the scores and modifiers ("+2") are the program's own numbers.
QString csvText(const QString& text)
{
    const bool formula = !text.isEmpty() && QStringView(u"=+-@\t\r").contains(text[0]);
    return csvField(formula ? u'\'' + text : text);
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
    block += character.race.value_or(QStringLiteral("(no race)"));
    block += u' ';
    block += character.characterClass.value_or(QStringLiteral("(no class)"));
    block += u'\n';
    for (int i = 0; i < 6; ++i) {
        const QString& score = character.scores[size_t(i)];
        block += QStringLiteral("  ");
        block += QLatin1String(scoreNames[i]);
        block += u' ';
        if (score.size() < 2)
            block += QString(2 - score.size(), u' ');
        block += score;
        block += QStringLiteral(" (");
        block += character.modifiers[size_t(i)];
        block += u')';
    }
    block += QStringLiteral("\nHit die: ");
    block += orNone(character.summary.hitDie);
    block += QStringLiteral("\nBase attack bonus by level:\n");
    block += attackSections(character.summary.attackTable);
    block += QStringLiteral("Good saves: ");
    block += orNone(character.summary.goodSaves);
    block += QStringLiteral("\nModerate saves: ");
    block += orNone(character.summary.moderateSaves);
    block += QStringLiteral("\nSkill points per level: ");
    block += orNone(character.summary.skillPoints);
    block += QStringLiteral("\nClass skills: ");
    block += skillLists(character.summary.classSkills);
    block += QStringLiteral("\nRacial abilities:");
    block += abilityLists(character.racialAbilities);
    block += u'\n';
    return block;
}

QByteArray characterJson(const Character& character)
{
    JsonWriter json;
    json.beginObject().key("scoreText").value(character.scoreText).key("baseScores").beginArray();
    for (int i = 0; i < 6; ++i)
        json.value(int(character.baseScores.score(i)));
    json.endArray().key("scores").beginArray();
    for (const QString& score : character.scores)
        json.value(score.toInt());
    json.endArray().key("modifiers").beginArray();
    for (const QString& modifier : character.modifiers)
        json.value(modifier);
    json.endArray();
    json.key("race").value(character.race);
    json.key("racialAbilities").value(character.racialAbilities);
    json.key("class").value(character.characterClass);
    json.key("hitDie").value(character.summary.hitDie);
    json.key("baseAttack").value(character.summary.attackTable);
    json.key("goodSaves").value(character.summary.goodSaves);
    json.key("moderateSaves").value(character.summary.moderateSaves);
    json.key("skillPoints").value(character.summary.skillPoints);
    json.key("classSkills").value(character.summary.classSkills);
    json.endObject();
    return json.text();
}

QString characterMarkdown(const Character& character)
{
    const QString newline = QStringLiteral("\r\n");
    QString text =
        QStringLiteral("## ") +
        markdownEscaped(character.race.value_or(QStringLiteral("(no race)"))) + u' ' +
        markdownEscaped(character.characterClass.value_or(QStringLiteral("(no class)"))) +
        QStringLiteral("\n\n| Ability | Score | Modifier |\n|---|---:|---:|\n");
    for (int i = 0; i < 6; ++i)
        text += QStringLiteral("| ") + QLatin1String(abilityNames[i]) + QStringLiteral(" | ") +
                character.scores[size_t(i)] + QStringLiteral(" | ") +
                character.modifiers[size_t(i)] + QStringLiteral(" |\n");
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
    item("Hit die", character.summary.hitDie);
    QStringList attacks;
    for (const QString& row : character.summary.attackTable.split(newline, Qt::SkipEmptyParts))
        attacks.append(QString(row).replace(u'\t', QStringLiteral(": ")));
    item("Base attack bonus by level", attacks.join(QStringLiteral(", ")));
    item("Good saves", character.summary.goodSaves);
    item("Moderate saves", character.summary.moderateSaves);
    item("Skill points per level", character.summary.skillPoints);
    list("Class skills", character.summary.classSkills);
    QString abilities = character.racialAbilities;
    abilities.replace(QStringLiteral("\u00B7 "), QString());
    list("Racial abilities", abilities);
    return text;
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
    QStringList fields{csvText(character.race.value_or(QString())),
                       csvText(character.characterClass.value_or(QString()))};
    for (int i = 0; i < 6; ++i)
        fields.append(QString::number(character.baseScores.score(i)));
    for (const QString& score : character.scores)
        fields.append(csvField(score));
    for (const QString& modifier : character.modifiers)
        fields.append(csvField(modifier));
    const ClassSummary& summary = character.summary;
    fields << csvText(summary.hitDie) << csvText(summary.goodSaves)
           << csvText(summary.moderateSaves) << csvText(summary.skillPoints)
           << csvText(summary.classSkills.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
                          .join(QStringLiteral("; ")));
    return fields.join(u',') + QStringLiteral("\r\n");
}
