#pragma once

#include <string>
#include <string_view>

#include "platform/runtime/signal.hpp"

namespace caseroll {

class Game;

// How the stored record was applied: there was none (a new account), the items owned were
// there already and were left as they are, or the record was applied.
enum class Loaded { NewAccount, AlreadyOwned, Applied };

// What the screens ask of the shell (`MainMenu`) and what the shell tells them, so that no
// screen calls the shell and the shell calls no screen. Each signal is emitted where the
// request or the event happens; nothing happens when nobody listens.
class Shell {
public:
    // Asked of the shell.
    Signal<> coinsPageAsked;    // the purchase panel opened
    Signal<> casesTabAsked;     // the cases tab brought to the front
    Signal<> purchaseEnded;     // the purchase-in-progress indicator taken away
    Signal<> adsStateChanged;   // the "noads" key changed: the advertising controls follow
    Signal<> passBought;        // the twelve-hour pass starts: stamp its moment and show it
    Signal<> freeOpeningTaken;  // a rewarded opening was taken: its countdown restarts
    Signal<> rewardsDue;        // the reward controls are to be weighed again
    Signal<> accountLoaded;     // the account's record is applied: the clocks may run
    Signal<> saving;            // a save begins: the pass is tested against the clock
    // The profile read-out read afresh: a load may find preferences the state did not write.
    Signal<> profileDue;
    Signal<const std::string&> rankNoted;    // the rank-up note with its text
    Signal<const std::string&> noteWritten;  // the main note's text set, not shown

    // Told by the sign-in and the account's record, between the screens that take part.
    // The game services signed the player in: the record is fetched, the moment stamped.
    Signal<> signedIn;
    // The sign-in failed; true when the sign-in panel is in front to say so itself.
    Signal<bool> signInFailed;
    // A sign-in is to be tried again.
    Signal<> signInAsked;
    // The stored record is to be applied again: the inventory emptied its list.
    Signal<> recordLoadAsked;
    // The stored record was applied, or found missing or not needed.
    Signal<Loaded> recordLoaded;
    // The player is banned (a record that says so, a purchase guard): the ban screen shows.
    Signal<> banned;
    // The bundle was bought: its offer goes.
    Signal<> bundleBought;
    // Whether the bundle offer is up. A drop waits behind it: the two share the cover, and a
    // drop offered again at launch would otherwise lie under the offer that sign-in brings.
    void setOfferShown(bool shown) { offerShown_ = shown; }
    bool offerShown() const { return offerShown_; }

    // Told by the shell. A Buy control of the purchase panel, by its operation's name ("Buy100",
    // "Buyads", ...): the purchase controller starts it.
    Signal<std::string_view> buyAsked;
    // The contract panel is left: its cards go home.
    Signal<> contractLeft;
    // A tab comes to the front, the cases tab too: a case screen that rolls nothing closes,
    // back to the list.
    Signal<> tabSwitched;
    // A rewarded video starts for case i: the case screen shows that case alone.
    Signal<int> rewardVideoStarted;
    // The case list taken away once the rewarded video's opening screen is up.
    Signal<> caseListHidden;
    // A rewarded video paid for an opening of case i.
    Signal<int> rewardEarned;
    // After the shell's own part of each tab is done; the inventory tab's first listener is
    // the load flow, which connects before the lists do.
    Signal<> chatTabShown;
    Signal<> casesTabShown;
    Signal<> inventoryTabShown;
    Signal<> contractTabShown;
    // The contract sub-tab opened: it needs every item shown first.
    Signal<> allItemsAsked;

private:
    bool offerShown_ = false;
};

// The shell's signals of the game; every built game has them.
Shell& shell(Game& game);

}  // namespace caseroll
