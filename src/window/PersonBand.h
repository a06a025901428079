#pragma once

#include "data/GameSystem.h"
#include "generation/Character.h"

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

// The captions of the band's labels, which show them exactly as they are: a "&" is no access
// key there. The traits are "Label: option", one a line, in the order of their lines.
QString personNameCaption(const Character& character);
QString personTraitsCaption(const Character& character);

// The caption of the band's figures at `level` (1 to 20), on two lines: none for a character
// without a class.
QString levelFiguresCaption(const Character& character, int level);
