/*
 * Turns the text of product and grant settings into entries of a product list the caller owns,
 * finds products by id and writes a grant back as text. Both setting functions split the value
 * into words and check them before they touch the list, so a refused setting leaves it as it was.
 * A grant is attached to a product already in the list, so the product setting has to be applied
 * first.
 */
#include "config/store_products.hpp"

#include <charconv>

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
    // Without a point find gives npos, so the whole text becomes the part before the point and the
    // part after it stays empty.
    const std::size_t dot = s.find('.');
    const std::string_view whole = s.substr(0, dot);
    const std::string_view part = dot == std::string_view::npos ? "" : s.substr(dot + 1);
    const auto digits = [](std::string_view d) {
        for (char c : d)
            if (c < '0' || c > '9') return false;
        return true;
    };
    if (whole.empty() || whole.size() > 9 || !digits(whole) || !digits(part)) return false;
    // "0.99" splits into "0" and "99" and passes, and so does "5". "5." fails here for its empty
    // second part; ".99" and "1.2.3" fail the line above.
    return dot == std::string_view::npos || (!part.empty() && part.size() <= 4);
}

bool validCurrency(std::string_view s) {
    if (s.size() != 3) return false;
    for (char c : s)
        if (c < 'A' || c > 'Z') return false;
    return true;
}

// The words are views into the caller's text, not copies, so they must not outlive it.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    while (!s.empty()) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
        std::size_t n = 0;
        while (n < s.size() && s[n] != ' ' && s[n] != '\t') ++n;
        // After trailing blanks nothing is left and n is 0; the check keeps an empty word out of
        // the result.
        if (n) out.push_back(s.substr(0, n));
        s.remove_prefix(n);
    }
    return out;
}

}  // namespace

// The braces fill the fields in declaration order: id, price, currency, available, then the
// grant's coins, item, noAds and pass. Reordering either struct would silently change these rows.
std::vector<StoreProduct> defaultProducts() {
    // "2000000" grants 1,500,000 coins with no-ads, as it always has.
    return {{"100000", "0.99", "USD", true, {100'000, "", false, false}},
            {"500000", "2.99", "USD", true, {500'000, "", false, false}},
            {"1000000", "4.99", "USD", true, {1'000'000, "", false, false}},
            {"2000000", "7.99", "USD", true, {1'500'000, "", true, false}},
            {"ads", "1.99", "USD", true, {0, "", true, false}},
            {"twvh", "0.99", "USD", true, {0, "", false, true}},
            {"bundle", "1.49", "USD", true, {15'000, "anvil_maul_carnation_engine", false, false}}};
}

Status applyProductSetting(std::vector<StoreProduct>& products, std::string_view id,
                           std::string_view value) {
    const std::string key = "setting product." + std::string(id);
    if (!validId(id)) return Error{key + ": a product id is letters, digits, '_', '-' or '.'"};
    const auto w = words(value);
    // The word count is tested first, so w[0] and w[1] are read when they exist.
    if (w.size() < 2 || w.size() > 3 || !validPrice(w[0]) || !validCurrency(w[1]) ||
        (w.size() == 3 && w[2] != "unavailable"))
        return Error{key + ": expected PRICE CURRENCY [unavailable], e.g. 0.99 USD"};
    for (auto& existing : products)
        if (existing.id == id) {
            // A new price leaves what the product grants as it was.
            existing.price = w[0];
            existing.currency = w[1];
            // Leaving the third word out puts a product that was unavailable back on sale.
            existing.available = w.size() == 2;
            return success();
        }
    // A new product starts with an empty grant and gives nothing until a grant setting fills it.
    products.push_back({std::string(id), std::string(w[0]), std::string(w[1]), w.size() == 2, {}});
    return success();
}

Status applyGrantSetting(std::vector<StoreProduct>& products, std::string_view id,
                         std::string_view value) {
    const std::string key = "setting grant." + std::string(id);
    // Points into the vector, which stays valid because nothing is added to the list in this
    // function.
    StoreProduct* product = nullptr;
    for (auto& p : products)
        if (p.id == id) product = &p;
    if (!product)
        return Error{key + ": no such product; set product." + std::string(id) + " first"};
    const auto w = words(value);
    const std::string expected = ": expected [coins N] [item NAME] [no-ads] [pass], or nothing";
    ProductGrant g;
    if (w.size() == 1 && w[0] == "nothing") {
        product->grant = g;
        return success();
    }
    // An empty value doesn't clear a grant; that takes the single word "nothing".
    if (w.empty()) return Error{key + expected};
    bool coins = false;
    for (std::size_t i = 0; i < w.size(); ++i) {
        // A repeated word, or "coins" with no number after it, fails these conditions and falls
        // through to the error at the end: "coins 5 coins 6" is refused.
        if (w[i] == "coins" && i + 1 < w.size() && !coins) {
            const std::string_view n = w[++i];
            std::int64_t v = 0;
            // from_chars stops at the first character that isn't part of the number, so "100x"
            // parses as 100 and is refused because end falls short of the word's end.
            const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), v);
            // The game keeps coins in 32 bits.
            if (ec != std::errc{} || end != n.data() + n.size() || v < 1 || v > 1'000'000'000)
                return Error{key + ": coins must be a whole number from 1 to 1000000000"};
            g.coins = v;
            coins = true;
        } else if (w[i] == "item" && i + 1 < w.size() && g.item.empty()) {
            if (!validId(w[++i]))
                return Error{key + ": an item is letters, digits, '_', '-' or '.'"};
            g.item = w[i];
        } else if (w[i] == "no-ads" && !g.noAds) {
            g.noAds = true;
        } else if (w[i] == "pass" && !g.pass) {
            g.pass = true;
        } else {
            return Error{key + expected};
        }
    }
    // The game starts the pass on the server's clock after its own save; a save of coins or
    // an item in the same grant would race it and end the pass at once.
    if (g.pass && (g.coins || !g.item.empty() || g.noAds))
        return Error{key + ": the pass is granted alone"};
    // The grant is replaced as a whole: parts the new setting doesn't name are gone, not merged
    // with the old ones.
    product->grant = std::move(g);
    return success();
}

// Writes the parts in a fixed order whatever order the setting used; the default bundle reads
// "coins 15000 item anvil_maul_carnation_engine".
std::string grantText(const ProductGrant& g) {
    std::string out;
    const auto add = [&](const std::string& part) { out += (out.empty() ? "" : " ") + part; };
    if (g.coins) add("coins " + std::to_string(g.coins));
    if (!g.item.empty()) add("item " + g.item);
    if (g.noAds) add("no-ads");
    if (g.pass) add("pass");
    return out.empty() ? "nothing" : out;
}

// Returns null for an unknown id. The pointer refers to the vector's own element, so adding
// products may invalidate it.
const StoreProduct* findProduct(const std::vector<StoreProduct>& products, std::string_view id) {
    for (const auto& p : products)
        if (p.id == id) return &p;
    return nullptr;
}

}  // namespace caseroll::server
