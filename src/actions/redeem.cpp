/*
 * Credits a promotional code's coins once, testing the kept codes before changing anything and
 * saving coins and code together.
 */
#include "actions/redeem.hpp"

#include "state/player_state.hpp"

namespace caseroll {

Redeemed redeem(PlayerState& state, const std::string& code, int coins) {
    if (state.redeemed(code)) return Redeemed::AlreadyUsed;
    state.addCoins(coins);
    state.addPromoCode(code);
    state.save();
    return Redeemed::Granted;
}

}  // namespace caseroll
