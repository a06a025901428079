#pragma once

#include "data/CharacterClass.h"

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

// The bases of the saving throws by grade and level, and the lines of the Saves section that
// give them. A Saves line never fails a load: one that does not fit is skipped, and its reading
// says why, for `kinsmith check`.

// The levels a Saves line gives a base for: 1 to saveLevels.
constexpr int saveLevels = 20;

// The bases of one grade at levels 1 to saveLevels, in level order.
using SaveBases = std::array<qint8, saveLevels>;

// The bases that a system's Saves lines gave, by grade; a grade without a line takes the rule:
// a good save 2 + level / 2, a poor one level / 3 (both rounded down), a moderate one +1 at
// level 1 and no number above it.
struct SaveTable {
    // The line's bases of each grade, indexed by the grade's value; none without a line.
    std::array<std::optional<SaveBases>, 3> lines;

    // The base of a save of `grade` at `level` (1 to saveLevels); none for a moderate save
    // above level 1 without a Moderate line.
    std::optional<int> base(SaveGrade grade, int level) const;
    // Whether a Saves line gave the bases of `grade`.
    bool hasLine(SaveGrade grade) const { return lines[size_t(grade)].has_value(); }
    void setLine(SaveGrade grade, const SaveBases& bases) { lines[size_t(grade)] = bases; }

    // Every member alike, a member added later too.
    bool operator==(const SaveTable& other) const = default;
};

// What one Saves line gives.
struct SavesLine {
    std::optional<SaveGrade> grade; // none when the line is skipped
    SaveBases bases{};
    QString misfit; // why the line does not fit, in the author's words; empty if it fits
};

// "Grade;b1\b2\...\b20": the grade "Good", "Moderate" or "Poor" (exactly so), then twenty whole
// numbers apart by "\", each an optional "+" or "-" and one or two digits, no blanks.
SavesLine readSavesLine(QStringView line);
