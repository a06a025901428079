#pragma once

#include <QtGlobal>
#include <array>

// The six ability scores in score order: Strength, Dexterity, Constitution, Intelligence,
// Wisdom, Charisma (0 to 5). An index outside 0 to 5 is an error (std::out_of_range).
class AbilityScores {
public:
    static constexpr int count = 6;

    qint16 score(int index) const { return m_scores.at(size_t(index)); }
    void setScore(int index, qint16 value) { m_scores.at(size_t(index)) = value; }

    friend bool operator==(const AbilityScores&, const AbilityScores&) = default;

private:
    std::array<qint16, count> m_scores{};
};

// The modifier of a score: the floor of (score - 10) / 2, so 9 gives -1 and 11 gives +0.
constexpr int abilityModifier(qint16 score)
{
    const int above = score - 10;
    return above >= 0 ? above / 2 : (above - 1) / 2;
}
