#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace caseroll::server {

// "a=1&b=x%20y": the fields as the game posts them (application/x-www-form-urlencoded).
std::string encodeForm(const std::vector<std::pair<std::string, std::string>>& fields);

std::string percentEncode(std::string_view text);

}  // namespace caseroll::server
