// The purchase panel of the main screen: its Buy controls hand over to the purchase
// controller; the dimming cover is kept directly beneath the panel in front.
#include "menu/main_menu.hpp"
#include "platform/runtime/game.hpp"
#include "state/pref_keys.hpp"
#include "state/shell.hpp"

namespace caseroll {

// The request goes out through the shell's buyAsked signal, and the indicator is shown only after
// that. The purchaseEnded signal hides it again, and so does closing the panel.
void MainMenu::buy(std::string_view op, bool indicator) {
    shell(game()).buyAsked.emit(op);
    if (indicator) progressdonate.show();
}

void MainMenu::Buy100() {
    buy("Buy100", true);
}
void MainMenu::Buy500() {
    buy("Buy500", true);
}
void MainMenu::Buy1000() {
    buy("Buy1000", true);
}
void MainMenu::Buy2000() {
    buy("Buy2000", true);
}
void MainMenu::Buynoads() {
    // The name emitted here is "Buyads", while invokeDonate finds this control under "Buynoads";
    // the two are not interchangeable.
    buy("Buyads", true);
}
void MainMenu::Buytwelve() {
    buy("Buytwelve", true);
}
void MainMenu::Buybundle() {
    // This request leaves the indicator as it is, unlike the other Buy operations.
    buy("Buybundle", false);
}

void MainMenu::coverBeneath(const ElementRef& panel) {
    Element* cover = blockimage.get();
    Element* front = panel.get();
    // If either element is missing, the drawing order stays as it was.
    if (!cover || !front) return;
    game().scene().setSiblingIndex(*cover, front->siblingIndex() - 1);
}

void MainMenu::Donate() {
    donatpanel.show();
    blockimage.show();
    coverBeneath(donatpanel);
}

void MainMenu::DonateClose() {
    donatpanel.hide();
    blockimage.hide();
    progressdonate.hide();
}

// The cover is only moved here and in CloseDonateInfo, not shown or hidden, so both rely on Donate
// having shown it.
void MainMenu::OpenDonateInfo() {
    infodonat.show();
    coverBeneath(infodonat);
}

void MainMenu::CloseDonateInfo() {
    infodonat.hide();
    coverBeneath(donatpanel);
}

void MainMenu::purchaseIndicator(bool shown) {
    progressdonate.setShown(shown);
}

// Sets the marks directly, without reading the noads key; applyAdsState derives the same marks
// from that key.
void MainMenu::adsBought() {
    noad.hide();
    buyad.hide();
    boughtad.show();
    // The mark says what was bought: the full-screen ads stop, the banner stays.
    noadnote.hide();
    noadnotebought.show();
}

bool MainMenu::invokeDonate(std::string_view op) {
    static constexpr std::pair<std::string_view, void (MainMenu::*)()> kOps[] = {
        {"Buy100", &MainMenu::Buy100},
        {"Buy500", &MainMenu::Buy500},
        {"Buy1000", &MainMenu::Buy1000},
        {"Buy2000", &MainMenu::Buy2000},
        {"Buynoads", &MainMenu::Buynoads},
        {"Buytwelve", &MainMenu::Buytwelve},
        {"Buybundle", &MainMenu::Buybundle},
        {"Donate", &MainMenu::Donate},
        {"DonateClose", &MainMenu::DonateClose},
        {"OpenDonateInfo", &MainMenu::OpenDonateInfo},
        {"CloseDonateInfo", &MainMenu::CloseDonateInfo}};
    // Names are compared exactly and the search stops at the first match. A false result lets
    // invoke go on to the tab operations.
    for (const auto& [name, fn] : kOps)
        if (op == name) {
            (this->*fn)();
            return true;
        }
    return false;
}

}  // namespace caseroll
