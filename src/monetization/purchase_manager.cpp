/*
 * Takes a purchase from store registration to grant, through callbacks from the store. Once the
 * store is ready the prices are filled in. A bought order arrives in ProcessPurchase, which sends
 * its receipt for a check; verdict then refuses it, leaves it open or passes it to Grant, and
 * confirms it once settled. The store pointers, the record of orders granted or being checked, and
 * the account's loaded state decide whether an order may go on. After an account load, update asks
 * the store again for open orders.
 */
#include "monetization/purchase_manager.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "actions/ban.hpp"
#include "actions/grant.hpp"
#include "net/orders.hpp"
#include "net/record_sync.hpp"
#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"
#include "rules/items.hpp"
#include "state/game_data.hpp"
#include "state/language_switch.hpp"
#include "state/messages.hpp"
#include "state/notices.hpp"
#include "state/player_state.hpp"
#include "state/pref_keys.hpp"
#include "state/shell.hpp"
#include "state/text.hpp"

namespace caseroll {

namespace {

// What a grant gave, in the player's words: "Purchase complete: +15000 coins, NAME".
std::string grantSummary(Game& g, int coins, const PurchaseGrant& grant) {
    // Collects only what was given and joins it with commas; the first part follows the message
    // text directly. With 15000 coins and a known item there are two parts and one comma. An item
    // absent from the catalogue appears under its sprite name.
    std::vector<std::string> parts;
    if (coins > 0)
        parts.push_back(filledIn(text(g, msg::GrantCoins), {{"{coins}", std::to_string(coins)}}));
    if (!grant.item.empty()) {
        const Knifes* entry = catalogueBySprite(g.data().catalogue, grant.item);
        parts.push_back(entry ? entry->weapName : grant.item);
    }
    if (grant.noAds) parts.push_back(text(g, msg::GrantNoAds));
    if (grant.pass) parts.push_back(text(g, msg::GrantPass));
    std::string summary = text(g, msg::PurchaseDone);
    for (std::size_t i = 0; i < parts.size(); ++i) summary += (i ? ", " : "") + parts[i];
    return parts.empty() ? std::string() : summary;
}

// Used to register the products, and to decide which ids Grant acts on and the guard covers. A new
// product has to be added here and, for its price, in fillPrices.
constexpr const char* kProducts[] = {PurchaseManager::Product_100,  PurchaseManager::Product_500,
                                     PurchaseManager::Product_1000, PurchaseManager::Product_2000,
                                     PurchaseManager::Disable_ads,  PurchaseManager::Twelve_hours,
                                     PurchaseManager::Bundle_buy};

}  // namespace

void PurchaseManager::declare(Binder& b) {
    for (auto [field, ref] : {std::pair{"sto", &sto},
                              {"pyatsot", &pyatsot},
                              {"lyam", &lyam},
                              {"polliyam", &polliyam},
                              {"reklof", &reklof},
                              {"vipka", &vipka},
                              {"bundletext", &bundletext}})
        b.ref(field, *ref);
}

void PurchaseManager::awake() {
    game().slot<PurchaseManager>().set(this);
    shell(game()).buyAsked.connect(lifetime(), [this](std::string_view op) { invoke(op, {}); });
}

void PurchaseManager::start() {
    showBundleContents();
    languageSwitch(game()).changed.connect(lifetime(), [this] { showBundleContents(); });
    if (!controller_) InitializePurchasing();
}

void PurchaseManager::showBundleContents() {
    Game& g = game();
    const Settings& s = g.data().settings;
    const Knifes* item = catalogueBySprite(g.data().catalogue, s.bundleItem);
    ElementRef(g.scene().findByName("bundleholds"))
        .setText(filledIn(text(g, msg::BundleHolds),
                          {{"{coins}", std::to_string(s.bundleCoins)},
                           {"{item}", item ? item->weapName : s.bundleItem}}));
}

void PurchaseManager::InitializePurchasing() {
    // Stops a second registration while the first is running or after it succeeded. A failure
    // clears initializing_, so a later call can try again.
    if (IsInitialized() || initializing_) return;
    initializing_ = true;
    Purchasing& store = game().purchasing();
    for (const char* id : kProducts) store.addProduct(id, ProductType::Consumable);
    store.initialize(*this, lifetime());
}

void PurchaseManager::update() {
    // Orders left open by an earlier run (or reported before the record arrived) are asked
    // for once the account's record is loaded, so their grant lands in that record.
    if (!recordSync(game()).accountLoaded()) {
        // Cleared while no account record is loaded, so the next load leads to a new request for
        // open orders.
        restored_ = false;
        return;
    }
    if (restored_ || !IsInitialized()) return;
    restored_ = true;
    extensions_->restoreTransactions();
}

void PurchaseManager::BuyProductID(const std::string& productId) {
    if (!IsInitialized()) return;
    const StoreProduct* product = controller_->product(productId);
    if (product && product->availableToPurchase) controller_->initiatePurchase(productId);
}

void PurchaseManager::OnInitialized(StoreController& controller, StoreExtensions& extensions) {
    controller_ = &controller;
    extensions_ = &extensions;
    initializing_ = false;
    fillPrices();
}

// Needs controller_, so OnInitialized sets it first. A product the store does not return leaves
// its label unchanged; a price of "0.99" with code "USD" reads "0.99 USD".
void PurchaseManager::fillPrices() {
    const std::pair<const char*, const ElementRef*> labels[] = {
        {Product_100, &sto},       {Product_500, &pyatsot}, {Product_1000, &lyam},
        {Product_2000, &polliyam}, {Disable_ads, &reklof},  {Twelve_hours, &vipka},
        {Bundle_buy, &bundletext}};
    for (const auto& [id, label] : labels)
        if (const StoreProduct* p = controller_->product(id))
            label->setText(p->localizedPrice + " " + p->isoCurrencyCode);
}

void PurchaseManager::OnInitializeFailed(const std::string& reason) {
    initializing_ = false;
    game().log().write("purchases unavailable: " + reason);
}

void PurchaseManager::OnPurchaseFailed(const std::string& productId, const std::string& reason) {
    // The indicator stays until the panel is closed.
    game().log().write("purchase of " + productId + " failed: " + reason);
}

// Complete is returned only for an order already granted; otherwise the answer is Pending, and the
// order stays open until verdict confirms it.
PurchaseProcessingResult PurchaseManager::ProcessPurchase(const StorePurchase& purchase) {
    const std::string& order = purchase.receipt.orderId;
    Orders& known = orders(game());
    if (known.granted(order)) {
        game().log().write("order " + order + " was granted already");
        return PurchaseProcessingResult::Complete;
    }
    // Until the record is loaded a grant would be overwritten by it; the order is asked for
    // again after the load.
    if (!IsInitialized() || !recordSync(game()).accountLoaded() || known.checking(order))
        return PurchaseProcessingResult::Pending;
    // Marked before the check starts, so the same order delivered again meanwhile stops at the
    // test above instead of being checked twice.
    known.startChecking(order);
    std::weak_ptr<void> alive = lifetime();
    // The answer may come after this object is gone, so the weak pointer is tested before verdict
    // runs. The purchase is captured by value because the reference need not outlive this call.
    extensions_->validateReceipt(purchase.receipt,
                                 [this, alive, purchase](const ReceiptVerdict& v) {
                                     if (!alive.expired()) verdict(purchase, v);
                                 });
    return PurchaseProcessingResult::Pending;
}

void PurchaseManager::verdict(const StorePurchase& purchase, const ReceiptVerdict& v) {
    const std::string& order = purchase.receipt.orderId;
    Orders& known = orders(game());
    // Cleared before any return; an order left marked would be turned away by ProcessPurchase when
    // it came back.
    known.endChecking(order);
    // Whatever the verdict, the purchase under way has ended.
    shell(game()).purchaseEnded.emit();
    if (!v.answered) {
        // Left open at the store, which delivers it again.
        game().log().write("Ошибка" + v.reason);
        return;
    }
    // An order granted while the check ran is only confirmed here, not granted twice.
    if (known.granted(order)) {
        controller_->confirmPendingPurchase(purchase);
        return;
    }
    if (!v.valid) {
        game().log().write("purchase refused, order " + order + ": " + v.reason);
        controller_->confirmPendingPurchase(purchase);
        return;
    }
    // consumed is tested first because guardHolds can set a ban as a side effect: an order already
    // consumed grants nothing here and must not trip it.
    if (!v.consumed && guardHolds(purchase.receipt.productId, v.grant)) {
        // The repeat guard bans and grants nothing now, but a paid order is never consumed
        // without its grant: left open at the store, it is granted at the next launch.
        game().log().write("order " + order + " held back by the repeat guard; left open");
        return;
    }
    if (v.consumed) {
        known.consumed(order);
        game().log().write("order " + order + " was granted already");
    } else {
        // Named before the grant's save, so that very save consumes it.
        known.grant(order);
        Grant(purchase.receipt.productId, v.grant);
    }
    controller_->confirmPendingPurchase(purchase);
}

// Product and contents are tested before guardTrips, which bans when it trips. An order with no
// coins and no item, such as one for noAds alone, never reaches it.
bool PurchaseManager::guardHolds(const std::string& id, const PurchaseGrant& grant) {
    const bool known =
        std::find(std::begin(kProducts), std::end(kProducts), id) != std::end(kProducts);
    return known && (grant.coins > 0 || !grant.item.empty()) && guardTrips();
}

// Trips when less than 4 seconds have passed since the stored time: 3.9 trips, exactly 4.0 does
// not. A missing or unreadable time counts as no earlier purchase.
bool PurchaseManager::guardTrips() {
    Game& g = game();
    PreferenceStore& prefs = g.prefs();
    if (!prefs.exists(keys::donatechas)) return false;
    const auto last = DateTime::parse(prefs.getString(keys::donatechas));
    if (!last) return false;
    // The whole elapsed time counts: 62 seconds apart is two purchases, not a repeat.
    if ((g.clock().now() - *last).totalSeconds() >= 4.0) return false;
    ban(g);
    return true;
}

// Clamps the coin amount into int range before use: -5 becomes 0 and 3000000000 becomes
// 2147483647. The bundle test, the grant and the summary all take the clamped value.
void PurchaseManager::Grant(const std::string& id, const PurchaseGrant& grant) {
    if (std::find(std::begin(kProducts), std::end(kProducts), id) == std::end(kProducts)) return;
    Game& g = game();
    // The amounts are the server's; the steps and their order are the game's.
    const int coins =
        static_cast<int>(std::clamp<long long>(grant.coins, 0, std::numeric_limits<int>::max()));
    if (id == Bundle_buy && (coins > 0 || !grant.item.empty())) shell(g).bundleBought.emit();
    // The namespace is spelled out because the parameter grant hides the function of that name.
    caseroll::grant(g, Granted{coins, grant.item, grant.noAds, grant.pass});
    shell(g).purchaseEnded.emit();
    if (std::string summary = grantSummary(g, coins, grant); !summary.empty())
        notices(g).tell(std::move(summary));
}

bool PurchaseManager::invoke(std::string_view op, std::string_view) {
    if (op == "Buy100")
        Buy100();
    else if (op == "Buy500")
        Buy500();
    else if (op == "Buy1000")
        Buy1000();
    else if (op == "Buy2000")
        Buy2000();
    else if (op == "Buyads")
        Buyads();
    else if (op == "Buytwelve")
        Buytwelve();
    else if (op == "Buybundle")
        Buybundle();
    else
        return false;
    return true;
}

}  // namespace caseroll
