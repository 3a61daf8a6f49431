#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "api/context.hpp"
#include "api/exchange.hpp"

namespace caseroll::server {

// The token of an "Authorization: Bearer <token>" header.
std::optional<std::string_view> bearerToken(std::string_view header);

// The account whose live session token the header carries: a value when it is known, nothing
// when the token is missing, unknown or expired, an Error when storage failed.
Result<std::optional<std::string>> authenticate(const ApiContext& ctx, std::string_view header);

ApiReply unauthorized();

}  // namespace caseroll::server
