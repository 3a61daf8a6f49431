/*
 * Records the copies that show a picture in a rectangle. paint() places the picture and takes
 * either a ready-made copy from baked_ or the texture itself with its blend mode and modulation
 * set for the call; copy() then records it, cut into nine when asked, and once more for a
 * highlight. The draw list reads a texture's state at the moment of recording, so the state is set
 * before and put back after.
 */
#include "platform/sdl/image_painter.hpp"

#include <algorithm>
#include <cmath>

#include "platform/sdl/color_bytes.hpp"

namespace caseroll::sdl {

namespace {

// Nine pieces: corners keep their size, edges stretch one way, the middle both ways.
void paintSliced(DrawList& out, SDL_Texture* tex, int tw, int th, const SDL_FRect& d,
                 float corner) {
    // At most 24 pixels of the texture form a corner, less for small pictures: one of 60 x 40
    // gives 20, so its middle row has no height and is skipped below.
    const float sc = std::min({24.0f, tw / 2.0f, th / 2.0f});
    const float dc = std::min({corner, d.w / 2, d.h / 2});
    const float sx[4] = {0, sc, tw - sc, static_cast<float>(tw)};
    const float sy[4] = {0, sc, th - sc, static_cast<float>(th)};
    // Whole pixels, so neighbouring pieces meet without seams.
    const float dx[4] = {std::round(d.x), std::round(d.x + dc), std::round(d.x + d.w - dc),
                         std::round(d.x + d.w)};
    const float dy[4] = {std::round(d.y), std::round(d.y + dc), std::round(d.y + d.h - dc),
                         std::round(d.y + d.h)};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const SDL_Rect s{static_cast<int>(sx[col]), static_cast<int>(sy[row]),
                             static_cast<int>(sx[col + 1] - sx[col]),
                             static_cast<int>(sy[row + 1] - sy[row])};
            const SDL_FRect t{dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]};
            if (s.w <= 0 || s.h <= 0 || t.w <= 0 || t.h <= 0) continue;
            out.copy(tex, &s, t);
        }
}

}  // namespace

Rect fitInside(const Rect& dst, int w, int h) {
    if (w <= 0 || h <= 0 || dst.w <= 0 || dst.h <= 0) return dst;
    // The smaller ratio makes both sides fit: 200 x 100 in 100 x 100 gives a scale of 0.5, a size
    // of 100 x 50 and 25 free above and below.
    const float s = std::min(dst.w / static_cast<float>(w), dst.h / static_cast<float>(h));
    const float fw = w * s, fh = h * s;
    return {dst.x + (dst.w - fw) / 2, dst.y + (dst.h - fh) / 2, fw, fh};
}

void ImagePainter::copy(DrawList& out, const PictureTexture& t, const SDL_FRect& d,
                        const PaintOptions& o, bool sliceNow) {
    // Slicing applies only to an unturned picture; a turned one is stretched as a single piece.
    if (sliceNow && o.rotation == 0) {
        paintSliced(out, t.texture, t.w, t.h, d, o.corner);
    } else if (o.rotation != 0) {
        // SDL turns clockwise on a y-down screen.
        out.copy(t.texture, nullptr, d, -o.rotation);
    } else {
        out.copy(t.texture, nullptr, d);
    }
    if (o.highlight <= 0) return;
    SDL_BlendMode mode;
    SDL_GetTextureBlendMode(t.texture, &mode);
    Uint8 alpha = 255;
    SDL_GetTextureAlphaMod(t.texture, &alpha);
    SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_ADD);
    // The highlight follows the alpha already set on the texture: 0.5 at alpha 128 gives about
    // 0.25.
    SDL_SetTextureAlphaMod(t.texture, colorByte(o.highlight * alpha / 255.0f));
    // The same copy once more, with highlight 0 so that this call goes no deeper.
    copy(out, t, d, PaintOptions{o.color, o.preserveAspect, o.sliced, o.corner, o.rotation, 0},
         sliceNow);
    SDL_SetTextureAlphaMod(t.texture, alpha);
    SDL_SetTextureBlendMode(t.texture, mode);
}

void ImagePainter::paint(DrawList& out, const std::string& key, const PictureTexture& t,
                         const Rect& dst, const PaintOptions& o) {
    if (!t.texture || o.color.a <= 0) return;
    const Rect placed = o.preserveAspect && !o.sliced ? fitInside(dst, t.w, t.h) : dst;
    const std::uint32_t tint = packColor(o.color);
    if (baked_) {
        const int w = static_cast<int>(std::lround(placed.w)),
                  h = static_cast<int>(std::lround(placed.h));
        // The tint includes alpha, so only plain opaque white at the picture's own size avoids
        // baking.
        const bool asIs = !o.sliced && w == t.w && h == t.h && tint == 0xFFFFFFFF;
        if (w <= 0 || h <= 0) return;
        const PictureTexture b =
            asIs ? t
                 : baked_->get(key, t, w, h, tint,
                               o.sliced ? static_cast<int>(std::lround(o.corner)) : 0);
        if (b.texture) {
            const SDL_FRect d{std::round(placed.x), std::round(placed.y), static_cast<float>(w),
                              static_cast<float>(h)};
            // Slicing is already in the baked pixels, so it must not be done again.
            copy(out, b, d, o, false);
            return;
        }
    }
    const SDL_FRect d{placed.x, placed.y, placed.w, placed.h};
    // Blending is left out only when the texture is opaque and the tint's alpha is full.
    SDL_SetTextureBlendMode(t.texture,
                            t.opaque && o.color.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(t.texture, colorByte(o.color.r), colorByte(o.color.g),
                           colorByte(o.color.b));
    SDL_SetTextureAlphaMod(t.texture, colorByte(o.color.a));
    copy(out, t, d, o, o.sliced);
    // Left as loaded, so the next plain copy of this picture takes the fast path.
    SDL_SetTextureColorMod(t.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(t.texture, 255);
    SDL_SetTextureBlendMode(t.texture, t.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}

}  // namespace caseroll::sdl
