#pragma once

#include <vector>

#include "platform/runtime/game.hpp"

namespace caseroll::sdl {

// Picks option `index` of a dropdown as the player would: sets its value, shows the option's
// text in its caption and runs the option's operation.
Status pickOption(Game& game, Element& dropdown, int index);

// The open list of a dropdown: a full-screen "Blocker" that closes it and a "Dropdown List"
// of option buttons, both real elements under the top-level "Canvas".
class DropdownMenu {
public:
    bool isOpen() const { return static_cast<bool>(list_); }
    Status open(Game& game, Element& dropdown);
    void close(Scene& scene);
    // True when e belongs to the open menu; the click is then handled here.
    bool owns(const Element& e) const;
    void clicked(Game& game, Element& e);
    ElementRef list() const { return list_; }
    ElementRef blocker() const { return blocker_; }

private:
    ElementRef owner_, blocker_, list_;
    std::vector<ElementRef> options_;
};

}  // namespace caseroll::sdl
