#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rules/item_text.hpp"

namespace caseroll {

// One owned item. knifeID is its position in the inventory, renumbered after every change;
// it is not the catalogue id.
struct InvWeapon {
    std::int32_t knifeID = 0;
    ItemText SpriteName;
    std::int32_t knifePrice = 0;
    bool bought = false;
    bool stattrack = false;
    std::string type;
    ItemText weapName;

    InvWeapon() = default;
    InvWeapon(ItemText NewName, std::int32_t NewId, std::string Newtype, ItemText newNameWeap,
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

// One case as data/cases.json gives it.
struct CaseData {
    int number = 0;
    std::string name;
    int price = 0;
    std::string picture;
    WScript pools;
    // The case's large-picture array (weaps0 .. weaps3), by small-picture name.
    std::vector<std::string> large;
};

// The last catalogue entry whose picture name matches; null when there is none.
const Knifes* catalogueBySprite(const std::vector<Knifes>& catalogue, std::string_view sprite);
// The last catalogue entry with that id; null when there is none.
const Knifes* catalogueById(const std::vector<Knifes>& catalogue, int id);

}  // namespace caseroll
