#include "generation/ScoreRoller.h"

#include <cmath>

qint16 dieFromValue(double r)
{
    const float x = float(r * 100000.0);
    const auto n = std::int32_t(std::nearbyint(x)); // the default rounding: nearest, ties to even
    return qint16(n % 6 + 1);
}

int diceForMethod(qint16 method)
{
    // The labels beside the options name the dice: 3d6, 4d6 and 5d6.
    switch (method) {
    case 1:
        return 4;
    case 2:
        return 5;
    default:
        return 3;
    }
}

QString ScoreRoller::generateScores(qint16 method, qint16 elite)
{
    scores.fill(0);
    random.reseed();
    diceInUse = diceForMethod(method);
    QString result;
    result.reserve(18);
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < diceInUse; ++j) {
            dice[j] = dieFromValue(random.next());
            if (elite == 1) {
                const qint16 second = dieFromValue(random.next());
                if (second > dice[j])
                    dice[j] = second;
            }
        }
        scores[i] = sumBestThree();
        if (scores[i] < 10)
            result += u'0';
        result += QString::number(scores[i]) + u'/';
    }
    return result;
}

qint16 ScoreRoller::sumBestThree()
{
    qint16 sum = 0;
    for (int pass = 0; pass < 3; ++pass) {
        qint16 best = 0;
        int slot = -1;
        for (int j = 0; j < diceInUse; ++j) {
            if (dice[j] > best) {
                best = dice[j];
                slot = j;
            }
        }
        sum = qint16(sum + best);
        if (slot >= 0)
            dice[slot] = 0;
    }
    return sum;
}
