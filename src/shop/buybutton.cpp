/*
 * Runs a shop card's purchase dialog: invoke routes the controls' operations to handlers that
 * step, correct or buy the quantity. The text field holds that quantity, so each handler parses it
 * afresh, and showQuantity writes it back together with the total. Buying passes every entry of
 * the shop's knifelist with this id to buy and tells the player the outcome.
 */
#include "shop/buybutton.hpp"

#include <algorithm>
#include <charconv>
#include <vector>

#include "actions/buy.hpp"
#include "platform/runtime/game.hpp"
#include "shop/knifeshop.hpp"
#include "state/messages.hpp"
#include "state/notices.hpp"
#include "state/player_state.hpp"
#include "state/text.hpp"

namespace caseroll {

namespace {

constexpr int kMaxQuantity = 20;

// The whole text must be one int: "12a", " 5", "+5" and numbers too large for int give nothing,
// while "-5" parses, so callers check the range themselves.
std::optional<int> wholeNumber(std::string_view text) {
    int n = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, n);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return n;
}

}  // namespace

void Buybutton::belongsTo(std::string cardId, ElementRef quantityField, ElementRef total) {
    owner_ = std::move(cardId);
    IF = quantityField;
    cost = total;
}

void Buybutton::start() {
    IF.setText("1");
}

bool Buybutton::invoke(std::string_view op, std::string_view arg) {
    // The dialog's controls carry "<card> [k]"; a dialog declines another card's controls.
    const auto space = arg.find(' ');
    // With "card7 2" the card is "card7" and rest is "2"; without a space the whole argument is
    // the card.
    const std::string_view card = arg.substr(0, space);
    const std::string_view rest = space == std::string_view::npos ? "" : arg.substr(space + 1);
    // An empty owner or an empty card matches anything.
    if (!owner_.empty() && !card.empty() && card != owner_) return false;
    if (op == "PlusWeap")
        PlusWeap();
    else if (op == "MinusWeap")
        MinusWeap(wholeNumber(rest).value_or(0));
    else if (op == "DelNull")
        DelNull();
    else if (op == "BuyKnife")
        BuyKnife();
    else
        return false;
    return true;
}

std::optional<int> Buybutton::quantity() const {
    return wholeNumber(IF.text());
}

void Buybutton::showQuantity(int q) {
    IF.setText(std::to_string(q));
    cost.setText(std::to_string(temp * q));
}

void Buybutton::reset() {
    showQuantity(1);
}

// At 20 or above the quantity stays as it is, but the click still sounds.
void Buybutton::PlusWeap() {
    const auto q = quantity();
    if (!q)
        IF.setText("1");
    else if (*q < kMaxQuantity)
        showQuantity(*q + 1);
    notices(game()).play(Cue::Click);
}

// A missing or unreadable k arrives as 0 and clicks; any other k steps down silently. The quantity
// never steps below 1, and text that is no number is left alone.
void Buybutton::MinusWeap(int k) {
    if (const auto q = quantity(); q && *q > 1) showQuantity(*q - 1);
    if (k == 0) notices(game()).play(Cue::Click);
}

void Buybutton::DelNull() {
    const auto q = quantity();
    // What is not a number stays as typed, and the player is told; Buy then does nothing.
    if (!q) {
        if (!IF.text().empty()) notices(game()).tell(text(game(), msg::QuantityNotNumber));
        return;
    }
    // A typed 25 becomes 20 and -3 becomes 1, both with a message.
    const int kept = std::clamp(*q, 1, kMaxQuantity);
    showQuantity(kept);
    // "0" becomes "1" as a matter of course; a number out of range is corrected with a word.
    if (*q != kept && *q != 0)
        notices(game()).tell(
            filledIn(text(game(), msg::QuantityRange), {{"{q}", std::to_string(kept)}}));
}

void Buybutton::BuyKnife() {
    Game& g = game();
    const auto parsed = quantity();
    // The field is checked again here because it can still hold text that DelNull left or never
    // corrected.
    if (!parsed || *parsed < 1 || *parsed > kMaxQuantity) {
        notices(g).tell(text(g, msg::QuantityNotNumber), Cue::Error);
        return;
    }
    const int q = *parsed;
    Knifeshop* shop = g.slot<Knifeshop>().get();
    if (!shop) return;
    Notices& tell = notices(g);
    // Entries that share the id are each charged in turn against the coins left.
    for (const Knifes& entry : shop->knifelist) {
        if (entry.knifeID != KnifeId) continue;
        const int unit = entry.knifePrice;
        const int total = unit * q;
        const ShopOffer offer{entry.SpriteName, entry.type, entry.weapName, unit, entry.statrack};
        if (buy(g, offer, q) == Bought::Done) {
            tell.adMoment();
            tell.tell(entry.weapName + " (" + std::to_string(q) + text(g, msg::ItemBought) +
                          std::to_string(total),
                      Cue::Buy);
            // The slot may be empty or hold another dialog than this one. Its reset shows its own
            // temp as the total, so the unit price is written after it.
            if (Buybutton* inUse = g.slot<Buybutton>().get()) {
                inUse->reset();
                inUse->IF.setText("1");
                inUse->cost.setText(std::to_string(unit));
            }
        } else {
            g.log().write("NOT ENOUGH MONEY!");
            tell.tell(text(g, msg::NoCoins), Cue::Error);
        }
    }
}

}  // namespace caseroll
