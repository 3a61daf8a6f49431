/*
 * Runs an event's listeners through the game's operation lookup and logs those that fail.
 */
#include "platform/runtime/game_event.hpp"

#include "platform/runtime/game.hpp"

namespace caseroll {

void GameEvent::raise(Game& game, Element* from) const {
    for (const Listener& l : listeners)
        if (auto st = game.invoke(l.op, l.arg, from); !st) game.log().write(st.error());
}

}  // namespace caseroll
