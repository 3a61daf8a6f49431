#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/net/http.hpp"

namespace caseroll {

// The answer's body as a JSON object, or nothing when the request failed or the body is not one.
inline std::optional<nlohmann::json> jsonObject(const HttpRequest& r) {
    if (!r.ok()) return std::nullopt;
    nlohmann::json j = nlohmann::json::parse(r.body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

// A text field of an answer; empty when it is missing or not text.
inline std::string stringField(const nlohmann::json& j, const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace caseroll
