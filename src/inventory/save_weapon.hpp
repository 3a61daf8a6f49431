#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "inventory/holder_item.hpp"
#include "platform/runtime/controller.hpp"
#include "state/record.hpp"

namespace caseroll {

struct RarityClass;

struct ItemsChange;

// The inventory list: one card per owned item, in the order of the player's items, kept in
// step with them through their change signal.
class SaveWeapon final : public ControllerOf<SaveWeapon> {
public:
    std::string_view className() const override { return "SaveWeapon"; }
    void declare(Binder& b) override;
    void awake() override;
    void start() override;
    void update() override;
    bool invoke(std::string_view op, std::string_view arg) override;

    // Removes every card (the items stay), runs the load flow, then "WeapCount" := the number
    // of items.
    void Destroychild();
    // Card i gets the number i.
    void SortFunc2();
    void SearchWeap();
    void ViewSimple();
    void ViewAqua();
    void ViewBlue();
    void ViewPurple();
    void ViewPink();
    void ViewRed();
    void ViewAll();

    // Every small picture of that name, in set order (normally one); null when none.
    const std::vector<Picture>* picturesNamed(const std::string& name) const;
    HolderItem* holderScript() const;

    // Card i shows the player's item i.
    std::vector<ElementRef> itemHolderList;
    ElementRef holder;
    ElementRef cardTemplate;
    ElementRef Content, IF, dropLabel, itemStatTrack, showall1;
    // Says why the list is empty: no items yet, or none that match the search or filter.
    ElementRef invnote;
    PictureSet sprites;
    int id = 0;
    int v = 0;
    // Handed to every card at its creation.
    CardPlaces places;

private:
    void viewRarity(const RarityClass& r);
    void closeDropdown();
    void onItems(const ItemsChange& change);
    void rebuildCards();
    void addCards(std::size_t from);
    void removeCards(const std::vector<std::size_t>& places);
    // The last card is the one the rest of the game knows as the newest.
    void markLast();

    std::unordered_map<std::string, std::vector<Picture>> byName_;
};

}  // namespace caseroll
