#include "generation/RandomSource.h"

#include <chrono>

namespace {
// SplitMix64's finaliser: every bit of the value moves about half the bits of the result.
std::uint64_t mixed(std::uint64_t value)
{
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9u;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBu;
    return value ^ (value >> 31);
}
} // namespace

SystemRandom::SystemRandom(std::optional<std::uint64_t> seed) : m_fixed(seed.has_value())
{
    if (seed) {
        m_engine.seed(*seed);
        return;
    }
    // Read once: the system's entropy costs far more than a roll, and a batch reseeds for each.
    std::random_device entropy;
    m_entropy = std::uint64_t(entropy()) << 32 | entropy();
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
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    m_engine.seed(mixed(m_entropy ^ mixed(std::uint64_t(now) + 0x9E3779B97F4A7C15u * ++m_reseeds)));
}
