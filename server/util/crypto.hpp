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

}  // namespace caseroll::server
