#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace caseroll::server {

using Digest = std::array<std::uint8_t, 32>;

Digest sha256(std::string_view data);

// Lower-case hex of SHA-256: how credentials and session tokens are kept in storage.
std::string sha256Hex(std::string_view data);

// Hex text of `bytes` bytes from the system's cryptographic generator.
Result<std::string> randomHex(std::size_t bytes);

std::string toHex(const std::uint8_t* data, std::size_t size);

// Lower-case hex of HMAC-SHA-256 of `data` under `key`.
std::string hmacSha256Hex(std::string_view key, std::string_view data);

// Compares without an early exit, so the time taken tells nothing about where they differ.
bool constantTimeEqual(std::string_view a, std::string_view b);

}  // namespace caseroll::server
