#pragma once

#include <string>
#include <vector>

#include "platform/runtime/controller.hpp"
#include "state/record.hpp"

namespace caseroll {

struct RarityClass;
class ItemHolder;

// The shop's list of catalogue entries. Cards exist only for the rows in view of its scroll
// view: of a page, of the rarity filtered for or of the search's matches. Card k shows the
// entry at catalogue place rows()[k].
class Knifeshop final : public ControllerOf<Knifeshop> {
public:
    std::string_view className() const override { return "Knifeshop"; }
    void declare(Binder& b) override;
    void awake() override;
    void start() override;
    void update() override;
    bool invoke(std::string_view op, std::string_view arg) override;

    // Takes the pictures, registers the shop and makes the cards of the view unless they are
    // made; runs at the main screen's creation and again on the first frame.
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
    // The view of page p (counted from 1): its entries, bought or not.
    void showPage(int p);

    // The catalogue places the view holds, over all its rows, in list order.
    const std::vector<std::size_t>& view() const { return view_; }
    const std::vector<std::size_t>& rows() const { return rows_; }
    // Card k of those in view; null outside them.
    ItemHolder* card(std::size_t k) const;
    // The card in view showing this catalogue id; null when none does.
    ItemHolder* cardById(int id) const;

    std::vector<Knifes> knifelist;
    std::vector<ElementRef> itemHolderList;
    ElementRef holder;
    ElementRef cardTemplate, Content, IF, labeltxt, inventorypan, showall1;
    PictureSet sprites;
    int v = 0;

private:
    void viewRarity(const RarityClass& r);
    void closeDropdown();
    void showView(std::vector<std::size_t> places);
    // The rows of the list the scroll view shows, as [first, end).
    std::pair<std::size_t, std::size_t> rowsInView() const;
    // Makes the cards show the rows in view, reusing those there are.
    void refresh();
    // A card's dialog open in the shop panel goes back to its card before the card changes.
    void closeDialogOf(ItemHolder& card);

    std::vector<std::size_t> view_;
    std::vector<std::size_t> rows_;
    std::pair<std::size_t, std::size_t> shownRows_{0, 0};
    float listTop_ = 0;
    float listHeight_ = 0;
    bool made_ = false;
};

}  // namespace caseroll
