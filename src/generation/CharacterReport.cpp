#include "CharacterReport.h"

#include "JsonWriter.h"

#include <QStringList>

namespace {
const char* const scoreNames[] = {"Str", "Dex", "Con", "Int", "Wis", "Cha"};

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
