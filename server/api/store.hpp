#pragma once

#include "api/context.hpp"
#include "api/exchange.hpp"

namespace caseroll::server {

// The store stand-in under /services/store/: the product list, the checkout that makes an
// order with a signed receipt, the orders not yet consumed, and the receipt check.
ApiReply storeProducts(const ApiContext& ctx, const ApiRequest& req);
ApiReply storeCheckout(const ApiContext& ctx, const ApiRequest& req);
ApiReply storeOrders(const ApiContext& ctx, const ApiRequest& req);
ApiReply storeVerify(const ApiContext& ctx, const ApiRequest& req);

// The order ids a save names in its "Orders" field: comma-separated, each an order id.
Result<std::vector<std::string>> parseOrderList(std::string_view text);

}  // namespace caseroll::server
