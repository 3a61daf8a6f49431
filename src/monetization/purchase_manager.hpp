#pragma once

#include <string>
#include <vector>

#include "platform/runtime/controller.hpp"
#include "platform/services/purchasing.hpp"

namespace caseroll {

// The in-app purchases: registers the seven products with the store, shows their prices,
// starts a purchase for a Buy control and grants what the store reports bought. Each order is
// granted once: its receipt is checked with the store first, and the save that carries the
// grant names the order (the game's orders keep which), so the server consumes it with that
// record.
class PurchaseManager final : public ControllerOf<PurchaseManager>, public PurchaseListener {
public:
    static constexpr const char* Product_100 = "100000";
    static constexpr const char* Product_500 = "500000";
    static constexpr const char* Product_1000 = "1000000";
    static constexpr const char* Product_2000 = "2000000";
    static constexpr const char* Disable_ads = "ads";
    static constexpr const char* Twelve_hours = "twvh";
    static constexpr const char* Bundle_buy = "bundle";

    std::string_view className() const override { return "PurchaseManager"; }
    void declare(Binder& b) override;
    void awake() override;
    void start() override;
    void update() override;
    bool invoke(std::string_view op, std::string_view arg) override;

    bool IsInitialized() const { return controller_ && extensions_; }
    // The bundle offer says what the set holds: its coins and its item, in the current language.
    void showBundleContents();
    void InitializePurchasing();
    void BuyProductID(const std::string& productId);
    void Buy100() { BuyProductID(Product_100); }
    void Buy500() { BuyProductID(Product_500); }
    void Buy1000() { BuyProductID(Product_1000); }
    void Buy2000() { BuyProductID(Product_2000); }
    void Buyads() { BuyProductID(Disable_ads); }
    void Buytwelve() { BuyProductID(Twelve_hours); }
    void Buybundle() { BuyProductID(Bundle_buy); }

    void OnInitialized(StoreController& controller, StoreExtensions& extensions) override;
    void OnInitializeFailed(const std::string& reason) override;
    void OnPurchaseFailed(const std::string& productId, const std::string& reason) override;
    PurchaseProcessingResult ProcessPurchase(const StorePurchase& purchase) override;

    ElementRef sto, pyatsot, lyam, polliyam, reklof, vipka, bundletext;

private:
    void verdict(const StorePurchase& purchase, const ReceiptVerdict& v);
    // The product's effect: what the store's receipt check says the order grants.
    void Grant(const std::string& productId, const PurchaseGrant& grant);
    // True when a coin grant follows the previous one too closely: the ban is then set.
    bool guardTrips();
    // The guard, for the grants it covers: coin packs and the bundle.
    bool guardHolds(const std::string& productId, const PurchaseGrant& grant);
    void fillPrices();

    StoreController* controller_ = nullptr;
    StoreExtensions* extensions_ = nullptr;
    bool initializing_ = false;
    // Whether the store was asked for its open orders since the account was last loaded.
    bool restored_ = false;
};

}  // namespace caseroll
