#include "CharacterReport.h"

#include "JsonWriter.h"

#include <QStringList>

namespace {
const char* const scoreNames[] = {"Str", "Dex", "Con", "Int", "Wis", "Cha"};
const char* const abilityNames[] = {"Strength",     "Dexterity", "Constitution",
                                    "Intelligence", "Wisdom",    "Charisma"};

// Markdown's punctuation, escaped so that a name such as "*Elf*" is not read as emphasis.
QString markdownEscaped(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (QStringView(u"\\`*_{}[]<>()#+-.!|~").contains(c))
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

QString orNone(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("none") : text;
}
} // namespace

QString statBlock(const Character& character)
{
    const QString newline = QStringLiteral("\r\n");
    QString block = character.race.value_or(QStringLiteral("(no race)")) + u' ' +
                    character.characterClass.value_or(QStringLiteral("(no class)")) + u'\n';
    for (int i = 0; i < 6; ++i)
        block += QStringLiteral("  %1 %2 (%3)")
                     .arg(QLatin1String(scoreNames[i]))
                     .arg(character.scores[size_t(i)], 2)
                     .arg(character.modifiers[size_t(i)]);
    block += QStringLiteral("\nHit die: ") + orNone(character.summary.hitDie);
    block += QStringLiteral("\nBase attack bonus by level:\n");
    const QStringList rows = character.summary.attackTable.split(newline, Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const qsizetype tab = rows[i].indexOf(u'\t');
        const QString cell =
            QStringLiteral("%1: %2").arg(rows[i].left(tab), 2).arg(rows[i].mid(tab + 1));
        const bool rowEnds = i % 5 == 4 || i + 1 == rows.size();
        block += (i % 5 == 0 ? QStringLiteral("  ") : QString()) +
                 (rowEnds ? cell + u'\n' : cell.leftJustified(16));
    }
    block += QStringLiteral("Good saves: ") + orNone(character.summary.goodSaves);
    block += QStringLiteral("\nModerate saves: ") + orNone(character.summary.moderateSaves);
    block += QStringLiteral("\nSkill points per level: ") + orNone(character.summary.skillPoints);
    block += QStringLiteral("\nClass skills: ") +
             orNone(character.summary.classSkills.split(newline).join(QStringLiteral(", ")));
    block += QStringLiteral("\nRacial abilities:");
    if (character.racialAbilities.isEmpty())
        block += QStringLiteral(" none");
    for (const QString& line : character.racialAbilities.split(newline, Qt::SkipEmptyParts))
        block += QStringLiteral("\n  ") + line;
    return block + u'\n';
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
                markdownEscaped(character.scores[size_t(i)]) + QStringLiteral(" | ") +
                markdownEscaped(character.modifiers[size_t(i)]) + QStringLiteral(" |\n");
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
    for (const char* suffix : {"", " adjusted", " modifier"})
        for (const char* ability : abilityNames)
            names.append(QLatin1String(ability) + QLatin1String(suffix));
    names << QStringLiteral("hit die") << QStringLiteral("good saves")
          << QStringLiteral("moderate saves") << QStringLiteral("skill points")
          << QStringLiteral("class skills");
    return names.join(u',') + QStringLiteral("\r\n");
}

QString characterCsvRow(const Character& character)
{
    QStringList fields{csvField(character.race.value_or(QString())),
                       csvField(character.characterClass.value_or(QString()))};
    for (int i = 0; i < 6; ++i)
        fields.append(QString::number(character.baseScores.score(i)));
    for (const QString& score : character.scores)
        fields.append(csvField(score));
    for (const QString& modifier : character.modifiers)
        fields.append(csvField(modifier));
    fields << csvField(character.summary.hitDie) << csvField(character.summary.goodSaves)
           << csvField(character.summary.moderateSaves) << csvField(character.summary.skillPoints)
           << csvField(
                  character.summary.classSkills.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
                      .join(QStringLiteral("; ")));
    return fields.join(u',') + QStringLiteral("\r\n");
}
