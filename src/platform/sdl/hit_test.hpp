#pragma once

#include "platform/scene/scene.hpp"

namespace caseroll::sdl {

// Elements that take the pointer: buttons (an empty op still swallows the click), text
// inputs and dropdowns.
bool takesPointer(const Element& e);

// The topmost shown element under p (reference units) that takes the pointer, honouring the
// clipping of scroll views and clip elements; null when there is none.
Element* pointerTarget(Scene& scene, Vec2 p);

// The innermost shown scroll view under p, or null. Only views below the pointer target in
// the tree count, so a list behind a popup does not scroll.
Element* scrollViewAt(Scene& scene, Vec2 p);

}  // namespace caseroll::sdl
