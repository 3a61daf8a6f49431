#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace caseroll::server {

// One product of the store stand-in, as the purchase service lists it to the game.
struct StoreProduct {
    std::string id;
    std::string price;     // a decimal number as text ("0.99"), shown as it stands
    std::string currency;  // ISO 4217 code ("USD")
    bool available = true;
};

// The game's seven products with their default prices.
std::vector<StoreProduct> defaultProducts();

// "product.ID = PRICE CURRENCY [unavailable]": replaces the product of that id or adds one.
Status applyProductSetting(std::vector<StoreProduct>& products, std::string_view id,
                           std::string_view value);

const StoreProduct* findProduct(const std::vector<StoreProduct>& products, std::string_view id);

}  // namespace caseroll::server
