#pragma once

#include "generation/AbilityScores.h"
#include "generation/RandomSource.h"

#include <QtGlobal>
#include <array>

// How the scores are rolled: the sum of the three highest of 3, 4 or 5 six-sided dice.
enum class Method { Average, Organic, HighPower };

// One six-sided die from a uniform value 0 <= r < 1: floor(6r) + 1, each face a sixth of [0, 1).
qint16 dieFromValue(double r);

// The dice per score of a method: Average 3, Organic 4, High Power 5.
int diceForMethod(Method method);

// The score roller: six scores by a method, each the sum of its three highest dice.
class ScoreRoller {
public:
    explicit ScoreRoller(RandomSource& random) : m_random(random) {}

    // Re-seeds the generator once, then rolls the scores in score order. With Elite every die
    // is drawn twice and the higher value kept.
    AbilityScores roll(Method method, bool elite);

private:
    // The sum of the three highest dice of the score being rolled; every die taken becomes 0.
    qint16 sumBestThree();

    RandomSource& m_random;
    std::array<qint16, 5> m_dice{};
    int m_diceInUse = 3;
};
