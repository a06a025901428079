#include "generation/RandomSource.h"

#include <chrono>
#include <random>

SystemRandom::SystemRandom(std::optional<std::uint64_t> seed)
    : m_engine(seed.value_or(0)), m_fixed(seed.has_value())
{
    if (seed)
        return;
    // Read once: the system's entropy costs far more than a roll, and a batch reseeds for each.
    std::random_device entropy;
    m_entropy = std::uint64_t(entropy()) << 32 | entropy();
    reseed();
}

void SystemRandom::reseed()
{
    if (m_fixed)
        return;
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    using Mix = SplitMix64;
    m_engine.seed(
        Mix::mixed(m_entropy ^ Mix::mixed(std::uint64_t(now) + 0x9E3779B97F4A7C15u * ++m_reseeds)));
}
