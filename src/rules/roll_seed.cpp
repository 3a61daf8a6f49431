/*
 * Derives a roll's randomness from its seeds with OpenSSL's SHA-256 and HMAC. Hex seeds become
 * bytes, rollSeed mixes them with the nonce, and a Stream built on the result hands out words that
 * below and rate turn into draws. Each draw uses up words, so the same draws must be made in the
 * same order to repeat a roll.
 */
#include "rules/roll_seed.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

namespace caseroll::fair {
namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Bytes32> fromHex(std::string_view hex) {
    // Checking the length first keeps both indexes below inside the text.
    if (hex.size() != 64) return std::nullopt;
    Bytes32 out{};
    for (std::size_t i = 0; i < 32; ++i) {
        const int hi = hexDigit(hex[2 * i]), lo = hexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return out;
}

std::string toHex(const Bytes32& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(64);
    for (std::uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

Bytes32 commitment(const Bytes32& serverSeed) {
    Bytes32 out{};
    SHA256(serverSeed.data(), serverSeed.size(), out.data());
    return out;
}

Bytes32 rollSeed(const Bytes32& serverSeed, std::string_view clientSeed, std::uint64_t nonce) {
    // The client seed may itself contain a colon; the nonce is digits only, so the last colon
    // still separates them.
    const std::string message = std::string(clientSeed) + ":" + std::to_string(nonce);
    Bytes32 out{};
    unsigned int size = 0;
    HMAC(EVP_sha256(), serverSeed.data(), static_cast<int>(serverSeed.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), out.data(), &size);
    return out;
}

bool validClientSeed(std::string_view seed) {
    if (seed.empty() || seed.size() > 64) return false;
    for (char c : seed)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

void Stream::refill() {
    std::array<std::uint8_t, 40> input{};
    std::copy(seed_.begin(), seed_.end(), input.begin());
    for (int i = 0; i < 8; ++i)
        input[32 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(next_ >> (56 - 8 * i));
    SHA256(input.data(), input.size(), block_.data());
    ++next_;
    used_ = 0;
}

std::uint32_t Stream::word() {
    // used_ starts at 8, so the first call builds block 0.
    if (used_ == 8) refill();
    const std::size_t at = static_cast<std::size_t>(used_++) * 4;
    return (std::uint32_t{block_[at]} << 24) | (std::uint32_t{block_[at + 1]} << 16) |
           (std::uint32_t{block_[at + 2]} << 8) | std::uint32_t{block_[at + 3]};
}

int Stream::below(int n) {
    const std::uint64_t range = std::uint64_t{1} << 32;
    // For n = 10 the limit is 4294967290, so the top six words are drawn again. It needs 64 bits
    // because a power of two gives 2^32 itself.
    const std::uint64_t limit = range - range % static_cast<std::uint64_t>(n);
    for (;;) {
        const std::uint32_t w = word();
        if (w < limit) return static_cast<int>(w % static_cast<std::uint32_t>(n));
    }
}

float Stream::rate() {
    // The top 24 bits fit a float exactly, so unit stays below 1; a word of 0x80000000 gives 0.5
    // and a rate of 3.25.
    const float unit = static_cast<float>(word() >> 8) / 16777216.0f;
    return 3.0f + 0.5f * unit;
}

}  // namespace caseroll::fair
