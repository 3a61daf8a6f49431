#pragma once

#include <string>

namespace caseroll {

class PlayerState;

enum class Redeemed { Granted, AlreadyUsed };

// A promotional code the server accepted, worth `coins`: granted once, the code kept as
// redeemed, one save; a code redeemed before changes nothing.
Redeemed redeem(PlayerState& state, const std::string& code, int coins);

}  // namespace caseroll
