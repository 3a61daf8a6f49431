#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/result.hpp"

namespace caseroll::server {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// "%41" -> "A" and, in forms, "+" -> " "; nothing on a broken escape.
std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace);

// An application/x-www-form-urlencoded body or query string. A name given twice is refused, so
// no endpoint has to guess which "Id" was meant.
Result<FormFields> parseForm(std::string_view text);
// The query string of a request target ("/path?a=1"), parsed as a form; no fields without one.
Result<FormFields> parseQuery(std::string_view target);

const std::string* findField(const FormFields& fields, std::string_view name);

}  // namespace caseroll::server
