#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace caseroll {

enum class ProductType { Consumable };

// A product as the store lists it: whether it can be bought now, its price as the store writes
// it (a decimal number, "0.99") and the price's ISO currency code.
struct StoreProduct {
    std::string id;
    bool availableToPurchase = false;
    std::string localizedPrice;
    std::string isoCurrencyCode;
};

// A completed checkout's receipt, signed by the store; only the store can tell whether it is
// genuine.
struct StoreReceipt {
    std::string orderId, productId, account, price, currency, signature;
    long long purchaseTime = 0;
};

struct StorePurchase {
    std::string productId;
    StoreReceipt receipt;
};

enum class PurchaseProcessingResult { Complete, Pending };

// What a purchase gives the player, as the store says for the order's product.
struct PurchaseGrant {
    long long coins = 0;
    std::string item;  // the picture name of a catalogue item; empty for none
    bool noAds = false;
    bool pass = false;
};

// The store's judgement of a receipt. `answered` is false when the store could not be asked.
struct ReceiptVerdict {
    bool answered = false;
    bool valid = false;
    bool consumed = false;
    std::string reason;
    PurchaseGrant grant;  // for a valid receipt
};

// Product look-up and purchases; handed to the listener when the store has initialised.
class StoreController {
public:
    virtual ~StoreController() = default;
    // Null for a product the store does not list.
    virtual const StoreProduct* product(const std::string& id) const = 0;
    virtual void initiatePurchase(const std::string& id) = 0;
    // Ends a purchase the listener answered Pending: the store stops delivering it.
    virtual void confirmPendingPurchase(const StorePurchase& purchase) = 0;
};

// What the store offers beyond purchases: receipt checks and redelivery of open orders.
class StoreExtensions {
public:
    virtual ~StoreExtensions() = default;
    virtual void validateReceipt(const StoreReceipt& receipt,
                                 std::function<void(const ReceiptVerdict&)> done) = 0;
    // Delivers again every order the store holds as not yet consumed.
    virtual void restoreTransactions() = 0;
};

// The game's side of the store. Calls arrive on the main thread from Purchasing::step().
class PurchaseListener {
public:
    virtual ~PurchaseListener() = default;
    virtual void OnInitialized(StoreController& controller, StoreExtensions& extensions) = 0;
    virtual void OnInitializeFailed(const std::string& reason) = 0;
    virtual void OnPurchaseFailed(const std::string& productId, const std::string& reason) = 0;
    virtual PurchaseProcessingResult ProcessPurchase(const StorePurchase& purchase) = 0;
};

// The checkout sheet a store without screens of its own asks the game to draw.
struct CheckoutSheet {
    std::string productId;
    std::string price;    // "0.99 USD"
    bool paying = false;  // Pay was pressed and the store has not answered yet
};

// The in-app purchase service.
class Purchasing : public StoreController, public StoreExtensions {
public:
    virtual void addProduct(const std::string& id, ProductType type) = 0;
    // `alive` expires with the listener; nothing is delivered after that.
    virtual void initialize(PurchaseListener& listener, std::weak_ptr<void> alive) = 0;
    virtual std::optional<CheckoutSheet> checkout() const { return std::nullopt; }
    // The player's answer on the checkout sheet: Pay or Cancel.
    virtual void answerCheckout(bool pay) { (void)pay; }
    // Delivers what happened since the last step; called once per frame.
    virtual void step() {}
};

// A store that is never there: initialisation fails, so the Buy controls do nothing.
class NoPurchasing final : public Purchasing {
public:
    const StoreProduct* product(const std::string&) const override { return nullptr; }
    void initiatePurchase(const std::string&) override {}
    void confirmPendingPurchase(const StorePurchase&) override {}
    void validateReceipt(const StoreReceipt&,
                         std::function<void(const ReceiptVerdict&)> done) override {
        if (done) done(ReceiptVerdict{});
    }
    void restoreTransactions() override {}
    void addProduct(const std::string&, ProductType) override {}
    void initialize(PurchaseListener& listener, std::weak_ptr<void> alive) override {
        listener_ = &listener;
        alive_ = std::move(alive);
        due_ = true;
    }
    void step() override {
        if (!due_) return;
        due_ = false;
        if (!alive_.expired()) listener_->OnInitializeFailed("no store in this run");
    }

private:
    PurchaseListener* listener_ = nullptr;
    std::weak_ptr<void> alive_;
    bool due_ = false;
};

}  // namespace caseroll
