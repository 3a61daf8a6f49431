/*
 * Produces random numbers from a seed, or from scripted queues first. A seed fixes the whole
 * sequence, and integers and floats draw from the same state, so the order of calls decides what
 * each gets.
 */
#include "platform/random/random.hpp"

namespace caseroll {

namespace {

std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

std::uint64_t rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

}  // namespace

// splitmix advances seed on each pass, so the four words differ and the state cannot be all zero,
// which next() could never leave.
SeededRandom::SeededRandom(std::uint64_t seed) {
    for (auto& s : s_) s = splitmix(seed);
}

std::uint64_t SeededRandom::next() {
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

int SeededRandom::range(int lo, int hiExclusive) {
    if (hiExclusive <= lo) return lo;
    // Lemire's multiply-shift with rejection: unbiased for every range size.
    const std::uint64_t span =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(hiExclusive) - lo);
    __uint128_t m = static_cast<__uint128_t>(next()) * span;
    std::uint64_t low = static_cast<std::uint64_t>(m);
    if (low < span) {
        // This is 2^64 mod span, the surplus that would favour some results. For span 6 it is 4,
        // so a low half of 0 to 3 is drawn again. It is below span, hence the cheap test first.
        const std::uint64_t threshold = -span % span;
        while (low < threshold) {
            m = static_cast<__uint128_t>(next()) * span;
            low = static_cast<std::uint64_t>(m);
        }
    }
    return static_cast<int>(lo + static_cast<std::int64_t>(m >> 64));
}

float SeededRandom::range(float lo, float hi) {
    // 24 random bits over [0, 1] inclusive, so hi itself can come out.
    const float unit = static_cast<float>(next() >> 40) / static_cast<float>((1u << 24) - 1);
    return lo + (hi - lo) * unit;
}

// Scripted values are returned as they are, without a check against lo and hi, and leave the
// fallback's sequence untouched.
int ScriptedRandom::range(int lo, int hiExclusive) {
    if (!ints_.empty()) {
        const int v = ints_.front();
        ints_.pop_front();
        return v;
    }
    return fallback_.range(lo, hiExclusive);
}

float ScriptedRandom::range(float lo, float hi) {
    if (!floats_.empty()) {
        const float v = floats_.front();
        floats_.pop_front();
        return v;
    }
    return fallback_.range(lo, hi);
}

}  // namespace caseroll
