#pragma once

#include "generation/RandomSource.h"

#include <QByteArray>
#include <QList>

// The one fake random source of the tests: gives the values it was fed, in order, then
// `afterwards` at every draw (with nothing fed, the same value every time: every die shows the
// same face, so all six scores are equal), and counts the draws and the reseeds and records
// them in the order they came ('d' a draw, 's' a reseed).
class FeedRandom final : public RandomSource {
public:
    explicit FeedRandom(QList<double> values = {}) : values(std::move(values)) {}
    double next() override
    {
        const double value = draws < values.size() ? values[draws] : afterwards;
        ++draws;
        calls += 'd';
        return value;
    }
    void reseed() override
    {
        ++reseeds;
        calls += 's';
    }

    // The value that makes a die show face (1 to 6): the middle of the face's sixth of [0, 1).
    static double face(int value) { return (value - 0.5) / 6.0; }
    // The value of a draw that picks entry `index` of a list of `entries`: the middle of the
    // entry's share of [0, 1).
    static double draw(qsizetype index, qsizetype entries)
    {
        return (double(index) + 0.5) / double(entries);
    }
    // The values of three dice of one face per score: the scores 3 * face, in score order.
    static QList<double> roll(const QList<int>& faces)
    {
        QList<double> values;
        for (int each : faces)
            for (int die = 0; die < 3; ++die)
                values.append(face(each));
        return values;
    }
    // The values of the hit-point rolls that Generate draws after the traits (levels 2 to 20),
    // each `value`.
    static QList<double> hitPointRolls(double value = 0.0) { return QList<double>(19, value); }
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
    QByteArray calls;
};
