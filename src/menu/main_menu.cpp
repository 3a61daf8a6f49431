/*
 * Binds the main screen's elements, puts them in their first state and keeps the profile read-out
 * current. The awake step connects the shell's signals, empties the preference store and hides the
 * first panels; start then stamps the advertising times, brings the profile to the front and fills
 * it. Controls reach the class by name through invoke, and timed work by name through makeRoutine,
 * so those strings must match their callers. Coins and name come from the player state, the case
 * and weapon counts from the preference store.
 */
#include "menu/main_menu.hpp"

#include <cstdlib>
#include <utility>

#include "actions/rename.hpp"
#include "menu/buttons_audio.hpp"
#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"
#include "state/art.hpp"
#include "state/game_data.hpp"
#include "state/messages.hpp"
#include "state/player_state.hpp"
#include "state/pref_keys.hpp"
#include "state/text.hpp"

namespace caseroll {

// Ties each field name to the member that holds its element or picture. The strings are lookup
// keys, so renaming a member does not change its key, but changing a string breaks the match.
void MainMenu::declare(Binder& b) {
    // Only the first entry spells out std::pair: it fixes the element type of the list, and the
    // plain braces after it convert to that type.
    for (auto [field, ref] : {std::pair{"IF", &IF},
                              {"playername", &playername},
                              {"playername2", &playername2},
                              {"moneytxt", &moneytxt},
                              {"MoneyCount", &MoneyCount},
                              {"CaseCount", &CaseCount},
                              {"WeapCount", &WeapCount},
                              {"inputpromooj", &inputpromooj},
                              {"sendpromo", &sendpromo},
                              {"policy", &policy},
                              {"progressdonate", &progressdonate},
                              {"progbar", &progbar},
                              {"infodonat", &infodonat},
                              {"shop", &shop},
                              {"rewardbut1", &rewardbut1},
                              {"rewardbut2", &rewardbut2},
                              {"MoneyFrame", &MoneyFrame},
                              {"drop1", &drop1},
                              {"drop2", &drop2},
                              {"drop3", &drop3},
                              {"linecase", &linecase},
                              {"lineinv", &lineinv},
                              {"lineset", &lineset},
                              {"linechat", &linechat},
                              {"linetrade", &linetrade},
                              {"lineprof", &lineprof},
                              {"InvAct", &InvAct},
                              {"CaseAct", &CaseAct},
                              {"ContrAct", &ContrAct},
                              {"ShopAct", &ShopAct},
                              {"donatim", &donatim},
                              {"moneytext", &moneytext},
                              {"Note", &Note},
                              {"Notelvl", &Notelvl},
                              {"noteVideo", &noteVideo},
                              {"notetxt", &notetxt},
                              {"notetxt2", &notetxt2},
                              {"inventorypanel", &inventorypanel},
                              {"profilepanel", &profilepanel},
                              {"shoppanel", &shoppanel},
                              {"contrpan", &contrpan},
                              {"tradepan", &tradepan},
                              {"chatpan", &chatpan},
                              {"caseop", &caseop},
                              {"settingspan", &settingspan},
                              {"casepan", &casepan},
                              {"upcase", &upcase},
                              {"upinv", &upinv},
                              {"profileim", &profileim},
                              {"caseim", &caseim},
                              {"inventim", &inventim},
                              {"settimg", &settimg},
                              {"chatimg", &chatimg},
                              {"tradeimg", &tradeimg},
                              {"noad", &noad},
                              {"buyad", &buyad},
                              {"boughtad", &boughtad},
                              {"donatpanel", &donatpanel},
                              {"moneyim", &moneyim},
                              {"bundle", &bundle},
                              {"casedrop", &casedrop},
                              {"casefinal", &casefinal},
                              {"opencasepan", &opencasepan},
                              {"medalpan", &medalpan},
                              {"blockimage", &blockimage},
                              {"loadcirclechat", &loadcirclechat}})
        b.ref(field, *ref);
    b.optionalRef("noadnote", noadnote);
    b.optionalRef("noadnotebought", noadnotebought);
    const char* suffix[4] = {"", "2", "3", "4"};
    // The first name of each group carries no number, so index 0 binds "myid" and index 3 binds
    // "myid4".
    for (int i = 0; i < 4; ++i) {
        b.ref(std::string("myid") + suffix[i], myid[i]);
        b.ref(std::string("myidbut") + suffix[i], myidbut[i]);
        b.ref(std::string("myidinput") + suffix[i], myidinput[i]);
    }
    for (auto [field, pic] : {std::pair{"Noactive", &Noactive},
                              {"Active", &Active},
                              {"profilesp", &profilesp},
                              {"profilesppres", &profilesppres},
                              {"casesp", &casesp},
                              {"casesppres", &casesppres},
                              {"inventsp", &inventsp},
                              {"inventsppres", &inventsppres},
                              {"settimgsp", &settimgsp},
                              {"settimgsppres", &settimgsppres},
                              {"chatsp", &chatsp},
                              {"chatpres", &chatpres},
                              {"tradesp", &tradesp},
                              {"tradepres", &tradepres}})
        b.picture(field, *pic);
    b.value("timer", timer);
    b.ref("inputpromo", inputpromo);
    b.ref("vvestpromo", vvestpromo);
    b.ref("noverspan", noverspan);
    b.ref("timeto1", timeto1);
    b.ref("timeto2", timeto2);
    b.refs("twelveoff", twelveoff);
    b.refs("twelveon", twelveon);
    b.optionalRef("dropPan", dropPan);
    b.optionalRef("quickopen", quickopen);
    b.optionalRef("likebut", likebut);
    b.optionalRef("othergames", othergames);
    b.optionalRef("vkbut", vkbut);
}

// The order matters: the store is emptied before cache2 is written, or the new value would be lost
// with the old ones.
void MainMenu::awake() {
    Game& g = game();
    listenToNotices();
    // Nothing a previous run stored survives a launch: the record on the server is the
    // player's progress.
    g.prefs().deleteAll();
    policy.hide();
    startRoutine("GetVer");
    // RewardedVideoBut shows the reward controls only while this key is 1, so they stay back until
    // something else sets it.
    g.prefs().setInt(keys::cache2, 0);
    // Registers this controller in the game's slot, where other code can look it up by type.
    g.slot<MainMenu>().set(this);
    progressdonate.hide();
    g.time().setTargetFps(100);
    progbar.hide();
    smokes = art(g).smokes;
    shopSprite = art(g).sprites;
    weaps = art(g).large;
    infodonat.hide();
    sendpromo.hide();
    inputpromooj.hide();
    shop.show();
}

void MainMenu::start() {
    PreferenceStore& prefs = game().prefs();
    listenToState();
    // Only the first of the four id groups is reset here; Copy later switches all four.
    myidbut[0].show();
    myid[0].hide();
    prefs.setInt(keys::GoToTimer, 0);
    NameCheck();
    // One reading of the clock serves both keys, so the two waits count from the same moment. With
    // a start at 12:00:00, Ads shows no interstitial before 12:01:00, and RewardedVideoBut offers
    // no reward controls before 12:02:00.
    const std::string now = game().clock().now().toText();
    prefs.setString(keys::LastAd, now);
    prefs.setString(keys::LastRewardAd, now);
    rewardbut1.hide();
    rewardbut2.hide();
    // The routine waits a tenth of a second and then reads LastRewardAd, so the stamp must be
    // written before this.
    startRoutine("RewardedVideoBut");
    for (const auto& e :
         {MoneyFrame, drop3, drop2, drop1, linecase, lineinv, lineset, linechat, linetrade})
        e.hide();
    lineprof.show();
    for (const auto& e : {InvAct, CaseAct, ContrAct, ShopAct}) e.setPicture(Noactive);
    for (const auto& e : {donatim, moneytext, Note, Notelvl}) e.hide();
    // The inventory controllers run from the first frame while nothing of them is visible.
    inventorypanel.show();
    // A zero scale makes the panel invisible while it still counts as shown; hiding it instead
    // would undo the line above.
    if (auto* inv = inventorypanel.get()) inv->setScale({0, 0, 0});
    profilepanel.show();
    for (const auto& e :
         {shoppanel, contrpan, tradepan, chatpan, caseop, settingspan, casepan, upcase, upinv})
        e.hide();
    // The profile is in front: what belongs to the cases tab waits for it.
    holdCaseTab(true);
    // A link control without its link would open nothing; it shows only when the setting has one.
    const Settings& s = game().data().settings;
    likebut.setShown(!s.storeLink.empty());
    othergames.setShown(!s.otherGameLink.empty());
    vkbut.setShown(!s.socialLink.empty());
    // The pressed picture goes with the profile underline shown above; the other five icons get
    // their unpressed pictures.
    profileim.setPicture(profilesppres);
    caseim.setPicture(casesp);
    inventim.setPicture(inventsp);
    settimg.setPicture(settimgsp);
    chatimg.setPicture(chatsp);
    tradeimg.setPicture(tradesp);
    UpdateProfile();
    applyAdsState();
}

// Runs at start and again on the shell's adsStateChanged signal. Any value of the key other than 1
// counts as not bought.
void MainMenu::applyAdsState() {
    const bool adsBought = game().prefs().getInt(keys::noads) == 1;
    noad.setShown(!adsBought);
    buyad.setShown(!adsBought);
    if (adsBought) boughtad.show();
    noadnote.setShown(!adsBought);
    noadnotebought.setShown(adsBought);
}

// A second note replaces the text at once but does not extend a run already going. With notes at 0
// and 3 seconds, the first run hides the panel at 4.5, so the second note is seen for 1.5 seconds.
void MainMenu::note(std::string_view text) {
    notetxt.setText(text);
    startRoutine("NoteApp");
}

// The panel reference is taken by value so that the coroutine keeps its own copy across the wait.
Routine MainMenu::showFor(ElementRef panel, float seconds, bool coinSound) {
    if (coinSound)
        if (ButtonsAudio* audio = game().slot<ButtonsAudio>().get()) audio->upcoin();
    panel.show();
    co_await waitSeconds(game().time(), seconds);
    // Several runs may overlap; the first to finish hides the panel.
    panel.hide();
}

// Turns a routine name into a new coroutine. An unknown name gives an empty result, which
// listenToNotices also uses to test whether "Ads" can be started.
std::optional<Routine> MainMenu::makeRoutine(std::string_view name) {
    if (name == "NoteApp") return showFor(Note, 4.5f, false);
    if (name == "NoteAppLvl") return showFor(Notelvl, 4.5f, true);
    if (name == "NoteVideo") return showFor(noteVideo, 10.0f, false);
    if (name == "GetVer") return GetVer();
    // The promo names live in their own table, which returns nothing for a name it does not hold,
    // and the search goes on below.
    if (auto step = promoRoutine(name)) return step;
    if (name == "CheckOnline") return CheckOnline();
    if (name == "Sravn") return Sravn();
    if (name == "Ads") return Ads();
    if (name == "RewardedVideoBut") return RewardedVideoBut();
    return std::nullopt;
}

// The input field is overwritten along with the two labels, so text typed but not yet saved is
// lost when this runs.
void MainMenu::NameCheck() {
    const std::string name = playerState(game()).name();
    for (const auto& e : {IF, playername, playername2}) e.setText(name);
}

void MainMenu::showCoins() {
    const std::string coins = std::to_string(playerState(game()).coins());
    moneytxt.setText(coins);
    MoneyCount.setText(coins);
}

// Refreshes the whole read-out at once; single changes arrive through listenToState, which updates
// just the value that changed.
void MainMenu::UpdateProfile() {
    NameCheck();
    const PreferenceStore& prefs = game().prefs();
    showCoins();
    CaseCount.setText(std::to_string(prefs.getInt(keys::CaseCount)));
    WeapCount.setText(std::to_string(prefs.getInt(keys::WeapCount)));
}

namespace {

// The first `most` code points of UTF-8 text.
std::string firstCodePoints(const std::string& s, std::size_t most) {
    std::size_t at = 0, taken = 0;
    // Each round takes one lead byte and then the continuation bytes after it, those of the form
    // 10xxxxxx, so a character is never split. For the bytes C3 89 61 and a limit of 1, the
    // position moves to 1, then past 89 to 2, and the two bytes of the first character are
    // returned. Text shorter than the limit comes back whole.
    while (at < s.size() && taken < most) {
        ++at;
        while (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) ++at;
        ++taken;
    }
    return s.substr(0, at);
}

}  // namespace

// Takes the name from the input field, trims it to the field's limit, stores it and raises one
// note: cut, cleared or saved.
void MainMenu::ChangeName() {
    std::string typed = IF.text();
    // The field holds at most its length; a name that lost its rest on the way says so.
    Element* field = IF.get();
    bool cut = false;
    // Without an input part there is no limit to apply, and the text is taken as typed.
    if (TextInput* in = field && field->input ? &*field->input : nullptr) {
        // Reading the flag also clears it, so one cut is reported only once.
        cut = std::exchange(in->cut, false);
        // A limit of zero or less means no trimming here.
        if (in->maxLength > 0) {
            std::string kept = firstCodePoints(typed, static_cast<std::size_t>(in->maxLength));
            // Trimming only drops bytes from the end, so a shorter result means something was
            // lost: with a limit of 3, "abcde" becomes "abc", and 3 is less than 5.
            cut = cut || kept.size() < typed.size();
            typed = std::move(kept);
        }
        if (cut)
            note(filledIn(text(game(), msg::NameCut), {{"{most}", std::to_string(in->maxLength)}}));
    }
    // The name fields follow the state's signal.
    rename(playerState(game()), typed);
    // The note about a cut name already tells the player the name was taken.
    if (!cut)
        note(typed.empty() ? text(game(), msg::NameCleared)
                           : filledIn(text(game(), msg::NameSaved), {{"{name}", typed}}));
}

// Fills all four id fields with the stored googleid and swaps each button for its field, the
// reverse of what start sets for the first group.
void MainMenu::Copy() {
    const std::string id = game().prefs().getString(keys::googleid);
    for (int i = 0; i < 4; ++i) {
        myidinput[i].setText(id);
        myidbut[i].hide();
        myid[i].show();
    }
}

// Awake hides both controls, and a promo check hides them again as it runs, so this is what brings
// the entry back for another code.
void MainMenu::ShowInput() {
    inputpromooj.show();
    sendpromo.show();
}

// Runs the operation with the given name and tells whether one was found. Only RewardVideo uses
// the argument; it is copied into a string because atoi needs a terminating zero, and text that is
// not a number gives case 0. Names not listed here go to the purchase operations first and to the
// tabs only if those do not know them.
bool MainMenu::invoke(std::string_view op, std::string_view arg) {
    if (op == "ChangeName")
        ChangeName();
    else if (op == "Copy")
        Copy();
    else if (op == "ShowInput")
        ShowInput();
    else if (op == "SendPromoCode")
        SendPromoCode();
    else if (op == "updatever")
        updatever();
    else if (op == "UpdateProfile")
        UpdateProfile();
    else if (op == "RewardVideo")
        RewardVideo(std::atoi(std::string(arg).c_str()));
    else if (op == "TimerGo")
        TimerGo();
    else if (op == "TempTime")
        TempTime();
    else
        return invokeDonate(op) || invokeTab(op);
    return true;
}

}  // namespace caseroll
