#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/time/date_time.hpp"

namespace caseroll {

// One owned item. knifeID is its position in the inventory, renumbered after every change;
// it is not the catalogue id.
struct InvWeapon {
    std::int32_t knifeID = 0;
    std::string SpriteName;
    std::int32_t knifePrice = 0;
    bool bought = false;
    bool stattrack = false;
    std::string type;
    std::string weapName;

    InvWeapon() = default;
    InvWeapon(std::string NewName, std::int32_t NewId, std::string Newtype, std::string newNameWeap,
              std::int32_t newknifePrice, bool stat)
        : knifeID(NewId),
          SpriteName(std::move(NewName)),
          knifePrice(newknifePrice),
          stattrack(stat),
          type(std::move(Newtype)),
          weapName(std::move(newNameWeap)) {}
    bool operator==(const InvWeapon&) const = default;
};

// One catalogue entry; note the StatTrack flag is spelled statrack here.
struct Knifes {
    std::int32_t knifeID = 0;
    std::string SpriteName;
    std::int32_t knifePrice = 0;
    bool bought = false;
    bool statrack = false;
    std::string type;
    std::string weapName;
};

// One redeemed promotional code.
struct promolist {
    std::int32_t boolean = 0;
    std::string name;
    bool operator==(const promolist&) const = default;
};

// The picture pools of one case, one list of small-picture names per rarity.
struct WScript {
    std::vector<std::string> simpleW, aquaW, blueW, fioletW, pinkW, redW;
};

// The pictures a rolled strip cell of class c (0 purple, 1 pink, 2 red) draws from.
inline const std::vector<std::string>& rolledPool(const WScript& pools, int c) {
    return c == 0 ? pools.fioletW : (c == 1 ? pools.pinkW : pools.redW);
}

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
