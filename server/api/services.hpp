#pragma once

#include "api/context.hpp"
#include "api/exchange.hpp"

namespace caseroll::server {

// The game-services stand-in under /services/: JSON in and out.
ApiReply signIn(const ApiContext& ctx, const ApiRequest& req);             // POST signin
ApiReply avatar(const ApiContext& ctx, const ApiRequest& req);             // GET avatar/<id>.png
ApiReply reportAchievement(const ApiContext& ctx, const ApiRequest& req);  // POST achievement
ApiReply listAchievements(const ApiContext& ctx, const ApiRequest& req);   // GET achievements
ApiReply submitScore(const ApiContext& ctx, const ApiRequest& req);        // POST score
ApiReply leaderboard(const ApiContext& ctx, const ApiRequest& req);        // GET leaderboard

}  // namespace caseroll::server
