#pragma once

#include <vector>

#include "platform/runtime/controller.hpp"

namespace caseroll {

// The case list and the opening screen's controls: picking a case, the price test and the
// payment confirmation.
class casechoose final : public ControllerOf<casechoose> {
public:
    std::string_view className() const override { return "casechoose"; }
    void declare(Binder& b) override;
    void awake() override;
    void start() override;
    bool invoke(std::string_view op, std::string_view arg) override;

    void opencase(int k);
    void openscroll();
    void CloseDrop();
    void podtv(int i);
    // The x10 control: the same test and confirmation for ten openings at once.
    void podtv10(int i);
    void Ok();
    void cancel();
    // Too few coins for `price`: the note, the error sound and a window that says what is
    // missing and leads to the coin packs.
    void NoMoney(long long price = 0);
    // From that window to the coin-pack panel.
    void GetCoins();
    void showOpenControls(bool shown);
    // The odds panel of the case waiting for confirmation.
    void ShowOdds();

    // Coins a case costs; nothing for case 0 and unknown numbers.

    std::vector<ElementRef> b, opencasesbut;
    ElementRef caseslist, upline, opencasepan, casesopen, cross, podtvwin, blockim2;
    // The confirmation's line of rarity chances.
    ElementRef podtvodds;
    // The confirmation's question, naming the case and its price.
    ElementRef Sure;
    ElementRef nomoneywin, nomoneytext, nomoneyneed;
    int temp = 0;
    // How many openings the confirmation pays for: 1, or 10 after podtv10.
    int count = 1;

private:
    std::string confirmText(int i, int price);
};

}  // namespace caseroll
