#pragma once
// Deterministic randomness: every picture seeds its own generator from its name.
#include <cstdint>
#include <string_view>

namespace caseroll::artgen {

constexpr std::uint64_t fnv1a(std::string_view text) {
    std::uint64_t h = 1469598103934665603ull;
    for (char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
    int pick(int count) { return static_cast<int>(unit() * count) % count; }
    bool chance(double p) { return unit() < p; }
    // An independent stream, so adding draws in one place does not shift another.
    Rng fork(std::string_view salt) { return Rng(next() ^ fnv1a(salt)); }

private:
    std::uint64_t state_;
};

}  // namespace caseroll::artgen
