#pragma once

#include <string>
#include <vector>

namespace caseroll {

class Game;
class Element;

// An event whose listeners the layout names the way controls name their operations
// ("MainMenu.updatever" with an argument text).
struct GameEvent {
    struct Listener {
        std::string op, arg;
    };
    std::vector<Listener> listeners;

    // Runs every listener in order, looked up from `from` as a press would; a listener that
    // names no live operation is written to the log and the others still run.
    void raise(Game& game, Element* from) const;
};

}  // namespace caseroll
