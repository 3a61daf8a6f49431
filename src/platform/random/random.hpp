#pragma once

#include <cstdint>
#include <deque>

namespace caseroll {

class Random {
public:
    virtual ~Random() = default;
    // Uniform integer in [lo, hiExclusive); returns lo when the range is empty.
    virtual int range(int lo, int hiExclusive) = 0;
    // Uniform float in [lo, hi].
    virtual float range(float lo, float hi) = 0;
};

// xoshiro256** seeded through splitmix64: fast, small state, good statistical quality.
class SeededRandom final : public Random {
public:
    explicit SeededRandom(std::uint64_t seed);
    int range(int lo, int hiExclusive) override;
    float range(float lo, float hi) override;
    std::uint64_t next();

private:
    std::uint64_t s_[4];
};

// Hands out scripted values first (for tests), then falls back to a seeded generator.
class ScriptedRandom final : public Random {
public:
    explicit ScriptedRandom(std::uint64_t seed = 1) : fallback_(seed) {}
    void pushInt(int v) { ints_.push_back(v); }
    void pushFloat(float v) { floats_.push_back(v); }
    int range(int lo, int hiExclusive) override;
    float range(float lo, float hi) override;

private:
    std::deque<int> ints_;
    std::deque<float> floats_;
    SeededRandom fallback_;
};

}  // namespace caseroll
