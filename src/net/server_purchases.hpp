#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/http.hpp"
#include "platform/net/pending_requests.hpp"
#include "platform/services/game_services.hpp"
#include "platform/services/purchasing.hpp"

namespace caseroll {

// The purchase service of caseroll-server's store stand-in: products and prices from the
// server, a checkout sheet the game draws, orders with receipts the server signs and checks.
// Orders the server holds as not consumed are delivered again by restoreTransactions().
// Every answer is delivered by step(), never from inside a call of the game.
class ServerPurchases final : public Purchasing {
public:
    // `backend` is the base address ("http://127.0.0.1:8480"); the session comes from the
    // game services' sign-in.
    ServerPurchases(Http& http, const GameServices& services, std::string backend);

    void addProduct(const std::string& id, ProductType type) override;
    void initialize(PurchaseListener& listener, std::weak_ptr<void> alive) override;
    const StoreProduct* product(const std::string& id) const override;
    void initiatePurchase(const std::string& id) override;
    void confirmPendingPurchase(const StorePurchase& purchase) override;
    void validateReceipt(const StoreReceipt& receipt,
                         std::function<void(const ReceiptVerdict&)> done) override;
    void restoreTransactions() override;
    std::optional<CheckoutSheet> checkout() const override { return sheet_; }
    void answerCheckout(bool pay) override;
    void step() override;

private:
    using Answer = PendingRequests::Answer;

    void send(std::shared_ptr<HttpRequest> request, Answer answer);
    void deliver(const StorePurchase& purchase);
    void purchaseFailed(const std::string& id, const std::string& reason);
    bool listening() const { return listener_ && !alive_.expired(); }
    Headers bearer() const;

    Http& http_;
    const GameServices& services_;
    std::string backend_;
    std::vector<std::string> registered_;
    std::map<std::string, StoreProduct, std::less<>> products_;
    PurchaseListener* listener_ = nullptr;
    std::weak_ptr<void> alive_;
    bool initialized_ = false;
    std::optional<CheckoutSheet> sheet_;
    // Purchases the listener answered Pending, until it confirms them.
    std::vector<StorePurchase> pending_;
    PendingRequests requests_;
};

}  // namespace caseroll
