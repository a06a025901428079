/*
 * Draws the dice of one score into m_dice and sums them before the next score is drawn, as
 * sumBestThree uses the dice up. The method fixes how many slots are filled, at most the five that
 * m_dice has.
 */
#include "generation/ScoreRoller.h"

qint16 dieFromValue(double r)
{
    return qint16(indexFromValue(r, 6) + 1);
}

int diceForMethod(Method method)
{
    // The labels beside the options name the dice: 3d6, 4d6 and 5d6.
    switch (method) {
    case Method::Organic:
        return 4;
    case Method::HighPower:
        return 5;
    case Method::Average:
        break;
    }
    return 3;
}

AbilityScores ScoreRoller::roll(Method method, bool elite)
{
    AbilityScores scores;
    m_random.reseed();
    m_diceInUse = diceForMethod(method);
    for (int i = 0; i < AbilityScores::count; ++i) {
        for (int j = 0; j < m_diceInUse; ++j) {
            m_dice[size_t(j)] = dieFromValue(m_random.next());
            if (elite) {
                const qint16 second = dieFromValue(m_random.next());
                if (second > m_dice[size_t(j)])
                    m_dice[size_t(j)] = second;
            }
        }
        scores.setScore(i, sumBestThree());
    }
    return scores;
}

qint16 ScoreRoller::sumBestThree()
{
    qint16 sum = 0;
    for (int pass = 0; pass < 3; ++pass) {
        qint16 best = 0;
        int slot = -1;
        for (int j = 0; j < m_diceInUse; ++j) {
            // Strictly higher, so of equal dice the first is taken and its slot set to 0, and the
            // other waits for a later pass: 5, 5, 2, 6 gives 6 + 5 + 5 = 16.
            if (m_dice[size_t(j)] > best) {
                best = m_dice[size_t(j)];
                slot = j;
            }
        }
        sum = qint16(sum + best);
        if (slot >= 0)
            m_dice[size_t(slot)] = 0;
    }
    return sum;
}
