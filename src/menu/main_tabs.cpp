// The main screen's tabs, sub-tabs, pop-ups and links.
#include <array>

#include "menu/main_menu.hpp"
#include "platform/runtime/game.hpp"
#include "state/game_data.hpp"
#include "state/pref_keys.hpp"
#include "state/shell.hpp"

namespace caseroll {

// Removes the card block left in the inventory or shop panel. A missing or hidden panel is
// skipped, so this has to run before a tab switch hides the panel being left; switchTab calls it
// first.
void MainMenu::DestroyBlock() {
    // At most one card block each, and only where the panel is shown.
    for (const ElementRef& holder : {inventorypanel, shop}) {
        Element* e = holder.get();
        if (!e || !e->shown()) continue;
        for (const auto& child : e->children())
            if (child->name() == "blockimage(Clone)" && !child->removalPending()) {
                // The loop ends right after the removal, so it does not go on through a child list
                // that the removal may have changed.
                game().scene().remove(*child);
                break;
            }
    }
}

void MainMenu::closeDropdown() {
    // An open list is a top-level child of the canvas; a search of the whole scene would visit
    // every inventory card on every tab press.
    Element* canvas = game().scene().findTopLevel("Canvas");
    if (Element* list = canvas ? canvas->findChild("Dropdown List") : nullptr)
        game().scene().remove(*list);
}

// Marks one sub-tab active by comparing the enum value with the index, so the order of marks must
// match the SubTab values. A value outside 0 to 3 sets all four to Noactive, while Keep leaves
// them as they were.
void MainMenu::setSubTabs(SubTab active) {
    if (active == SubTab::Keep) return;
    const std::array<ElementRef, 4> marks{CaseAct, ShopAct, InvAct, ContrAct};
    for (std::size_t i = 0; i < marks.size(); ++i)
        marks[i].setPicture(static_cast<std::size_t>(active) == i ? Active : Noactive);
}

// Whether the contract was open is read from contrpan itself, so this must run before that panel
// is hidden; afterwards it would return without a signal.
void MainMenu::leaveContract() {
    if (!contrpan.shown()) return;
    shell(game()).contractLeft.emit();
}

// tabSwitched goes out on each call, also when the case tab itself opens; held only decides what
// the three case elements are told.
void MainMenu::holdCaseTab(bool held) {
    shell(game()).tabSwitched.emit();
    for (const ElementRef& ref : {opencasepan, dropPan, quickopen})
        if (Element* e = ref.get()) e->setHeld(held);
}

// Sets the screen from one Tab record: panels, underlines and icons are each compared with the
// record, so the previous tab need not be known. A new tab's panel, underline and icon must be
// added to these lists, or switching away will not clear them.
void MainMenu::switchTab(const Tab& tab) {
    DestroyBlock();
    myidbut[0].show();
    myid[0].hide();
    for (const auto& line : {lineprof, linecase, linetrade, linechat, lineinv, lineset})
        line.setShown(line == tab.underline);
    setSubTabs(tab.subTab);
    for (const auto& e : {MoneyFrame, moneyim, donatim, moneytext}) e.setShown(tab.coins);
    // Has to come before the panel loop, which hides contrpan for a tab with another panel.
    leaveContract();
    closeDropdown();
    for (const auto& p : {profilepanel, casepan, tradepan, chatpan, inventorypanel, settingspan,
                          contrpan, shoppanel})
        p.setShown(p == tab.panel);
    holdCaseTab(tab.panel != casepan);
    // An empty topBar means the tab has no bar; testing it first keeps it from matching a bar
    // reference that is itself empty.
    upcase.setShown(tab.topBar && tab.topBar == upcase);
    upinv.setShown(tab.topBar && tab.topBar == upinv);
    const std::array<std::pair<ElementRef, const Picture*>, 6> icons{{{profileim, &profilesp},
                                                                      {caseim, &casesp},
                                                                      {tradeimg, &tradesp},
                                                                      {chatimg, &chatsp},
                                                                      {inventim, &inventsp},
                                                                      {settimg, &settimgsp}}};
    for (const auto& [im, normal] : icons) im.setPicture(im == tab.icon ? tab.pressed : *normal);
}

void MainMenu::profile() {
    switchTab({profilepanel, lineprof, SubTab::None, false, {}, profileim, profilesppres});
    UpdateProfile();
    Game& g = game();
    // The report's callback holds the log pointer alone, so it does not depend on this menu when
    // it runs.
    DebugLog* log = &g.log();
    g.gameServices().reportScore(g.data().settings.leaderboard, g.prefs().getInt(keys::Coins),
                                 [log](bool ok) {
                                     if (ok) log->write("Leaderboard");
                                 });
}

void MainMenu::caseandshop() {
    switchTab({casepan, linecase, SubTab::CaseAct, true, upcase, caseim, casesppres});
    shell(game()).casesTabShown.emit();
    startRoutine("RewardedVideoBut");
}

void MainMenu::tradeshow() {
    switchTab({tradepan, linetrade, SubTab::None, false, {}, tradeimg, tradepres});
    UpdateProfile();
}

void MainMenu::chatshow() {
    switchTab({chatpan, linechat, SubTab::None, false, {}, chatimg, chatpres});
    UpdateProfile();
    shell(game()).chatTabShown.emit();
}

void MainMenu::invent() {
    // The contract's cards go home before anything else of the tab.
    leaveContract();
    switchTab({inventorypanel, lineinv, SubTab::InvAct, true, upinv, inventim, inventsppres});
    if (Element* inv = inventorypanel.get()) inv->setScale({1, 1, 1});
    shell(game()).inventoryTabShown.emit();
}

void MainMenu::settings() {
    switchTab({settingspan, lineset, SubTab::Keep, false, {}, settimg, settimgsppres});
}

// Opens the contract as a sub-tab of the inventory: the inventory icon is pressed and upinv shown,
// while inventorypanel is hidden. It bypasses switchTab, so no contractLeft is emitted here and
// the underlines stay as they are.
void MainMenu::Contract() {
    myidbut[0].show();
    myid[0].hide();
    shell(game()).allItemsAsked.emit();
    setSubTabs(SubTab::ContrAct);
    closeDropdown();
    for (const auto& e : {moneyim, donatim, moneytext}) e.show();
    contrpan.show();
    for (const auto& p :
         {profilepanel, tradepan, chatpan, shoppanel, inventorypanel, settingspan, casepan})
        p.hide();
    upcase.hide();
    upinv.show();
    profileim.setPicture(profilesp);
    caseim.setPicture(casesp);
    settimg.setPicture(settimgsp);
    inventim.setPicture(inventsppres);
    holdCaseTab(true);
    shell(game()).contractTabShown.emit();
}

void MainMenu::Shop() {
    shop.show();
    for (const auto& e : {casedrop, casefinal, blockimage, casepan}) e.hide();
}

void MainMenu::openLink(const std::string& url) {
    game().device().openLink(url);
}

// Matches the operation name exactly, including case. An unknown name returns false with nothing
// changed, so a caller can tell that it was not handled.
bool MainMenu::invokeTab(std::string_view op) {
    const Settings& s = game().data().settings;
    if (op == "profile")
        profile();
    else if (op == "caseandshop")
        caseandshop();
    else if (op == "tradeshow")
        tradeshow();
    else if (op == "chatshow")
        chatshow();
    else if (op == "invent")
        invent();
    else if (op == "settings")
        settings();
    else if (op == "Contract")
        Contract();
    else if (op == "Shop")
        Shop();
    else if (op == "DestroyBlock")
        DestroyBlock();
    else if (op == "PolicyOn")
        showPair(policy, true);
    else if (op == "PolicyOff")
        showPair(policy, false);
    else if (op == "ShowBundle")
        showBundle(true);
    else if (op == "CloseBundle")
        showBundle(false);
    else if (op == "LeaderBut")
        LeaderBut();
    else if (op == "ShowMedal")
        showPair(medalpan, true);
    else if (op == "CloseMedal")
        showPair(medalpan, false);
    else if (op == "Like")
        openLink(s.storeLink);
    else if (op == "AnotherGames")
        openLink(s.otherGameLink);
    else if (op == "VK")
        openLink(s.socialLink);
    else
        return false;
    return true;
}

void MainMenu::showPair(const ElementRef& panel, bool shown) {
    panel.setShown(shown);
    blockimage.setShown(shown);
}

void MainMenu::showBundle(bool shown) {
    showPair(bundle, shown);
    // Without a bundle element the offer is reported as not shown, even when shown is true.
    shell(game()).setOfferShown(shown && bundle);
}

}  // namespace caseroll
