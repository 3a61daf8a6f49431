#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "cards/card_face.hpp"

#include "net/fair_seeds.hpp"
#include "platform/net/http.hpp"
#include "platform/runtime/controller.hpp"
#include "state/record.hpp"

namespace caseroll {

// The ten-for-one contract. It shows the contract's choice of the owned items with cards of
// its own: the selection list ("weap-list") has cards only for its rows in view, the contract
// list ("contract-list") one for each of at most ten items of one rarity and one StatTrack
// state. A card's press names the place of its item.
class ContractManager final : public ControllerOf<ContractManager> {
public:
    std::string_view className() const override { return "ContractManager"; }
    void declare(Binder& b) override;
    void start() override;
    void awake() override;
    void update() override;
    bool invoke(std::string_view op, std::string_view arg) override;

    void OtherTrash();
    void viewWeap();
    void viewAllAgain();
    // A press on the card of the item at this place, in either list.
    void pickCard(std::size_t place);
    void GoObmen();
    void BackInv();
    void BackParent();
    void Advert();

    // Cards in the contract list, not counting those leaving at the end of the frame.
    std::size_t contractCount() const;
    // True from a pressed exchange until its roll seed came or the wait for it ended; the ten
    // stay in place and nothing is traded meanwhile.
    bool waitingForSeed() const override { return seedWait_.has_value(); }

    ElementRef weaplist, contractlist, Content, weapcontent, back, obmen, cardTemplate;
    ElementRef contractdrop, dropim, upsmoke, downsmoke, dropname, blockimage, inventorypan;
    // The result's rarity line and StatTrack mark.
    ElementRef contractrarity, itemStatTrack;
    // Said while the exchange waits for its roll seed, where the exchange control was.
    ElementRef contractwaittext;
    ElementRef contracthint, contractrule, contractdropvalue;
    ElementRef InvAct, CaseAct, ContrAct, ShopAct;
    Picture Active, Noactive;

    // The cards of the selection list and of the contract list, in their lists' order.
    const std::vector<ElementRef>& selectionCards() const { return listCards_; }
    const std::vector<ElementRef>& contractCards() const { return chosenCards_; }

    // How many cards the selection list has at most: a card for each place of the rows in
    // view, a row cut by either edge included.
    std::size_t cardsInView() const;

private:
    void showExchange();
    void showHint();
    // Makes the lists show the contract's choice; the selection list from its first row in
    // view.
    void refreshLists();
    void fillCards(std::vector<ElementRef>& cards, Element& list,
                   const std::vector<std::size_t>& places, std::size_t from, std::size_t count,
                   float offset);
    // The first row of the selection list in view, from how far the list has scrolled.
    std::size_t firstRowInView() const;
    // Trades the ten for an item drawn from the roll seed, or from the local generator
    // without one.
    void exchange(const std::optional<FairRoll>& roll);
    void waitForSeed();
    void closeViews();
    void inventoryMarks();
    void showResult(const InvWeapon& item);

    std::optional<SeedRequest> seedWait_;
    std::vector<ElementRef> listCards_, chosenCards_;
    std::size_t firstRow_ = 0;
    float listTop_ = 0;
    float listHeight_ = 0;
    std::optional<CardPictures> pictures_;
};

}  // namespace caseroll
