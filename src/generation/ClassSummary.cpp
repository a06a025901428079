/*
 * Turns a class record into the six texts shown for it and remembers them by slot, so that showing
 * a class again costs only a lookup. summarizeClass builds the texts from the record and the
 * system's skill table; summaryOf calls it when neither its table nor its last entry answers for
 * the slot. A slot found there is answered without looking at the record, so clear() must run
 * before the slots stand for other classes.
 */
#include "generation/ClassSummary.h"

#include <QStringList>
#include <array>
#include <cmath>

namespace {
QString buildAttackTable(int numerator, int denominator)
{
    QString table;
    for (int level = 1; level <= 20; ++level) {
        // Integer division rounds down: 3/4 at level 5 gives 15 / 4 = 3, and 1/2 at level 1 gives
        // 0, shown as "+0".
        const int base = level * numerator / denominator;
        if (level > 1)
            table += QStringLiteral("\r\n");
        table += QString::number(level) + u'\t' + u'+' + QString::number(base);
        // Further attacks step down by 5 while they stay at +1 or more, three at most: base 5
        // gives "+5", base 6 "+6/+1", base 20 "+20/+15/+10/+5".
        for (int extra = base - 5; extra >= 1 && extra >= base - 15; extra -= 5)
            table += QStringLiteral("/+") + QString::number(extra);
    }
    return table;
}

// The saves of one grade, in the order Fortitude, Reflex, Will.
QString saveList(const CharacterClass& record, SaveGrade grade)
{
    QStringList names;
    if (record.fortitude() == grade)
        names.append(QStringLiteral("Fortitude"));
    if (record.reflex() == grade)
        names.append(QStringLiteral("Reflex"));
    if (record.will() == grade)
        names.append(QStringLiteral("Will"));
    return names.join(QStringLiteral(", "));
}
} // namespace

const QString& attackTable(const QString& progression)
{
    static const QString full = buildAttackTable(1, 1);
    static const QString threeQuarter = buildAttackTable(3, 4);
    static const QString half = buildAttackTable(1, 2);
    if (progression == u"1:1")
        return full;
    if (progression == u"3:4")
        return threeQuarter;
    return half;
}

ClassSummary summarizeClass(const CharacterClass& record, const GameSystem& system)
{
    ClassSummary summary;
    summary.hitDie = record.hitDie();
    summary.attackTable = attackTable(record.attackProgression());
    summary.goodSaves = saveList(record, SaveGrade::Good);
    summary.moderateSaves = saveList(record, SaveGrade::Moderate);
    summary.skillPoints = QString::number(record.skillPoints()) + QStringLiteral(" + Int modifier");
    // "Name (Key)" per class skill, joined by CR LF, written into room made once: a hostile
    // file's skill of many megabytes is then copied once, not twice.
    const qint16 skillCount = system.skillCount;
    const Skill unfilled; // a row the loader never filled: two empty texts
    // skillCount may exceed the rows in the table, so the index is checked here. The explicit
    // return type keeps the lambda from copying a Skill per call.
    const auto rowOf = [&](qint16 i) -> const Skill& {
        return size_t(i) < system.skills.size() ? system.skills[size_t(i)] : unfilled;
    };
    // The 5 covers " (", ")" and CR LF. This loop must pick the same skills as the one below, or
    // the reserved room does not fit.
    qsizetype length = 0;
    for (qint16 i = 0; i < skillCount; ++i)
        if (record.isClassSkill(i))
            length += rowOf(i).name.size() + rowOf(i).keyAbility.size() + 5;
    summary.classSkills.reserve(length);
    for (qint16 i = 0; i < skillCount; ++i) {
        if (!record.isClassSkill(i))
            continue;
        if (!summary.classSkills.isEmpty())
            summary.classSkills += QStringLiteral("\r\n");
        summary.classSkills += rowOf(i).name;
        summary.classSkills += QStringLiteral(" (");
        summary.classSkills += rowOf(i).keyAbility;
        summary.classSkills += u')';
    }
    return summary;
}

namespace {
QString computedModifierText(qint16 score)
{
    // The floor of (s - 10) / 2 for every score, odd scores of 11 and more included.
    const int value = int(std::floor((score - 10) / 2.0));
    return score >= 10 ? u'+' + QString::number(value) : QString::number(value);
}
} // namespace

QString modifierText(qint16 score)
{
    // The scores that rolls and races give are made once.
    constexpr int lowest = -128, count = 256;
    static const std::array<QString, count> texts = [] {
        std::array<QString, count> made;
        for (int i = 0; i < count; ++i)
            made[size_t(i)] = computedModifierText(qint16(lowest + i));
        return made;
    }();
    const int at = score - lowest;
    return at >= 0 && at < count ? texts[size_t(at)] : computedModifierText(score);
}

// Use the returned reference only until the next call or clear(): a resize can move the kept
// summaries, and last is overwritten.
const ClassSummary& ClassSummaryCache::summaryOf(qsizetype slot, const CharacterClass& record,
                                                 const GameSystem& system)
{
    if (slot >= 0 && size_t(slot) < kept.size() && kept[size_t(slot)])
        return *kept[size_t(slot)];
    // The test for slot >= 0 is needed because lastSlot is -1 while last is empty or belongs to no
    // slot.
    if (slot >= 0 && slot == lastSlot)
        return last;
    ClassSummary summary = summarizeClass(record, system);
    constexpr qsizetype longestKept = 64 * 1024;
    const qsizetype length = summary.hitDie.size() + summary.attackTable.size() +
                             summary.goodSaves.size() + summary.moderateSaves.size() +
                             summary.skillPoints.size() + summary.classSkills.size();
    if (slot >= 0 && length <= longestKept) {
        if (size_t(slot) >= kept.size())
            kept.resize(size_t(slot) + 1);
        return kept[size_t(slot)].emplace(std::move(summary));
    }
    last = std::move(summary);
    lastSlot = slot;
    return last;
}

void ClassSummaryCache::clear()
{
    kept.clear();
    last = ClassSummary();
    lastSlot = -1;
}
