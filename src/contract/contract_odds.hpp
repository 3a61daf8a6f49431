#pragma once

#include <string>
#include <vector>

#include "platform/runtime/controller.hpp"

namespace caseroll {

// One result a contract can give, with its chance.
struct ContractChance {
    int catalogueId = 0;
    bool stattrack = false;
    std::string sprite, name;
    double chance = 0;
};

// The contract's possible results, shown once ten items are in place and before the exchange
// can be pressed: every row of the draw table for their rarity, each with its chance.
class ContractOdds final : public ControllerOf<ContractOdds> {
public:
    std::string_view className() const override { return "ContractOdds"; }
    void declare(Binder& b) override;
    void start() override;

    // Shows the results for the cards in the contract list, or hides them unless ten are in.
    void refresh();
    // Every result of ten items of this rarity and StatTrack state, table rows merged.
    std::vector<ContractChance> chances(const std::string& rarity, bool stattrack) const;

    std::vector<ContractChance> shownChances;
    ElementRef contractodds, contractoddsgrid, contractoddsitem, contractoddstitle;
};

}  // namespace caseroll
