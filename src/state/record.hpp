#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/time/date_time.hpp"
#include "rules/items.hpp"

namespace caseroll {

// The player record. Field order is the order of the JSON text.
struct SaveData {
    std::vector<InvWeapon> shopList;
    std::vector<promolist> promo;
    std::int32_t rank = 0;
    std::int32_t exp = 0;
    std::int32_t money = 0;
    std::int32_t weaps = 0;
    std::int32_t cases = 0;
    std::int32_t donate = 0;
    std::int32_t ads = 0;
    std::int32_t free = 0;
    std::int32_t ban = 0;
    std::string name;
    std::string name2;
    // Kept in memory only: the writer has no date-time form, so it never reaches the text.
    DateTime lastdate;
    std::string timetwelve;
};

}  // namespace caseroll
