/*
 * Wraps OpenSSL's hashing, keyed hashing, random bytes and comparison. Raw bytes become text
 * through the one hex routine, so digests, random tokens and HMACs share the same lower-case form.
 */
#include "util/crypto.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <vector>

namespace caseroll::server {

Digest sha256(std::string_view data) {
    Digest out{};
    unsigned int size = 0;
    EVP_Digest(data.data(), data.size(), out.data(), &size, EVP_sha256(), nullptr);
    return out;
}

std::string toHex(const std::uint8_t* data, std::size_t size) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        // High nibble first, two characters per byte: 0x3f gives "3f".
        text.push_back(digits[data[i] >> 4]);
        text.push_back(digits[data[i] & 0xf]);
    }
    return text;
}

std::string sha256Hex(std::string_view data) {
    const Digest d = sha256(data);
    return toHex(d.data(), d.size());
}

Result<std::string> randomHex(std::size_t bytes) {
    std::vector<std::uint8_t> buf(bytes);
    // RAND_bytes returns 1 only on success; anything else becomes an Error, so a partly filled
    // buffer is not returned as random text.
    if (RAND_bytes(buf.data(), static_cast<int>(buf.size())) != 1)
        return Error{"the random generator failed"};
    return toHex(buf.data(), buf.size());
}

std::string hmacSha256Hex(std::string_view key, std::string_view data) {
    std::uint8_t out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &size);
    // HMAC sets size to the 32 bytes it wrote, so the larger buffer's tail stays out of the text.
    return toHex(out, size);
}

bool constantTimeEqual(std::string_view a, std::string_view b) {
    // CRYPTO_memcmp takes one length for both buffers, so unequal sizes must be answered before
    // it.
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace caseroll::server
