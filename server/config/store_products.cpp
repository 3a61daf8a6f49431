#include "config/store_products.hpp"

namespace caseroll::server {
namespace {

bool validId(std::string_view s) {
    if (s.empty() || s.size() > 64) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-' || c == '.'))
            return false;
    return true;
}

// Digits, optionally a point and one to four more digits: what a store's price list holds.
bool validPrice(std::string_view s) {
    const std::size_t dot = s.find('.');
    const std::string_view whole = s.substr(0, dot);
    const std::string_view part = dot == std::string_view::npos ? "" : s.substr(dot + 1);
    const auto digits = [](std::string_view d) {
        for (char c : d)
            if (c < '0' || c > '9') return false;
        return true;
    };
    if (whole.empty() || whole.size() > 9 || !digits(whole) || !digits(part)) return false;
    return dot == std::string_view::npos || (!part.empty() && part.size() <= 4);
}

bool validCurrency(std::string_view s) {
    if (s.size() != 3) return false;
    for (char c : s)
        if (c < 'A' || c > 'Z') return false;
    return true;
}

std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    while (!s.empty()) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
        std::size_t n = 0;
        while (n < s.size() && s[n] != ' ' && s[n] != '\t') ++n;
        if (n) out.push_back(s.substr(0, n));
        s.remove_prefix(n);
    }
    return out;
}

}  // namespace

std::vector<StoreProduct> defaultProducts() {
    return {{"100000", "0.99", "USD", true},  {"500000", "2.99", "USD", true},
            {"1000000", "4.99", "USD", true}, {"2000000", "7.99", "USD", true},
            {"ads", "1.99", "USD", true},     {"twvh", "0.99", "USD", true},
            {"bundle", "1.49", "USD", true}};
}

Status applyProductSetting(std::vector<StoreProduct>& products, std::string_view id,
                           std::string_view value) {
    const std::string key = "setting product." + std::string(id);
    if (!validId(id)) return Error{key + ": a product id is letters, digits, '_', '-' or '.'"};
    const auto w = words(value);
    if (w.size() < 2 || w.size() > 3 || !validPrice(w[0]) || !validCurrency(w[1]) ||
        (w.size() == 3 && w[2] != "unavailable"))
        return Error{key + ": expected PRICE CURRENCY [unavailable], e.g. 0.99 USD"};
    StoreProduct p{std::string(id), std::string(w[0]), std::string(w[1]), w.size() == 2};
    for (auto& existing : products)
        if (existing.id == id) {
            existing = std::move(p);
            return success();
        }
    products.push_back(std::move(p));
    return success();
}

const StoreProduct* findProduct(const std::vector<StoreProduct>& products, std::string_view id) {
    for (const auto& p : products)
        if (p.id == id) return &p;
    return nullptr;
}

}  // namespace caseroll::server
