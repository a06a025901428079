#pragma once

#include <array>
#include <cstddef>

// Which UTF-16 units a written form must not pass on as they are: the control characters (C0
// but tab and line feed, DEL, C1), which a terminal acts on, and the bidirectional controls,
// which turn the text after them around so that a name can show reversed. The written forms
// show each as U+FFFD and the JSON escapes each.
//
// The rule is the table `controlRanges` alone; nothing else states it. Derived from it at compile
// time: isControlCharacter, and the ranges that the block-at-a-time paths of PrintableText and
// JsonWriter test units against (plainAscii, otherPlainAscii). A static_assert here proves the
// ranges against the table, and one beside each fast path what that path takes of them.

namespace ControlCharacters {
// A range of units, both ends in it.
struct UnitRange {
    char16_t first;
    char16_t last;

    constexpr bool holds(char16_t unit) const { return char16_t(unit - first) <= last - first; }
};

// The rule: the units that are controls, in order.
inline constexpr UnitRange controlRanges[] = {
    {0x0000, 0x0008}, // C0 before the tab
    {0x000B, 0x001F}, // C0 after the line feed
    {0x007F, 0x009F}, // DEL and C1
    {0x202A, 0x202E}, // embeddings and overrides
    {0x2066, 0x2069}, // isolates
};

constexpr bool inControlRanges(char16_t unit)
{
    for (const UnitRange& range : controlRanges)
        if (range.holds(unit))
            return true;
    return false;
}

// The widest range of units below 0x80 without a control.
constexpr UnitRange widestPlainAscii()
{
    UnitRange widest{1, 0}; // empty
    int start = -1;         // of the range the loop is in, if any
    for (int unit = 0; unit <= 0x80; ++unit) {
        const bool plain = unit < 0x80 && !inControlRanges(char16_t(unit));
        if (plain && start < 0)
            start = unit;
        if (!plain && start >= 0) {
            if (unit - 1 - start > widest.last - widest.first)
                widest = {char16_t(start), char16_t(unit - 1)};
            start = -1;
        }
    }
    return widest;
}

// Printable ASCII (U+0020 to U+007E), the widest range of units below 0x80 without a control:
// the fast paths test a block of units against it at once, and every written form writes each
// unit in it as its one byte.
inline constexpr UnitRange plainAscii = widestPlainAscii();
} // namespace ControlCharacters

// Whether the unit is a control by the table. Printable ASCII, the bulk of any text, is told
// first.
constexpr bool isControlCharacter(char16_t unit)
{
    return !ControlCharacters::plainAscii.holds(unit) && ControlCharacters::inControlRanges(unit);
}

namespace ControlCharacters {
constexpr std::size_t countOtherPlainAscii()
{
    std::size_t count = 0;
    for (char16_t unit = 0; unit < 0x80; ++unit)
        count += !plainAscii.holds(unit) && !isControlCharacter(unit);
    return count;
}

// The units below 0x80 outside plainAscii that are no control either: tab and line feed.
inline constexpr auto otherPlainAscii = [] {
    std::array<char16_t, countOtherPlainAscii()> units{};
    std::size_t at = 0;
    for (char16_t unit = 0; unit < 0x80; ++unit)
        if (!plainAscii.holds(unit) && !isControlCharacter(unit))
            units[at++] = unit;
    return units;
}();

// What the fast paths rely on, checked against the table: a unit below 0x80 is plain when it is
// in plainAscii or one of otherPlainAscii, and a control otherwise.
constexpr bool asciiIsSplitExactly()
{
    for (char16_t unit = 0; unit < 0x80; ++unit) {
        bool other = false;
        for (const char16_t plain : otherPlainAscii)
            other = other || plain == unit;
        if (isControlCharacter(unit) == (plainAscii.holds(unit) || other))
            return false;
    }
    return plainAscii.first <= plainAscii.last;
}
static_assert(asciiIsSplitExactly());
} // namespace ControlCharacters
