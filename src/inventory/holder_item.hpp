#pragma once

#include <array>
#include <cstring>
#include <string>

#include "platform/runtime/controller.hpp"
#include "state/record.hpp"

namespace caseroll {

// What a card needs from around the list. The list binds these once and hands them to every
// card, so a new card never searches the whole scene (with thousands of cards that search
// would make every rebuild quadratic).
struct CardPlaces {
    ElementRef leftblock, upblock;  // the main menu's blockers, shown while a window is open
    ElementRef inventorypan;        // the open window and its blocker go here
    ElementRef content;             // the list content that holds the cards
    ElementRef Example1;            // where the open window is placed
    ElementRef blockImage;          // template of the blocker behind the open window
    ElementRef contrpan;            // the contract panel, which hides the list's note
    ElementRef sellWindow;          // the one sell window every card opens
};

// Everything a card shows, in one piece held inside the card: a rebuild compares thousands of
// cards, and a separate buffer per card would cost a cache miss each. A look that does not
// fit is never equal to anything, so such cards are simply built afresh.
struct CardLook {
    static constexpr std::size_t kCapacity = 120;
    std::array<char, kCapacity> bytes{};
    std::size_t size = 0;
    bool fits = false;

    bool operator==(const CardLook& o) const {
        return fits && o.fits && size == o.size &&
               std::memcmp(bytes.data(), o.bytes.data(), size) == 0;
    }
};

class SellWindow;
struct CardFace;

// One owned item in the inventory list. Pressing it opens the list's one sell window for its
// item.
class HolderItem final : public ControllerOf<HolderItem> {
public:
    std::string_view className() const override { return "HolderItem"; }
    void declare(Binder& b) override;
    void awake() override;
    void start() override;
    bool invoke(std::string_view op, std::string_view arg) override;

    // Shows the item: tag, fields, price, picture and StatTrack labels.
    void fill(const InvWeapon& item, const Picture& picture);
    // Everything fill puts on a card, as one text: cards that show the same are alike.
    static void describe(CardLook& out, const InvWeapon& item, const Picture& picture);
    // True when fill made this card show what the description says, so a rebuild may keep the
    // card instead of copying a new one.
    bool shows(const CardLook& look) const { return look == shown_; }
    // Closes the sell window when it is open for this card, without a sound: the card is about
    // to show another item or to go.
    void closeSellWindow();
    // The name as the inventory search compares it.
    const std::string& searchName() const { return searchName_; }

    void ViewBuy();
    void CancelBuy();
    void SellWeap();
    void Destroy();

    int itemID = 0;
    int OldID = 0;
    bool stattrack = false;
    std::string weapName;
    std::string SpriteName;
    ElementRef itemImage, itemPrice, itemStat, itemStat2;
    ElementRef itemSale;    // what selling pays, under the value
    ElementRef sellbutton;  // the sell window, which every card shares
    // The item's name and its rarity on the card.
    ElementRef itemName, itemRarity;

private:
    // What selling pays, written under the value in the current language; -1 before a fill.
    int salePrice_ = -1;
    void writeSale();
    SellWindow* window() const;
    CardFace face() const;

    CardPlaces places_;
    std::string searchName_;
    CardLook shown_;  // what fill made the card show
};

// The sale of the item at `place` from the inventory, with its note and sound; the list goes
// back to page one. False when there is no such item.
bool sellFromInventory(Game& game, std::size_t place);

}  // namespace caseroll
