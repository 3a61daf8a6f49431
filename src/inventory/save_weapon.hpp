#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cards/card_face.hpp"
#include "inventory/holder_item.hpp"
#include "inventory/inventory_manager.hpp"
#include "platform/runtime/controller.hpp"
#include "state/record.hpp"

namespace caseroll {

struct RarityClass;

struct ItemsChange;

// The inventory list. Cards exist only for the rows in view: the page of the full list, of
// the rarity filtered for or of the search's matches. They follow the player's items through their
// change signal.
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
    // Each card gets the number (the place) of the item it shows.
    void SortFunc2();
    // Cards for the items at places j of the view with after < j < before, in order: the
    // whole list, the rarity filtered for or the matches of the search.
    void showPage(int after, int before);
    // How many items the view holds, over all its pages.
    std::size_t viewSize() const;
    void SearchWeap();
    void ViewSimple();
    void ViewAqua();
    void ViewBlue();
    void ViewPurple();
    void ViewPink();
    void ViewRed();
    void ViewAll();

    HolderItem* holderScript() const;

    // The cards in view, in list order; card k shows the item at place rows()[k].
    std::vector<ElementRef> itemHolderList;
    const std::vector<std::size_t>& rows() const { return rows_; }
    ElementRef holder;
    ElementRef cardTemplate;
    ElementRef Content, IF, dropLabel, showall1;
    // Says why the list is empty: no items yet, or none that match the search or filter.
    ElementRef invnote;
    int id = 0;
    int v = 0;
    // Handed to every card at its creation.
    CardPlaces places;

private:
    void viewRarity(const RarityClass& r);
    void closeDropdown();
    enum class Rows { Page, Filter, Search };

    void onItems(const ItemsChange& change);
    std::vector<std::size_t> view() const;
    std::vector<std::size_t> wantedRows() const;
    void showFirstPage();
    // Makes the cards show the wanted rows, reusing those there are.
    void refresh();
    // Cards for rows_[from] onwards.
    void addRows(std::size_t from);
    Picture pictureOf(const InvWeapon& item) const;
    // The last card is the one the rest of the game knows as the newest.
    void markLast();
    // Shows the note of an empty list exactly while the list on screen shows no card.
    void updateNote();

    std::optional<CardPictures> pictures_;
    Rows mode_ = Rows::Page;
    std::pair<int, int> page_{-1, InventoryManager::kPerPage};
    std::string filterType_;
    std::string searchText_;
    std::vector<std::size_t> rows_;
};

}  // namespace caseroll
