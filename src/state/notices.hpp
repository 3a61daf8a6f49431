#pragma once

#include <string>
#include <utility>

#include "platform/runtime/signal.hpp"

namespace caseroll {

class Game;

// The short sounds a notice may come with.
enum class Cue { None, Click, Error, Buy, Coin, Contract };

// What a screen tells the player: a note (empty for a sound alone) and its sound.
struct Notice {
    std::string text;
    Cue sound = Cue::None;
};

// The one way screens tell the player something: the shell shows the note, the sounds play
// the cue, and no screen needs to know either.
class Notices {
public:
    void tell(std::string text, Cue sound = Cue::None) {
        raised.emit(Notice{std::move(text), sound});
    }
    void play(Cue sound) { raised.emit(Notice{{}, sound}); }

    // A moment after a purchase or a sale when an interstitial may show (the shell decides).
    void adMoment() { adMoments.emit(); }

    Signal<const Notice&> raised;
    Signal<> adMoments;
};

// The notices of the game; every built game has them.
Notices& notices(Game& game);

}  // namespace caseroll
