#pragma once

#include "data/GameSystem.h"
#include "generation/Character.h"

#include <QFont>
#include <QString>

// What the band below the design's controls shows: the character as a person, a name and
// traits drawn from the system's own lists. A system without either shows no band, and its
// window is the design's.

// The rows a system's band needs: the name row when some race has given names to draw, and a
// line of the traits row for each trait line with options, at most mostTraitLines (the rest
// are cut off, as a label's text is).
struct PersonBandRows {
    static constexpr int mostTraitLines = 8;
    bool name = false;
    int traitLines = 0;

    bool isEmpty() const { return !name && traitLines == 0; }
};
PersonBandRows personBandRows(const GameSystem& system);

// The texts of the band's rows, whole, which the window shows literally (a "&" is no access key
// there), each line to at most three lines of the window's width. The traits are "Label: option",
// one a line, in the order of their lines.
QString personNameCaption(const Character& character);
QString personTraitsCaption(const Character& character);

// The text of the band's figures at `level` (1 to 20), shown as it is, on three lines (the
// widest, at level 20, would not stand whole in the window's width on two): the hit dice and
// hit points (or why there are none), the initiative and the saves, "HD 3d8+3 (17 hp) · Init +0
// · Fort +4, Ref +3, Will +6"; the base attack bonus and the skill points with their sum a
// level, "Base Atk +2 · Skill points 18 (3 × 6)"; the attacks, "Melee +1 · Ranged +2". None for
// a character without a class.
QString levelFiguresCaption(const Character& character, int level);

// A text of the band as it stands in `width` pixels of `font`: each of its lines wrapped at
// blanks (a word longer than the width broken), to at most mostBandLines lines, the last of a
// longer one ending in "…". The lines it takes, in order; none for an empty text.
constexpr int mostBandLines = 3;
QStringList bandLines(const QString& text, const QFont& font, int width);
