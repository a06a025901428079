#pragma once

#include <cstdint>
#include <optional>
#include <random>

// Uniform values 0 <= x < 1 for the dice and the draws of Generate.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual double next() = 0;
    // Called before every roll of six scores.
    virtual void reseed() = 0;
};

// The program's generator. Without a seed every reseed mixes a high-resolution clock and a count
// of the reseeds with entropy that the operating system gave at the start, so two rolls in the
// same instant never repeat each other, nor two programs started together. With a fixed seed it
// is seeded once and every draw is reproducible.
class SystemRandom final : public RandomSource {
public:
    explicit SystemRandom(std::optional<std::uint64_t> seed = std::nullopt);
    double next() override;
    void reseed() override;

private:
    std::mt19937_64 m_engine;
    bool m_fixed;
    std::uint64_t m_entropy = 0;
    std::uint64_t m_reseeds = 0;
};
