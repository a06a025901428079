#include "generation/RandomSource.h"

#include <chrono>

SystemRandom::SystemRandom(std::optional<std::uint64_t> seed) : m_fixed(seed.has_value())
{
    if (seed)
        m_engine.seed(*seed);
    else
        reseed();
}

double SystemRandom::next()
{
    // 53 random bits give every double in [0, 1) on the grid of 2^-53.
    return double(m_engine() >> 11) * 0x1.0p-53;
}

void SystemRandom::reseed()
{
    if (m_fixed)
        return;
    std::random_device entropy;
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    std::seed_seq sequence{std::uint32_t(now), std::uint32_t(std::uint64_t(now) >> 32),
                           entropy(),          entropy(),
                           entropy(),          entropy()};
    m_engine.seed(sequence);
}
