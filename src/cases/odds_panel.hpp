#pragma once

#include <array>
#include <string>

#include "platform/runtime/controller.hpp"
#include "rules/case_odds.hpp"
#include "state/game_data.hpp"

namespace caseroll {

// The odds of a case before it is paid for: each rarity's chance per cell and every item the
// case can drop with its own chance, picture and value.
class OddsPanel final : public ControllerOf<OddsPanel> {
public:
    std::string_view className() const override { return "OddsPanel"; }
    void declare(Binder& b) override;
    void start() override;
    bool invoke(std::string_view op, std::string_view arg) override;

    void Show(int caseNumber);
    void Close();

    // The odds of a case as the roll draws them, StatTrack marks read from the cell templates.
    std::vector<RarityOdds> odds(int caseNumber);
    // Each rarity's chance in one line, for the confirmation of a paid opening.
    std::string summaryLine(int caseNumber);

    ElementRef oddspan, oddsblock, oddstitle, oddsgrid, oddsitem;
    std::vector<ElementRef> oddsrows;
    // The case the panel shows; -1 while closed.
    int shownCase = -1;
};

}  // namespace caseroll
