#pragma once

#include <string>

#include "core/items.hpp"
#include "platform/runtime/controller.hpp"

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
    ElementRef contrpan;            // the contract panel; while it is shown a press belongs to it
};

// One owned item in the inventory list. Its sell window ("Sell") is its child while closed and
// lives under the inventory screen while open.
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
    static void describe(std::string& out, const InvWeapon& item, const Picture& picture);
    // True when fill made this card show what the description says, so a rebuild may keep the
    // card instead of copying a new one.
    bool shows(std::string_view description) const { return description == shown_; }
    bool windowClosed() const;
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
    ElementRef sellbutton, cost, TempText1, TempText2, itemim2, upsmoke, downsmoke;
    ElementRef temp;

private:
    void closeWindow();
    void sellAndClose();
    bool inContract() const;

    CardPlaces places_;
    // What fill made the card show, in one piece: a rebuild compares thousands of cards, and
    // one buffer per card is what keeps that within a frame.
    std::string shown_;
    std::string searchName_;
};

}  // namespace caseroll
