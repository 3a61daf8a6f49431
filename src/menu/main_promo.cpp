// Promotional codes: the typed code is compared with the current code of fifteen backend slots,
// one request after another; the first slot that matches pays once per account.
#include <array>

#include "actions/redeem.hpp"
#include "menu/main_menu.hpp"
#include "net/endpoints.hpp"
#include "platform/runtime/game.hpp"
#include "state/game_data.hpp"
#include "state/messages.hpp"
#include "state/player_state.hpp"
#include "state/pref_keys.hpp"
#include "state/text.hpp"

namespace caseroll {

namespace {

struct PromoSlot {
    std::string_view routine;
    std::string_view slot;  // sent as text: "015" and "15" are different slots
    int coins;
};

// In the order they are asked; the routine names are the backend's history, not the order.
constexpr std::array<PromoSlot, 15> kSlots{{{"GetCode", "4", 5000},
                                            {"GetCode2", "5", 5000},
                                            {"GetCode3", "9", 5000},
                                            {"GetCode4", "10", 5000},
                                            {"GetCode5", "14", 10000},
                                            {"GetCode6", "15", 10000},
                                            {"GetCode7", "19", 10000},
                                            {"GetCode8", "20", 10000},
                                            {"GetCode9", "24", 20000},
                                            {"GetCode11", "015", 15000},
                                            {"GetCode12", "115", 15000},
                                            {"GetCode13", "125", 15000},
                                            {"GetCode14", "135", 15000},
                                            {"GetCode15", "145", 15000},
                                            {"GetCode10", "25", 30000}}};

}  // namespace

void MainMenu::SendPromoCode() {
    // The send control hides only when the first step runs; a second press before then must
    // not start a second chain.
    if (promoChecking_) return;
    if (inputpromo.text().empty()) {
        note(text(game(), msg::PromoEmpty));
        return;
    }
    promoChecking_ = true;
    startRoutine(kSlots[0].routine);
}

std::optional<Routine> MainMenu::promoRoutine(std::string_view name) {
    for (std::size_t i = 0; i < kSlots.size(); ++i)
        if (kSlots[i].routine == name) return promoStep(i);
    return std::nullopt;
}

Routine MainMenu::promoStep(std::size_t step) {
    Game& g = game();
    const PromoSlot& slot = kSlots[step];
    progbar.show();
    sendpromo.hide();
    vvestpromo.hide();
    auto req = g.http().post(endpoint::url(g.data().settings.backend, endpoint::Promo),
                             {{"Promo", std::string(slot.slot)}, {"Idpromo", "1"}});
    co_await waitDone(req);
    if (!req->ok()) {
        g.log().write("Ошибка" + req->error);
        // Nothing more is asked; the entry is offered again so the player can retry.
        closePromoEntry();
        co_return;
    }
    // Read anew at every step: the player may edit the field while the chain runs. A slot
    // that answers nothing holds no code and pays nothing.
    if (!req->body.empty() && inputpromo.text() == req->body) {
        CheckPromo(slot.coins, req->body);
        co_return;
    }
    if (step + 1 < kSlots.size()) {
        startRoutine(kSlots[step + 1].routine);
        co_return;
    }
    g.log().write("null");
    closePromoEntry();
    note(text(g, msg::PromoMissing));
}

void MainMenu::closePromoEntry() {
    promoChecking_ = false;
    vvestpromo.show();
    progbar.hide();
    inputpromooj.hide();
}

void MainMenu::CheckPromo(int money, const std::string& fromserver) {
    Game& g = game();
    const Redeemed r = redeem(playerState(g), fromserver, money);
    closePromoEntry();
    note(r == Redeemed::AlreadyUsed ? text(g, msg::PromoUsed)
                                    : text(g, msg::PromoOk) + std::to_string(money));
}

}  // namespace caseroll
