#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace caseroll::server {

// Deeper than any body the JSON endpoints take.
constexpr int kMaxJsonDepth = 8;

// A JSON object from outside, or nothing. Nesting deeper than kMaxJsonDepth is refused before
// parsing: a parsed "[[[[..." costs dozens of bytes of memory for each byte sent.
std::optional<nlohmann::json> parseJsonObject(std::string_view body);

}  // namespace caseroll::server
