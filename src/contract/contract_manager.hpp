#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "net/fair_seeds.hpp"
#include "platform/net/http.hpp"
#include "platform/runtime/controller.hpp"
#include "state/record.hpp"

namespace caseroll {

class HolderItem;

// The ten-for-one contract. An inventory card's place says its role: the inventory list
// ("Content2"), the selection list ("weap-list") or the contract list ("contract-list", at
// most ten cards, all of one rarity and one StatTrack state).
class ContractManager final : public ControllerOf<ContractManager> {
public:
    std::string_view className() const override { return "ContractManager"; }
    void declare(Binder& b) override;
    void start() override;
    void update() override;
    bool invoke(std::string_view op, std::string_view arg) override;

    void OtherTrash();
    void viewWeap();
    void viewAllAgain();
    // A press on an inventory card while the contract panel is shown.
    void pick(HolderItem& card);
    void GoObmen();
    void BackInv();
    void BackParent();
    void Advert();

    // Cards in the contract list, not counting those leaving at the end of the frame.
    std::size_t contractCount() const;
    // True from a pressed exchange until its roll seed came or the wait for it ended; the ten
    // stay in place and nothing is traded meanwhile.
    bool waitingForSeed() const override { return seedWait_.has_value(); }

    ElementRef weaplist, contractlist, Content, weapcontent, back, obmen;
    ElementRef contractdrop, dropim, upsmoke, downsmoke, dropname, blockimage, inventorypan;
    // The result's rarity line.
    ElementRef contractrarity;
    // Said while the exchange waits for its roll seed, where the exchange control was.
    ElementRef contractwaittext;
    ElementRef contracthint, contractrule, contractdropvalue;
    ElementRef InvAct, CaseAct, ContrAct, ShopAct;
    Picture Active, Noactive;

private:
    void showExchange();
    void showHint();
    std::vector<Element*> chosenCards() const;
    // Trades the ten for an item drawn from the roll seed, or from the local generator
    // without one.
    void exchange(const std::optional<FairRoll>& roll);
    void waitForSeed();
    // Every card outside the inventory list goes back into it, in the list's order.
    void allBack();
    void backInOrder();
    void closeViews();
    void inventoryMarks();
    void showResult(const InvWeapon& item);

    std::optional<SeedRequest> seedWait_;
};

}  // namespace caseroll
