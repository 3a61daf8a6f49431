/*
 * Guards the JSON parser with a cheap scan: parseJsonObject runs nestsTooDeep over the raw text
 * first and parses only what passes, giving nothing for any refusal.
 */
#include "api/json_body.hpp"

namespace caseroll::server {
namespace {

bool nestsTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        // Brackets inside a string are text and must not count, and an escaped quote does not end
        // the string.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace

std::optional<nlohmann::json> parseJsonObject(std::string_view body) {
    if (nestsTooDeep(body)) return std::nullopt;
    auto j = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

}  // namespace caseroll::server
