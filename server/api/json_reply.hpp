#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <variant>

#include "api/context.hpp"
#include "api/exchange.hpp"

namespace caseroll::server {

// A JSON answer of the services endpoints; `account` names the caller in the request log.
ApiReply jsonReply(int status, const nlohmann::json& value, std::string account = {});
// {"error": message} with that status.
ApiReply jsonError(int status, std::string message, std::string account = {});

// The account of the request's session token, or the answer to give instead (401 for no or a
// wrong token, 503 when the lookup failed).
std::variant<ApiReply, std::string> signedIn(const ApiContext& ctx, const ApiRequest& req);

}  // namespace caseroll::server
