#pragma once

#include "platform/scene/element.hpp"

namespace caseroll::sdl {

// The extent of a scroll view's content: its own rectangle and every shown descendant's,
// in reference units.
Rect contentExtent(const Element& content);

// Moves the content of a scroll view (its first child) by `delta` reference units along the
// view's scrolling axes, kept within the content's extent. Returns the distance moved.
Vec2 scrollBy(Element& view, Vec2 delta);

}  // namespace caseroll::sdl
