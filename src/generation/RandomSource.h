#pragma once

#include <QtGlobal>
#include <array>
#include <cstdint>
#include <optional>

// Uniform values 0 <= x < 1 for the dice and the draws of Generate.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual double next() = 0;
    // Called before every roll of six scores.
    virtual void reseed() = 0;
};

// The entry of a list of `entries` (at least 1) that a uniform value 0 <= x < 1 picks:
// floor(entries * x), each entry an equal share of [0, 1). No value below 1 reaches past the
// last entry (the product rounds below `entries`); a value outside the range is held to the list.
inline qsizetype indexFromValue(double x, qsizetype entries)
{
    const auto index = qsizetype(x * double(entries));
    return index < 0 ? 0 : index < entries ? index : entries - 1;
}

// SplitMix64: a 64-bit counter stepped by the golden ratio and mixed. It spreads one seed over
// the state of the engine below, so that seeds near each other start far apart.
class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next() { return mixed(m_state += 0x9E3779B97F4A7C15u); }
    // The finaliser: a bijection in which every bit of the value moves about half the bits of
    // the result.
    static std::uint64_t mixed(std::uint64_t value)
    {
        value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9u;
        value = (value ^ (value >> 27)) * 0x94D049BB133111EBu;
        return value ^ (value >> 31);
    }

private:
    std::uint64_t m_state;
};

// xoshiro256** (Blackman and Vigna): 256 bits of state, a period of 2^256 - 1, and a seed set in
// four steps of SplitMix64, so that a reseed before every roll costs a few nanoseconds.
class Xoshiro256 {
public:
    explicit Xoshiro256(std::uint64_t value = 0) { seed(value); }
    // Four words of SplitMix64 from the value: four different words, so never the state of all
    // zeros, the one the engine cannot leave.
    void seed(std::uint64_t value)
    {
        SplitMix64 spread(value);
        for (std::uint64_t& word : m_state)
            word = spread.next();
    }
    std::uint64_t next()
    {
        const std::uint64_t result = rotateLeft(m_state[1] * 5, 7) * 9;
        const std::uint64_t shifted = m_state[1] << 17;
        m_state[2] ^= m_state[0];
        m_state[3] ^= m_state[1];
        m_state[1] ^= m_state[2];
        m_state[0] ^= m_state[3];
        m_state[2] ^= shifted;
        m_state[3] = rotateLeft(m_state[3], 45);
        return result;
    }
    // The top 53 bits as a double: every value of the grid of 2^-53 in [0, 1), each equally
    // likely; 1 itself never comes.
    double nextUnit() { return double(next() >> 11) * 0x1.0p-53; }

private:
    static std::uint64_t rotateLeft(std::uint64_t value, int bits)
    {
        return value << bits | value >> (64 - bits);
    }

    std::array<std::uint64_t, 4> m_state{};
};

// The program's generator. Without a seed every reseed mixes a high-resolution clock and a count
// of the reseeds with entropy that the operating system gave at the start, so two rolls in the
// same instant never repeat each other, nor two programs started together. With a fixed seed it
// is seeded once and every draw is reproducible.
class SystemRandom final : public RandomSource {
public:
    explicit SystemRandom(std::optional<std::uint64_t> seed = std::nullopt);
    double next() override { return m_engine.nextUnit(); }
    void reseed() override;

private:
    Xoshiro256 m_engine;
    bool m_fixed;
    std::uint64_t m_entropy = 0;
    std::uint64_t m_reseeds = 0;
};
