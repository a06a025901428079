#pragma once

#include "generation/RandomSource.h"

#include <QList>

// Gives the values it was fed, in order, and counts the draws and the reseeds.
class FeedRandom final : public RandomSource {
public:
    explicit FeedRandom(QList<double> values = {}) : values(std::move(values)) {}
    double next() override
    {
        const double value = draws < values.size() ? values[draws] : 0.0;
        ++draws;
        return value;
    }
    void reseed() override { ++reseeds; }

    // The value that makes a die show face (1 to 6).
    static double face(int value) { return (value - 1 + 0.25) / 100000.0; }

    QList<double> values;
    qsizetype draws = 0;
    int reseeds = 0;
};
