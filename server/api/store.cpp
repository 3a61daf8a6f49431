/*
 * Answers the store requests: it lists products, makes orders and checks receipts. A receipt is an
 * order's fields plus an HMAC over them, computed from the row each time it is sent, so signing
 * and checking both go through signedText and must agree on its layout. Handlers that act for an
 * account start with signedIn and return its reply at once if it gives no account. storeVerify
 * reports whether an order is consumed but does not mark it so; a save names the orders it uses
 * up, in the list that parseOrderList splits.
 */
#include "api/store.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <variant>

#include "api/auth.hpp"
#include "api/json_body.hpp"
#include "api/json_reply.hpp"
#include "util/clock_text.hpp"
#include "util/crypto.hpp"

namespace caseroll::server {
namespace {

using nlohmann::json;

constexpr std::size_t kMaxOrdersPerSave = 100;

std::optional<json> jsonObject(std::string_view body) {
    return parseJsonObject(body);
}

// Commas, spaces and line breaks are shut out, so an accepted id can stand in a comma-separated
// list or a log line and still read as one id.
bool validOrderId(std::string_view s) {
    if (s.size() < 4 || s.size() > 64) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '-' || c == '_'))
            return false;
    return true;
}

// Every field of the receipt is signed, so changing any of them breaks the signature.
std::string signedText(const StoreOrderRow& o) {
    // The first line and the order of the fields are part of what is signed: changing either makes
    // receipts already handed out fail in storeVerify.
    return "caseroll-receipt-1\n" + o.orderId + "\n" + o.productId + "\n" + o.accountId + "\n" +
           std::to_string(o.purchasedAt) + "\n" + o.price + "\n" + o.currency;
}

json receipt(const ApiContext& ctx, const StoreOrderRow& o) {
    return json{{"orderId", o.orderId},
                {"productId", o.productId},
                {"account", o.accountId},
                {"purchaseTime", o.purchasedAt},
                {"price", o.price},
                {"currency", o.currency},
                {"signature", hmacSha256Hex(ctx.settings.storeSecret, signedText(o))}};
}

// A missing key and a value of another type both give an empty string, so {"product": 5} reads
// like a body without a product.
std::string stringField(const json& j, const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// What a receipt claims, read without trusting any of it.
StoreOrderRow claimed(const json& j, std::string& signature) {
    StoreOrderRow o;
    o.orderId = stringField(j, "orderId");
    o.productId = stringField(j, "productId");
    o.accountId = stringField(j, "account");
    o.price = stringField(j, "price");
    o.currency = stringField(j, "currency");
    // A fractional or quoted time is ignored, not converted; the field then keeps the value it was
    // created with.
    if (const auto t = j.find("purchaseTime"); t != j.end() && t->is_number_integer())
        o.purchasedAt = t->get<std::int64_t>();
    signature = stringField(j, "signature");
    return o;
}

// Leaves out consumed, which is not in the receipt and can change after it was issued; comparing
// it would turn away receipts of orders already used.
bool sameOrder(const StoreOrderRow& a, const StoreOrderRow& b) {
    return a.orderId == b.orderId && a.productId == b.productId && a.accountId == b.accountId &&
           a.purchasedAt == b.purchasedAt && a.price == b.price && a.currency == b.currency;
}

}  // namespace

ApiReply storeProducts(const ApiContext& ctx, const ApiRequest&) {
    json list = json::array();
    for (const auto& p : ctx.settings.products)
        list.push_back({{"id", p.id},
                        {"price", p.price},
                        {"currency", p.currency},
                        {"available", p.available}});
    return jsonReply(200, json{{"products", std::move(list)}});
}

ApiReply storeCheckout(const ApiContext& ctx, const ApiRequest& req) {
    auto who = signedIn(ctx, req);
    if (auto* reply = std::get_if<ApiReply>(&who)) return std::move(*reply);
    const std::string& account = std::get<std::string>(who);
    const auto body = jsonObject(req.body);
    if (!body) return jsonError(400, "expected a JSON object", account);
    const std::string id = stringField(*body, "product");
    const StoreProduct* product = findProduct(ctx.settings.products, id);
    if (!product) return jsonError(404, "no such product", account);
    if (!product->available) return jsonError(409, "the product is not available", account);
    auto suffix = randomHex(10);
    if (!suffix) return storageFailure(ctx.log, "checkout", suffix.error());
    // The braces fill the row by position, account before product, and a swap of two strings would
    // still compile. Price and currency are copied now, so a later change of the product's price
    // leaves this order and its receipt as they are.
    StoreOrderRow order{
        "CR." + suffix.value(), account, product->id, product->price, product->currency,
        unixSeconds(ctx.now()), false};
    // The row is stored before the receipt is built, so no receipt goes out for an order that
    // could not be stored.
    if (auto st = ctx.store.addOrder(order); !st)
        return storageFailure(ctx.log, "checkout", st.error());
    ctx.log.message(LogLevel::Info, "store order",
                    "order=" + order.orderId + " product=" + order.productId);
    return jsonReply(200, json{{"order", receipt(ctx, order)}}, account);
}

