#pragma once

#include "generation/RandomSource.h"

#include <QList>

// The one fake random source of the tests: gives the values it was fed, in order, then
// `afterwards` at every draw (with nothing fed, the same value every time: every die shows the
// same face, so all six scores are equal), and counts the draws and the reseeds.
class FeedRandom final : public RandomSource {
public:
    explicit FeedRandom(QList<double> values = {}) : values(std::move(values)) {}
    double next() override
    {
        const double value = draws < values.size() ? values[draws] : afterwards;
        ++draws;
        return value;
    }
    void reseed() override { ++reseeds; }

    // The value that makes a die show face (1 to 6).
    static double face(int value) { return (value - 1 + 0.25) / 100000.0; }
    // The value of a draw of n, which picks entry n % divisor of a list.
    static double draw(int n) { return (n + 0.25) / 100000.0; }
    // The values of three dice of one face per score: the scores 3 * face, in score order.
    static QList<double> roll(const QList<int>& faces)
    {
        QList<double> values;
        for (int each : faces)
            for (int die = 0; die < 3; ++die)
                values.append(face(each));
        return values;
    }
    // A source that gives value at every draw.
    static FeedRandom always(double value)
    {
        FeedRandom random;
        random.afterwards = value;
        return random;
    }

    QList<double> values;
    double afterwards = 0.0;
    qsizetype draws = 0;
    int reseeds = 0;
};
