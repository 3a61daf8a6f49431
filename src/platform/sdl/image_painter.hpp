#pragma once

#include "platform/scene/geometry.hpp"
#include "platform/sdl/texture_cache.hpp"

namespace caseroll::sdl {

struct PaintOptions {
    Color color;
    bool preserveAspect = false;
    bool sliced = false;
    // Corner size of a sliced picture in output pixels (already scaled).
    float corner = 24;
    // Degrees, counter-clockwise as the game counts them.
    float rotation = 0;
    // Extra brightness drawn on top with additive blending, 0..1.
    float highlight = 0;
};

// Draws one picture into a rectangle of output pixels.
void paint(SDL_Renderer* r, const PictureTexture& t, const Rect& dst, const PaintOptions& o);

// The rectangle a picture of w x h occupies inside dst when its aspect is kept.
Rect fitInside(const Rect& dst, int w, int h);

}  // namespace caseroll::sdl
