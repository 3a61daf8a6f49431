/*
 * Runs the case list, the opening screen's controls and the windows that confirm a payment or
 * report too few coins. podtv and podtv10 test the price, keep the case in temp and the number of
 * openings in count, and show the confirmation. Ok then closes the windows and hands the case to
 * CaseScript, or to QuickOpen for ten. A free opening goes to Ok without the confirmation.
 */
#include "cases/case_choose.hpp"

#include <cstdlib>
#include <string>

#include "cases/case_script.hpp"
#include "cases/odds_panel.hpp"
#include "cases/quick_open.hpp"
#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"
#include "rules/prices.hpp"
#include "state/game_data.hpp"
#include "state/messages.hpp"
#include "state/notices.hpp"
#include "state/pref_keys.hpp"
#include "state/shell.hpp"
#include "state/text.hpp"

namespace caseroll {

void casechoose::declare(Binder& bind) {
    bind.refs("b", b);
    bind.refs("opencasesbut", opencasesbut);
    for (auto [field, ref] : {std::pair{"caseslist", &caseslist},
                              {"upline", &upline},
                              {"opencasepan", &opencasepan},
                              {"casesopen", &casesopen},
                              {"cross", &cross},
                              {"podtvwin", &podtvwin},
                              {"blockim2", &blockim2},
                              {"podtvodds", &podtvodds},
                              {"Sure", &Sure}})
        bind.ref(field, *ref);
    bind.optionalRef("nomoneywin", nomoneywin);
    bind.optionalRef("nomoneytext", nomoneytext);
    bind.optionalRef("nomoneyneed", nomoneyneed);
}

void casechoose::awake() {
    // Connected before any start: the shell's first tab comes in its start.
    shell(game()).tabSwitched.connect(lifetime(), [this] {
        // Empty when a tab comes before CaseScript's start, which sets the slot; the panel is then
        // hidden. A running roll or a wait for a seed keeps it open.
        const CaseScript* cs = game().slot<CaseScript>().get();
        if (!cs || !(cs->opencase || cs->waitingForSeed())) opencasepan.hide();
    });
}

void casechoose::start() {
    // CaseScript reaches this object through the slot to hide the Open controls while it waits or
    // rolls.
    game().slot<casechoose>().set(this);
    Shell& s = shell(game());
    s.rewardVideoStarted.connect(lifetime(), [this](int caseNumber) {
        // The index in b is the case number; a number outside b hides them all.
        for (std::size_t i = 0; i < b.size(); ++i) b[i].setShown(static_cast<int>(i) == caseNumber);
        // The strip's screen was hidden by the last close; the free roll must be seen.
        casesopen.show();
        cross.show();
    });
    s.caseListHidden.connect(lifetime(), [this] { caseslist.hide(); });
    podtvwin.hide();
    nomoneywin.hide();
    blockim2.hide();
    for (const auto& e : b) e.hide();
}

void casechoose::showOpenControls(bool shown) {
    for (const auto& e : opencasesbut) e.setShown(shown);
}

void casechoose::opencase(int k) {
    for (std::size_t i = 0; i < b.size(); ++i) b[i].setShown(static_cast<int>(i) == k);
    openscroll();
}

void casechoose::openscroll() {
    opencasepan.show();
    casesopen.show();
    caseslist.hide();
    upline.hide();
    cross.show();
    showOpenControls(true);
}

void casechoose::CloseDrop() {
    // The close control lies above the dialogs' shade: its dialogs close with the screen.
    cancel();
    for (const auto& e : b) e.hide();
    caseslist.show();
    // Back on the list: its heading returns and the case screen's close control goes with it.
    upline.show();
    cross.hide();
}

void casechoose::podtv(int i) {
    // cancel leaves count as it was, so after a cancelled podtv10 it is still 10 and Ok would open
    // ten.
    count = 1;
    showOpenControls(false);
    PreferenceStore& prefs = game().prefs();
    if (prefs.getInt(keys::Free) == 1) {
        temp = i;
        Ok();
        return;
    }
    const int price = casePrice(game().data().cases, i);
    if (price == 0) return;
    if (prefs.getInt(keys::Coins) < price) {
        NoMoney(price);
        return;
    }
    temp = i;
    Sure.setText(confirmText(i, price));
    OddsPanel* odds = game().controller<OddsPanel>();
    // Without an odds panel the line is emptied, so it does not keep an earlier case's chances.
    podtvodds.setText(odds ? odds->summaryLine(i) : std::string());
    podtvwin.show();
    blockim2.show();
}

void casechoose::podtv10(int i) {
    showOpenControls(false);
    PreferenceStore& prefs = game().prefs();
    const int price = casePrice(game().data().cases, i);
    // Tested before the free check, unlike in podtv: a case without a price does not open ten
    // here, even when openings are free.
    if (price == 0) return;
    count = 10;
    temp = i;
    if (prefs.getInt(keys::Free) == 1) {
        Ok();
        return;
    }
    // Worked out in 64 bits: a price of 300000000 gives 3000000000, which is past the range of a
    // 32-bit int.
    if (static_cast<long long>(prefs.getInt(keys::Coins)) < 10LL * price) {
        NoMoney(10LL * price);
        return;
    }
    // This int product cannot overflow, as the test above let through only totals within the int
    // balance.
    Sure.setText(confirmText(i, 10 * price));
    OddsPanel* odds = game().controller<OddsPanel>();
    podtvodds.setText(odds ? odds->summaryLine(i) : std::string());
    podtvwin.show();
    blockim2.show();
}

// The confirmation names the case and its price.
std::string casechoose::confirmText(int i, int price) {
    std::string name;
    // The last case with the number wins; with no match the name stays empty.
    for (const CaseData& c : game().data().cases)
        if (c.number == i) name = c.name;
    return filledIn(text(game(), msg::ConfirmOpen),
                    {{"{case}", name}, {"{price}", std::to_string(price)}});
}

void casechoose::ShowOdds() {
    if (OddsPanel* odds = game().controller<OddsPanel>()) odds->Show(temp);
}

void casechoose::NoMoney(long long price) {
    Game& g = game();
    notices(g).tell(text(g, msg::NoCoins), Cue::Error);
    if (!nomoneywin) return;
    nomoneytext.setText(text(g, msg::NoCoins));
    nomoneyneed.setText(filledIn(text(g, msg::NoCoinsNeed),
                                 {{"{price}", std::to_string(price)},
                                  {"{coins}", std::to_string(g.prefs().getInt(keys::Coins))}}));
    // The case screen keeps its Open controls, beneath the window's shade.
    showOpenControls(true);
    nomoneywin.show();
    blockim2.show();
}

void casechoose::GetCoins() {
    cancel();
    shell(game()).coinsPageAsked.emit();
}

void casechoose::cancel() {
    showOpenControls(true);
    podtvwin.hide();
    nomoneywin.hide();
    blockim2.hide();
}

void casechoose::Ok() {
    // Closes the windows and shows the Open controls but leaves temp and count alone, so both
    // still hold the choice.
    cancel();
    if (count == 10) {
        // Back to one before the opening, so the ten apply to this confirmation only.
        count = 1;
        if (QuickOpen* quick = game().controller<QuickOpen>()) quick->openTen(temp);
        return;
    }
    // Nothing is charged here: caseBttn leads to the payment when the roll starts, after any wait
    // for a seed.
    if (CaseScript* cs = game().slot<CaseScript>().get()) cs->caseBttn(temp);
}

bool casechoose::invoke(std::string_view op, std::string_view arg) {
    // An argument that does not start with a number gives 0.
    const int n = std::atoi(std::string(arg).c_str());
    if (op == "opencase")
        opencase(n);
    else if (op == "openscroll")
        openscroll();
    else if (op == "CloseDrop")
        CloseDrop();
    else if (op == "podtv")
        podtv(n);
    else if (op == "podtv10")
        podtv10(n);
    else if (op == "Ok")
        Ok();
    else if (op == "GetCoins")
        GetCoins();
    else if (op == "cancel")
        cancel();
    else if (op == "ShowOdds")
        ShowOdds();
    else
        return false;
    return true;
}

}  // namespace caseroll
