#pragma once

#include "generation/RandomSource.h"

#include <QString>
#include <array>

// One six-sided die from a uniform value 0 <= r < 1.
qint16 dieFromValue(double r);

// The dice per score of a method: Average (0) 3, Organic (1) 4, High Power (2) 5.
int diceForMethod(qint16 method);

// The score roller: six scores by a method, each the sum of its three highest dice, written as
// an 18-character score text such as "14/09/12/16/11/08/".
class ScoreRoller {
public:
    explicit ScoreRoller(RandomSource& random) : random(random) {}

    // Re-seeds the generator once, then rolls. Elite 1 draws two dice per slot and keeps the
    // higher; any other value rolls one.
    QString generateScores(qint16 method, qint16 elite);
    // The scores of the last roll, in score order.
    const std::array<qint16, 6>& scoreList() const { return scores; }

private:
    // The sum of the three highest dice of the score being rolled; every die taken becomes 0.
    qint16 sumBestThree();

    RandomSource& random;
    std::array<qint16, 5> dice{};
    std::array<qint16, 6> scores{};
    int diceInUse = 3;
};
