#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "inventory/holder_item.hpp"
#include "platform/runtime/controller.hpp"
#include "state/record.hpp"

namespace caseroll {

struct RarityClass;

// The owned items: the entries and, parallel to them, the cards of the inventory list. Every
// change saves the record and rebuilds both lists from it through the load flow.
class SaveWeapon final : public ControllerOf<SaveWeapon> {
public:
    std::string_view className() const override { return "SaveWeapon"; }
    void declare(Binder& b) override;
    void awake() override;
    void start() override;
    void update() override;
    bool invoke(std::string_view op, std::string_view arg) override;

    // Keeps an item by its picture (a kept drop, the bundle's item): one entry per catalogue
    // entry of that picture, valued double when StatTrack; then save and rebuild.
    void SavingWeap2(const Picture& picture, bool stat);
    // SavingWeap2 for several items with one save and one rebuild.
    void SavingWeaps(const std::vector<std::pair<Picture, bool>>& items);
    // A shop purchase: b items of shop card i, valued at the dialog's unit price, with the
    // shop experience; then save and rebuild, and the dialog in use back to one unit.
    void SavingWeap(int i, int b, bool stattrack);
    // A contract result: the catalogue item `it` (it - 1000 for a StatTrack version) as item
    // number `id`, StatTrack valued double; contract experience, save, then the list rebuilt
    // from the record so no place of a consumed item stays behind. Returns the item added,
    // nothing when the catalogue lacks it.
    std::optional<InvWeapon> SavingWeap3(int it, int id, bool stat);
    // Removes every card, runs the load flow, then "WeapCount" := the number of entries.
    void Destroychild();
    // The rebuild that follows a save: empties both lists and builds them from the record
    // that save wrote.
    void rebuildAfterSave();
    // Card i and entry i get the number i.
    void SortFunc2();
    void SearchWeap();
    void ViewSimple();
    void ViewAqua();
    void ViewBlue();
    void ViewPurple();
    void ViewPink();
    void ViewRed();
    void ViewAll();

    // The load flow's card step: a card for the item under the list content, appended to the
    // card list, and the item appended to invitems as a fresh entry (not given away).
    void addCard(InvWeapon item, const Picture& picture);
    // Every small picture of that name, in set order (normally one); null when none.
    const std::vector<Picture>* picturesNamed(const std::string& name) const;
    HolderItem* holderScript() const;

    std::vector<InvWeapon> invitems;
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
    void rebuild();
    // A rebuild offers the previous cards for reuse, in order: most changes append or remove
    // an item, and copying thousands of unchanged cards again would not fit in a frame.
    void offerCards();
    Element* reuseCard(const InvWeapon& item, const Picture& picture);
    CardLook wanted_;  // the look reuseCard searches for
    Element* newCard();
    void dropUnusedCards();
    void dropSpares(std::size_t from, std::size_t to);

    // Cards of the previous build during one rebuild. Plain pointers are safe for that span:
    // removals wait for the end of the frame, and the list is emptied before the rebuild ends.
    struct Spare {
        Element* card;
        HolderItem* holder;
    };
    std::unordered_map<std::string, std::vector<Picture>> byName_;
    std::vector<Spare> spare_;
    std::size_t spareAt_ = 0;
    int misses_ = 0;
};

}  // namespace caseroll
