#pragma once

#include "api/context.hpp"
#include "api/exchange.hpp"

namespace caseroll::server {

// Verifiable rolls under /services/fair/: each account has a secret server seed, shown only
// as its SHA-256 until it is rotated out, a client seed of the player's and a nonce per
// opening. The current server seed never leaves the server. Always the token's own account.
ApiReply fairState(const ApiContext& ctx, const ApiRequest& req);       // GET fair/state
ApiReply fairRoll(const ApiContext& ctx, const ApiRequest& req);        // POST fair/roll
ApiReply fairClientSeed(const ApiContext& ctx, const ApiRequest& req);  // POST fair/client-seed
ApiReply fairRotate(const ApiContext& ctx, const ApiRequest& req);      // POST fair/rotate

}  // namespace caseroll::server
