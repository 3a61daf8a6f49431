#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The derivation that lets anyone recompute a roll: the server's secret seed and the
// player's own seed give each opening its roll seed, and the roll seed gives every draw of
// that opening through a stream of SHA-256 blocks. The README spells out each step.
namespace caseroll::fair {

using Bytes32 = std::array<std::uint8_t, 32>;

// 64 hex digits (either case) as 32 bytes; nothing for anything else.
std::optional<Bytes32> fromHex(std::string_view hex);
std::string toHex(const Bytes32& bytes);

// What the server shows before the roll: SHA-256 of the seed's 32 raw bytes.
Bytes32 commitment(const Bytes32& serverSeed);

// HMAC-SHA256 keyed by the server seed's raw bytes over client seed + ":" + nonce in decimal.
Bytes32 rollSeed(const Bytes32& serverSeed, std::string_view clientSeed, std::uint64_t nonce);

// A client seed the player may choose: 1 to 64 printable ASCII characters.
bool validClientSeed(std::string_view seed);

// Block j is SHA-256(roll seed || j as 8 bytes big-endian); each block gives eight 32-bit
// big-endian words, used in order.
class Stream {
public:
    explicit Stream(const Bytes32& seed) : seed_(seed) {}

    std::uint32_t word();
    // A whole number in [0, n), n > 0: words at or above the largest multiple of n are
    // skipped, so every value is equally likely.
    int below(int n);
    // The strip's slowdown rate, in [3.0, 3.5).
    float rate();

private:
    void refill();

    Bytes32 seed_;
    Bytes32 block_{};
    std::uint64_t next_ = 0;  // the index of the next block
    int used_ = 8;            // words of block_ already taken
};

}  // namespace caseroll::fair
