#pragma once

#include "api/context.hpp"
#include "api/exchange.hpp"

namespace caseroll::server {

// The game's endpoints under /vault/db/. The three that touch a record need the account's
// session token; a save also needs a revision newer than the stored one.
ApiReply registerRecord(const ApiContext& ctx, const ApiRequest& req);  // regcase3.php
ApiReply fetchRecord(const ApiContext& ctx, const ApiRequest& req);     // lognew3.php
ApiReply saveRecord(const ApiContext& ctx, const ApiRequest& req);      // getdata5.php
ApiReply serverTime(const ApiContext& ctx, const ApiRequest& req);      // time.php
ApiReply newestVersion(const ApiContext& ctx, const ApiRequest& req);   // version4.php
ApiReply promoCode(const ApiContext& ctx, const ApiRequest& req);       // getdata6.php

}  // namespace caseroll::server
