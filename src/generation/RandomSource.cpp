#include "generation/RandomSource.h"

#include <chrono>

SystemRandom::SystemRandom(std::optional<std::uint64_t> seed) : fixed(seed.has_value())
{
    if (seed)
        engine.seed(*seed);
    else
        reseed();
}

double SystemRandom::next()
{
    // 53 random bits give every double in [0, 1) on the grid of 2^-53.
    return double(engine() >> 11) * 0x1.0p-53;
}

void SystemRandom::reseed()
{
    if (fixed)
        return;
    std::random_device entropy;
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    std::seed_seq sequence{std::uint32_t(now), std::uint32_t(std::uint64_t(now) >> 32),
                           entropy(),          entropy(),
                           entropy(),          entropy()};
    engine.seed(sequence);
}
