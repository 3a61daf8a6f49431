/*
 * Tells whether a text exactly equals one of the kPromoSlots entries.
 */
#include "config/promo_slots.hpp"

#include <algorithm>

namespace caseroll::server {

bool isPromoSlot(std::string_view text) {
    return std::find(kPromoSlots.begin(), kPromoSlots.end(), text) != kPromoSlots.end();
}

}  // namespace caseroll::server
