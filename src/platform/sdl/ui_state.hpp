#pragma once

#include <cstddef>
#include <string>

#include "platform/scene/element.hpp"

namespace caseroll::sdl {

// What the pointer and keyboard are doing, as the renderer needs it for feedback.
struct UiState {
    ElementRef hovered;
    // The control the pointer went down on; drawn pressed while the pointer stays over it.
    ElementRef pressed;
    bool pressedInside = false;
    ElementRef focused;
    std::size_t caret = 0;
    // Text an input method is still composing, shown at the caret.
    std::string composition;
    // Seconds since the caret last moved; the caret shows in the first half of each second.
    double caretClock = 0;
};

}  // namespace caseroll::sdl
