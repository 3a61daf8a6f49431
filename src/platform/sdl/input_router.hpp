#pragma once

#include <string_view>

#include "platform/runtime/game.hpp"
#include "platform/sdl/dropdown_menu.hpp"
#include "platform/sdl/ui_state.hpp"

namespace caseroll::sdl {

enum class EditKey { Backspace, Delete, Left, Right, Home, End, Enter, Escape };

// Pointer and keyboard input in reference units, routed to the scene: clicks (press and
// release on the same control) run the control's operation, text inputs take focus and
// edits, dropdowns open their list, scroll views follow the wheel and drags.
class InputRouter {
public:
    explicit InputRouter(Game& game) : game_(game) {}

    void pointerDown(Vec2 p);
    void pointerMove(Vec2 p);
    void pointerUp(Vec2 p);
    // The pointer left (window lost the mouse, or a finger lifted): no hover any more.
    void pointerGone();
    // Wheel notches; positive y scrolls content down into view from above.
    void wheel(Vec2 p, Vec2 notches);

    void text(std::string_view utf8);
    void composing(std::string_view utf8);
    void key(EditKey k);
    bool editing() const { return static_cast<bool>(ui_.focused); }

    // Time passing, for the caret blink.
    void tick(double seconds) { ui_.caretClock += seconds; }
    const UiState& state() const { return ui_; }
    DropdownMenu& dropdowns() { return menu_; }

    // Reference units the pointer must travel before a press turns into a drag.
    static constexpr float kDragStart = 12;
    static constexpr float kWheelStep = 80;

private:
    void activate(Element& e);
    void edited();
    void focus(Element* e);
    TextInput* focusedInput() const;

    Game& game_;
    UiState ui_;
    DropdownMenu menu_;
    ElementRef dragView_;
    Vec2 downAt_{}, lastAt_{};
    bool down_ = false, dragging_ = false;
};

}  // namespace caseroll::sdl
