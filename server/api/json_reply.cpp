/*
 * Shapes the JSON answers, with jsonError going through jsonReply so both share one encoding, and
 * turns a session token into an account or a ready refusal.
 */
#include "api/json_reply.hpp"

#include "api/auth.hpp"

namespace caseroll::server {

ApiReply jsonReply(int status, const nlohmann::json& value, std::string account) {
    ApiReply r;
    r.status = status;
    r.contentType = "application/json";
    // Texts from outside may hold invalid UTF-8; they are answered replaced, never thrown on.
    r.body = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    r.account = std::move(account);
    return r;
}

ApiReply jsonError(int status, std::string message, std::string account) {
    return jsonReply(status, nlohmann::json{{"error", std::move(message)}}, std::move(account));
}

std::variant<ApiReply, std::string> signedIn(const ApiContext& ctx, const ApiRequest& req) {
    auto account = authenticate(ctx, req.authorization);
    // The outer result tells whether the lookup worked, the inner one whether it found an account,
    // so the outer must be tested first.
    if (!account) return storageFailure(ctx.log, "session lookup", account.error());
    if (!account.value()) return unauthorized();
    return std::move(*account.value());
}

}  // namespace caseroll::server
