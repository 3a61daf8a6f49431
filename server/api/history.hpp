#pragma once

#include "api/context.hpp"
#include "api/exchange.hpp"

namespace caseroll::server {

// The signed-in player's history of openings, purchases, contracts and sales, beside the
// leaderboard under /services/: JSON in and out, always the token's own account.
ApiReply postHistory(const ApiContext& ctx, const ApiRequest& req);   // POST history
ApiReply getHistory(const ApiContext& ctx, const ApiRequest& req);    // GET history?offset=&limit=
ApiReply historyStats(const ApiContext& ctx, const ApiRequest& req);  // GET history/stats

}  // namespace caseroll::server
