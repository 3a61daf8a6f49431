#pragma once

#include <string>
#include <vector>

#include "platform/runtime/controller.hpp"
#include "state/record.hpp"

namespace caseroll {

struct RarityClass;
class ItemHolder;

// The shop's catalogue cards, which are also the game's table of items: card i belongs to
// catalogue entry i. The list is built once per run; views and the search only show or hide.
class Knifeshop final : public ControllerOf<Knifeshop> {
public:
    std::string_view className() const override { return "Knifeshop"; }
    void declare(Binder& b) override;
    void awake() override;
    void start() override;
    bool invoke(std::string_view op, std::string_view arg) override;

    // Takes the pictures, registers the shop and builds the list unless the content already
    // holds it; runs at the main screen's creation and again on the first frame.
    void setUp();
    void FillList();
    void SearchWeap();
    void ViewSimple();
    void ViewAqua();
    void ViewBlue();
    void ViewPurple();
    void ViewPink();
    void ViewRed();
    void ViewAll();

    // Card i of the list; null outside it.
    ItemHolder* card(std::size_t i) const;
    // The last card showing this catalogue id; null when none does.
    ItemHolder* cardById(int id) const;

    std::vector<Knifes> knifelist;
    std::vector<ElementRef> itemHolderList;
    std::vector<ElementRef> buyButtonList;
    ElementRef holder;
    ElementRef cardTemplate, Content, IF, labeltxt, inventorypan, showall1;
    PictureSet sprites;
    int v = 0;

private:
    void viewRarity(const RarityClass& r);
    void closeDropdown();
};

}  // namespace caseroll
