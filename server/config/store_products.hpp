#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace caseroll::server {

// What a completed purchase of a product gives the player. The receipt check answers it and
// the ledger keeps it with the order that granted it.
struct ProductGrant {
    std::int64_t coins = 0;
    std::string item;  // the picture name of a catalogue item; empty for none
    bool noAds = false;
    bool pass = false;  // the twelve-hour pass

    bool operator==(const ProductGrant&) const = default;
};

// One product of the store stand-in, as the purchase service lists it to the game.
struct StoreProduct {
    std::string id;
    std::string price;     // a decimal number as text ("0.99"), shown as it stands
    std::string currency;  // ISO 4217 code ("USD")
    bool available = true;
    ProductGrant grant;
};

// The game's seven products with their default prices and grants.
std::vector<StoreProduct> defaultProducts();

// "product.ID = PRICE CURRENCY [unavailable]": replaces the product of that id or adds one.
Status applyProductSetting(std::vector<StoreProduct>& products, std::string_view id,
                           std::string_view value);

// "grant.ID = [coins N] [item NAME] [no-ads] [pass]" (or "nothing"): what the product of that
// id grants; the product must be set already.
Status applyGrantSetting(std::vector<StoreProduct>& products, std::string_view id,
                         std::string_view value);

// The grant as the setting writes it, for --help and the log.
std::string grantText(const ProductGrant& g);

const StoreProduct* findProduct(const std::vector<StoreProduct>& products, std::string_view id);

}  // namespace caseroll::server
