#pragma once

#include "RandomSource.h"

#include <QString>
#include <array>

// One six-sided die from a uniform value 0 <= r < 1.
qint16 dieFromValue(double r);

// The dice per score of a method: Average 3, Organic 4, High Power 5.
int diceForMethod(qint16 Method);

// The score roller: six scores by a method, each the sum of its three highest dice, written as
// an 18-character text such as "14/09/12/16/11/08/".
class basScores {
public:
    explicit basScores(RandomSource& random) : random(random) {}

    // Elite 1 draws two dice per slot and keeps the higher.
    QString GenerateScores(qint16 Method, qint16 Elite);
    qint16 SumBestThree();

    std::array<qint16, 5> Dice{};
    std::array<qint16, 6> ScoreList{};

private:
    RandomSource& random;
    int diceInUse = 3;
};
