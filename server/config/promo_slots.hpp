#pragma once

#include <array>
#include <string_view>

namespace caseroll::server {

// The "Promo" texts the game asks for, in the order it asks: slot n is kPromoSlots[n - 1].
// They are matched as text, so "015" and "15" are different slots.
inline constexpr std::array<std::string_view, 15> kPromoSlots = {
    "4", "5", "9", "10", "14", "15", "19", "20", "24", "015", "115", "125", "135", "145", "25"};

bool isPromoSlot(std::string_view text);

}  // namespace caseroll::server
