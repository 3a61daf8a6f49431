#pragma once

#include <string>

#include "platform/runtime/signal.hpp"

namespace caseroll {

class Game;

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

    // Told by the shell, after its own part of each tab is done.
    Signal<> casesTabShown;
    Signal<> inventoryTabShown;
    Signal<> contractTabShown;
    // The contract sub-tab opened: it needs every item shown first.
    Signal<> allItemsAsked;
};

// The shell's signals of the game; every built game has them.
Shell& shell(Game& game);

}  // namespace caseroll
