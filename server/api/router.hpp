#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "api/context.hpp"
#include "api/exchange.hpp"

namespace caseroll::server {

// What the transport needs to know of a request from its first line, before any of its body
// is read.
struct RequestPlan {
    std::optional<ApiReply> refusal;  // 404 or 405: answer this and read nothing more
    std::uint64_t bodyLimit = 0;
    bool needsToken = false;  // the Authorization header is checked before the body is read
    bool onStorage = false;   // the handler blocks on storage: run it on the storage executor
};

// Picks the endpoint by path and method: unknown paths get 404, a known path with another
// method gets 405 with the Allow header. HEAD is answered wherever GET is.
class Router {
public:
    explicit Router(ApiContext ctx) : ctx_(std::move(ctx)) {}

    RequestPlan plan(std::string_view method, std::string_view target) const;
    // The account of the request's token, as the endpoints will see it; blocks on storage.
    Result<std::optional<std::string>> account(std::string_view authorization) const;
    // The whole request, answered synchronously: every check an endpoint makes, then its work.
    // Blocks on storage for the endpoints that use it.
    ApiReply handle(const ApiRequest& req) const;

    const ApiContext& context() const { return ctx_; }

private:
    ApiContext ctx_;
};

}  // namespace caseroll::server
