/*
 * Sells the game's registered products through the backend's store: it loads the product list,
 * holds one checkout sheet, posts the payment and hands the resulting order to the listener.
 * Products must be registered before the list arrives, since others are dropped from it, and no
 * purchase starts until that list has been read. Requests wait in requests_ with their handlers
 * until step() runs them. Orders the listener does not complete at once stay in pending_ until
 * confirmed, and restored orders take the same way through deliver().
 */
#include "net/server_purchases.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "net/endpoints.hpp"
#include "net/json_answer.hpp"

namespace caseroll {
namespace {

using nlohmann::json;

// Only the order id is required, because deliver() and confirmPendingPurchase() tell purchases
// apart by it alone.
std::optional<StorePurchase> purchaseOf(const json& j) {
    if (!j.is_object()) return std::nullopt;
    StoreReceipt r;
    r.orderId = stringField(j, "orderId");
    r.productId = stringField(j, "productId");
    r.account = stringField(j, "account");
    r.price = stringField(j, "price");
    r.currency = stringField(j, "currency");
    r.signature = stringField(j, "signature");
    if (const auto t = j.find("purchaseTime"); t != j.end() && t->is_number_integer())
        r.purchaseTime = t->get<long long>();
    if (r.orderId.empty()) return std::nullopt;
    return StorePurchase{r.productId, r};
}

// Coins are the one field a grant must have: {"coins": 0, "noAds": true} is a grant, while a
// missing, negative or fractional amount makes the whole grant unreadable.
std::optional<PurchaseGrant> grantOf(const json& answer) {
    const auto g = answer.find("grant");
    if (g == answer.end() || !g->is_object()) return std::nullopt;
    const auto coins = g->find("coins");
    if (coins == g->end() || !coins->is_number_integer() || coins->get<long long>() < 0)
        return std::nullopt;
    return PurchaseGrant{coins->get<long long>(), stringField(*g, "item"),
                         g->value("noAds", false) == true, g->value("pass", false) == true};
}

json receiptJson(const StoreReceipt& r) {
    return json{{"orderId", r.orderId},    {"productId", r.productId},
                {"account", r.account},    {"purchaseTime", r.purchaseTime},
                {"price", r.price},        {"currency", r.currency},
                {"signature", r.signature}};
}

std::string dumped(const json& j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The network's own error comes first. Without one the status is told, so a 200 whose body cannot
// be used reads "the store answered 200".
std::string failure(const HttpRequest& r) {
    if (!r.error.empty()) return r.error;
    return "the store answered " + std::to_string(r.status);
}

// The store's answers count only when it says 200: its refusals carry JSON bodies too.
std::optional<json> storeAnswer(const HttpRequest& r) {
    if (r.status != 200) return std::nullopt;
    return jsonObject(r);
}

}  // namespace

ServerPurchases::ServerPurchases(Http& http, const GameServices& services, std::string backend)
    : http_(http), services_(services), backend_(std::move(backend)) {
    while (!backend_.empty() && backend_.back() == '/') backend_.pop_back();
}

void ServerPurchases::send(std::shared_ptr<HttpRequest> request, Answer answer) {
    requests_.add(std::move(request), std::move(answer));
}

void ServerPurchases::step() {
    requests_.step();
}

// The token is read anew for each request, so a request made after another sign-in carries the new
// session.
Headers ServerPurchases::bearer() const {
    return {{"Authorization", "Bearer " + services_.sessionToken()}};
}

void ServerPurchases::addProduct(const std::string& id, ProductType) {
    if (std::find(registered_.begin(), registered_.end(), id) == registered_.end())
        registered_.push_back(id);
}

void ServerPurchases::initialize(PurchaseListener& listener, std::weak_ptr<void> alive) {
    // The pointer does not keep the listener alive, so the handlers ask listening() before they
    // use it.
    listener_ = &listener;
    alive_ = std::move(alive);
    send(http_.get(endpoint::url(backend_, endpoint::StoreProducts)), [this](const HttpRequest& r) {
        if (!listening()) return;
        const auto answer = storeAnswer(r);
        // Without an answer this iterator belongs to no object, so the test of answer below must
        // stay ahead of the comparison with end().
        const auto list = answer ? answer->find("products") : json::const_iterator();
        if (!answer || list == answer->end() || !list->is_array()) {
            // initialized_ stays false on this path, so initiatePurchase() goes on refusing.
            listener_->OnInitializeFailed(answer ? "the store's product list is unreadable"
                                                 : failure(r));
            return;
        }
        // Only what the game registered is offered, as a phone store does.
        for (const auto& p : *list) {
            if (!p.is_object()) continue;
            StoreProduct product{stringField(p, "id"), p.value("available", false) == true,
                                 stringField(p, "price"), stringField(p, "currency")};
            if (std::find(registered_.begin(), registered_.end(), product.id) != registered_.end())
                products_[product.id] = std::move(product);
        }
        // Set before the listener is told, so that it may start a purchase from inside
        // OnInitialized().
        initialized_ = true;
        listener_->OnInitialized(*this, *this);
    });
}

const StoreProduct* ServerPurchases::product(const std::string& id) const {
    const auto it = products_.find(id);
    return it == products_.end() ? nullptr : &it->second;
}

void ServerPurchases::purchaseFailed(const std::string& id, const std::string& reason) {
    if (listening()) listener_->OnPurchaseFailed(id, reason);
}

void ServerPurchases::initiatePurchase(const std::string& id) {
    const StoreProduct* p = product(id);
    if (!initialized_ || !p || !p->availableToPurchase) {
        // The refusal travels as a finished request, so the listener hears it from the queue and
        // not in the middle of its own call.
        send(std::make_shared<HttpRequest>(HttpRequest{true, "", "", 0, {}}),
             [this, id](const HttpRequest&) { purchaseFailed(id, "the product is not for sale"); });
        return;
    }
    // One sheet at a time, as on a phone: a second Buy while one is open is refused.
    if (sheet_) {
        send(std::make_shared<HttpRequest>(HttpRequest{true, "", "", 0, {}}),
             [this, id](const HttpRequest&) { purchaseFailed(id, "a purchase is under way"); });
        return;
    }
    // Nothing is sent yet: the sheet waits for answerCheckout(). A price of "4.99" with the
    // currency "EUR" is shown as "4.99 EUR".
    sheet_ = CheckoutSheet{id, p->localizedPrice + " " + p->isoCurrencyCode, false};
}

void ServerPurchases::answerCheckout(bool pay) {
    // Once payment is on its way a second press is ignored, so one sheet cannot post two
    // checkouts, and cancelling no longer has an effect.
    if (!sheet_ || sheet_->paying) return;
    // Copied because resetting the sheet destroys the original. The sheet is closed before the
    // listener is told, which lets it open a new purchase from OnPurchaseFailed().
    const std::string id = sheet_->productId;
    if (!pay) {
        sheet_.reset();
        purchaseFailed(id, "the player cancelled");
        return;
    }
    sheet_->paying = true;
    Headers headers = bearer();
    headers.emplace_back("Content-Type", "application/json");
    send(http_.postBody(endpoint::url(backend_, endpoint::StoreCheckout),
                        dumped(json{{"product", id}}), headers),
         [this, id](const HttpRequest& r) {
             sheet_.reset();
             const auto answer = storeAnswer(r);
             // The contains() test has to come first, because operator[] on a const JSON object
             // must not be given a missing key.
             const auto purchase = answer && answer->contains("order")
                                       ? purchaseOf((*answer)["order"])
                                       : std::nullopt;
             if (!purchase) {
                 purchaseFailed(id, failure(r));
                 return;
             }
             deliver(*purchase);
         });
}

void ServerPurchases::deliver(const StorePurchase& purchase) {
    if (!listening()) return;
    // An order that is not complete is kept once: if order A comes from checkout and again from
    // restoreTransactions(), pending_ holds it a single time, but ProcessPurchase() is called both
    // times. The listener must therefore cope with an order it has already seen.
    if (listener_->ProcessPurchase(purchase) == PurchaseProcessingResult::Complete) return;
    const auto same = [&](const StorePurchase& p) {
        return p.receipt.orderId == purchase.receipt.orderId;
    };
    if (std::none_of(pending_.begin(), pending_.end(), same)) pending_.push_back(purchase);
}

// Matches by order id only, so the other fields of the purchase passed in play no part. An id that
// is not pending changes nothing.
void ServerPurchases::confirmPendingPurchase(const StorePurchase& purchase) {
    std::erase_if(pending_, [&](const StorePurchase& p) {
        return p.receipt.orderId == purchase.receipt.orderId;
    });
}

void ServerPurchases::validateReceipt(const StoreReceipt& receipt,
                                      std::function<void(const ReceiptVerdict&)> done) {
    Headers headers = bearer();
    headers.emplace_back("Content-Type", "application/json");
    send(http_.postBody(endpoint::url(backend_, endpoint::StoreVerify),
                        dumped(receiptJson(receipt)), headers),
         [done = std::move(done)](const HttpRequest& r) {
             ReceiptVerdict v;
             const auto answer = storeAnswer(r);
             const auto grant = answer ? grantOf(*answer) : std::nullopt;
             // The store has decided only if it refuses the order or approves it with a readable
             // grant. {"valid": false} is marked answered and not valid; {"valid": true} with no
             // grant falls to the next branch and is not marked answered.
             if (answer && (grant || answer->value("valid", false) != true)) {
                 v.answered = true;
                 v.valid = answer->value("valid", false) == true;
                 v.consumed = answer->value("consumed", false) == true;
                 v.reason = stringField(*answer, "reason");
                 if (grant) v.grant = *grant;
             } else if (answer) {
                 // A valid order whose grant cannot be read stays open for a later check.
                 v.reason = "the store's answer has no readable grant";
             } else {
                 // Network errors, unreadable bodies and statuses other than 200 end here, so a
                 // 500 whose body says "valid": false is not taken as a refusal of the order.
                 v.reason = failure(r);
             }
             if (done) done(v);
         });
}

// Asks for the account's orders and delivers each readable one as if just bought. Signed out, or
// on a failed answer, it ends without telling the listener.
void ServerPurchases::restoreTransactions() {
    if (services_.sessionToken().empty()) return;
    send(http_.get(endpoint::url(backend_, endpoint::StoreOrders), bearer()),
         [this](const HttpRequest& r) {
             const auto answer = storeAnswer(r);
             if (!answer) return;
             const auto list = answer->find("orders");
             if (list == answer->end() || !list->is_array()) return;
             for (const auto& o : *list)
                 if (const auto purchase = purchaseOf(o)) deliver(*purchase);
         });
}

}  // namespace caseroll
