/*
 * Decides which rows a band of name, traits and level figures needs, builds its captions and
 * breaks them into lines that fit a pixel width. The row choice depends on the game system alone,
 * while the captions depend on the character and, for the figures, on the level. Captions join
 * their parts with newlines, and bandLines wraps each part on its own, shortening one that runs
 * too long. Nothing is kept between calls.
 */
#include "window/PersonBand.h"

#include "generation/LevelFigures.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <algorithm>

PersonBandRows personBandRows(const GameSystem& system)
{
    PersonBandRows rows;
    rows.name = std::any_of(system.names.begin(), system.names.end(),
                            [](const NameList& list) { return !list.given.isEmpty(); });
    const auto drawn =
        std::count_if(system.traits.begin(), system.traits.end(),
                      [](const TraitTable& table) { return !table.options.isEmpty(); });
    // Tables without options are not counted, and the rest are capped: one more than
    // mostTraitLines still gives mostTraitLines.
    rows.traitLines = int(std::min<qsizetype>(drawn, PersonBandRows::mostTraitLines));
    return rows;
}

QString personNameCaption(const Character& character)
{
    return character.name;
}

QString personTraitsCaption(const Character& character)
{
    QStringList lines;
    lines.reserve(character.traits.size());
    for (const PickedTrait& trait : character.traits)
        lines.append(trait.label + QStringLiteral(": ") + trait.option);
    return lines.join(u'\n');
}

QString levelFiguresCaption(const Character& character, int level)
{
    // A negative index means no class, so there are no figures to work out; bandLines turns the
    // empty caption into no lines at all.
    if (character.characterClass.index < 0)
        return QString();
    const LevelFigures figures = levelFigures(character, level);
    const QString dot = QStringLiteral(" \u00B7 ");
    const QString hitDice = figures.hitPoints ? QStringLiteral("HD ") + figures.hitDiceText
                                              : QStringLiteral("HD: ") + figures.hitDieProblem;
    const QString defence = hitDice + dot + QStringLiteral("Init ") +
                            signedNumber(figures.initiative) + dot + savesText(figures);
    // The bracket shows the skill points per level times level + 3, so at level 1 it reads × 4 and
    // at level 5 × 8.
    const QString bases = QStringLiteral("Base Atk ") + figures.baseAttackText + dot +
                          QStringLiteral("Skill points ") + QString::number(figures.skillPoints) +
                          QStringLiteral(" (") + QString::number(figures.skillPointsPerLevel) +
                          QStringLiteral(" \u00D7 ") + QString::number(figures.level + 3) + u')';
    const QString attacks = QStringLiteral("Melee ") + figures.meleeText + dot +
                            QStringLiteral("Ranged ") + figures.rangedText;
    return defence + u'\n' + bases + u'\n' + attacks;
}

namespace {
// The line's head that three lines of width pixels can hold: no character is narrower than a
// pixel but the invisible ones, and a text cut here is shown as cut.
QStringView layoutHead(QStringView line, int width, bool* cut)
{
    // For three lines of 400 pixels this is 3 × 400 + 64 = 1264 characters. A width of zero or
    // less counts as 1, which keeps the limit positive.
    qsizetype most = qsizetype(mostBandLines) * std::max(1, width) + 64;
    *cut = line.size() > most;
    if (!*cut)
        return line;
    // Cutting after a high surrogate would split a pair and leave half a character, so the cut
    // moves one unit back.
    if (line.at(most - 1).isHighSurrogate())
        --most;
    return line.left(most);
}

void appendWrapped(QStringList& lines, QStringView line, const QFont& font, int width)
{
    bool cut = false;
    const QString head = layoutHead(line, width, &cut).toString();
    QTextLayout layout(head, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    std::vector<std::pair<int, int>> wrapped; // each line's start and length
    layout.beginLayout();
    for (;;) {
        QTextLine textLine = layout.createLine();
        if (!textLine.isValid())
            break;
        // The width must be set before the length is read, since it decides how much text the line
        // takes.
        textLine.setLineWidth(width);
        wrapped.emplace_back(textLine.textStart(), textLine.textLength());
        // One line beyond the limit proves that the text overflows; laying out more would be
        // wasted work.
        if (int(wrapped.size()) > mostBandLines)
            break;
    }
    layout.endLayout();
    if (wrapped.empty()) {
        lines.append(QString());
        return;
    }
    const bool elided = cut || int(wrapped.size()) > mostBandLines;
    // With a limit of 3 and a fourth line found, two lines stay whole and the third is built from
    // all the remaining text.
    const int whole = elided ? mostBandLines - 1 : int(wrapped.size());
    for (int i = 0; i < whole; ++i)
        lines.append(head.mid(wrapped[size_t(i)].first, wrapped[size_t(i)].second).trimmed());
    if (!elided)
        return;
    // The last line holds what it can of the rest, and the ellipsis. The rest is given a
    // character more than fits so that it is always shortened.
    const QString rest = head.mid(wrapped[size_t(whole)].first).trimmed() +
                         (cut ? QStringLiteral("\u2026") : QString());
    QString last = QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
    // elidedText returns a text that fits unchanged, as trimming can make it, and then nothing
    // would show that text is missing.
    if (!last.endsWith(u'\u2026'))
        last = QFontMetrics(font).elidedText(last + QStringLiteral("\u2026\u2026"), Qt::ElideRight,
                                             width);
    lines.append(last);
}
} // namespace

// The limit of mostBandLines holds for each newline-separated part, not for the whole text, so two
// long traits can take twice that many lines.
QStringList bandLines(const QString& text, const QFont& font, int width)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    for (const QStringView line : QStringView(text).split(u'\n'))
        appendWrapped(lines, line, font, width);
    return lines;
}
