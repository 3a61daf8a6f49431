#pragma once

#include "api/context.hpp"
#include "api/exchange.hpp"

namespace caseroll::server {

// Picks the endpoint by path and method: unknown paths get 404, a known path with another
// method gets 405 with the Allow header.
class Router {
public:
    explicit Router(ApiContext ctx) : ctx_(std::move(ctx)) {}
    ApiReply handle(const ApiRequest& req) const;

private:
    ApiContext ctx_;
};

}  // namespace caseroll::server
