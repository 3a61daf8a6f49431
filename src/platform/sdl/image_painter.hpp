#pragma once

#include <string>

#include "platform/scene/geometry.hpp"
#include "platform/sdl/baked_pictures.hpp"
#include "platform/sdl/draw_list.hpp"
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

// Draws pictures into rectangles of output pixels. With baked pictures (the software
// renderer), scaled, sliced or tinted pictures are drawn from ready-made copies.
class ImagePainter {
public:
    explicit ImagePainter(BakedPictures* baked) : baked_(baked) {}
    void paint(DrawList& out, const std::string& key, const PictureTexture& t, const Rect& dst,
               const PaintOptions& o);

private:
    void copy(DrawList& out, const PictureTexture& t, const SDL_FRect& d, const PaintOptions& o,
              bool sliceNow);
    BakedPictures* baked_;
};

// The rectangle a picture of w x h occupies inside dst when its aspect is kept.
Rect fitInside(const Rect& dst, int w, int h);

}  // namespace caseroll::sdl