ApiReply storeOrders(const ApiContext& ctx, const ApiRequest& req) {
    auto who = signedIn(ctx, req);
    if (auto* reply = std::get_if<ApiReply>(&who)) return std::move(*reply);
    const std::string& account = std::get<std::string>(who);
    auto open = ctx.store.unconsumedOrders(account);
    if (!open) return storageFailure(ctx.log, "orders", open.error());
    json list = json::array();
    // Each receipt is signed afresh with the current storeSecret, so an open order gets one that
    // verifies even after the secret has changed.
    for (const auto& o : open.value()) list.push_back(receipt(ctx, o));
    return jsonReply(200, json{{"orders", std::move(list)}}, account);
}

ApiReply storeVerify(const ApiContext& ctx, const ApiRequest& req) {
    auto who = signedIn(ctx, req);
    if (auto* reply = std::get_if<ApiReply>(&who)) return std::move(*reply);
    const std::string& account = std::get<std::string>(who);
    const auto body = jsonObject(req.body);
    if (!body) return jsonError(400, "expected a JSON object", account);
    std::string signature;
    const StoreOrderRow claim = claimed(*body, signature);
    // A refusal is a 200 reply with valid set to false. The claimed id is the client's text, so it
    // is logged only if it passes validOrderId, and as "?" otherwise.
    const auto refuse = [&](const char* reason) {
        ctx.log.message(
            LogLevel::Warn, "receipt refused",
            "order=" + (validOrderId(claim.orderId) ? claim.orderId : "?") + " reason=" + reason);
        return jsonReply(200, json{{"valid", false}, {"consumed", false}, {"reason", reason}},
                         account);
    };
    // The signature is checked over the fields as claimed, before the store is asked, so an
    // altered receipt costs no lookup.
    if (!constantTimeEqual(signature, hmacSha256Hex(ctx.settings.storeSecret, signedText(claim))))
        return refuse("the signature does not verify");
    auto stored = ctx.store.findOrder(claim.orderId);
    if (!stored) return storageFailure(ctx.log, "verify", stored.error());
    // A matching signature shows only that the fields were signed with this key; the order must
    // also exist with the same fields.
    if (!stored.value() || !sameOrder(*stored.value(), claim)) return refuse("unknown order");
    if (stored.value()->accountId != account) return refuse("an order of another account");
    // What the order grants is the server's to say; the game applies it as it stands.
    const StoreProduct* product = findProduct(ctx.settings.products, stored.value()->productId);
    // An order whose product has left the settings still verifies, with a default grant.
    const ProductGrant grant = product ? product->grant : ProductGrant{};
    return jsonReply(200,
                     json{{"valid", true},
                          {"consumed", stored.value()->consumed},
                          {"reason", ""},
                          {"grant",
                           {{"coins", grant.coins},
                            {"item", grant.item},
                            {"noAds", grant.noAds},
                            {"pass", grant.pass}}}},
                     account);
}

// One bad id fails the whole list. "CR.a1,CR.b2" gives two ids; an empty text gives an empty list,
// not an error.
Result<std::vector<std::string>> parseOrderList(std::string_view text) {
    std::vector<std::string> out;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view id = text.substr(0, comma);
        if (!validOrderId(id)) return Error{"form field Orders must list order ids"};
        // Tested before the id is added, so 100 ids pass and the 101st fails.
        if (out.size() == kMaxOrdersPerSave) return Error{"form field Orders lists too many"};
        if (std::find(out.begin(), out.end(), id) != out.end())
            return Error{"form field Orders names an order twice"};
        out.emplace_back(id);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        // After "CR.a1," the rest is empty and the loop would end as if the list were complete;
        // this refuses the trailing comma.
        if (comma != std::string_view::npos && text.empty())
            return Error{"form field Orders must list order ids"};
    }
    return out;
}

}  // namespace caseroll::server
