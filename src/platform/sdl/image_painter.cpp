#include "platform/sdl/image_painter.hpp"

#include <algorithm>
#include <cmath>

namespace caseroll::sdl {

namespace {

Uint8 byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Nine pieces: corners keep their size, edges stretch one way, the middle both ways.
void paintSliced(SDL_Renderer* r, SDL_Texture* tex, int tw, int th, const SDL_FRect& d, float corner) {
    const float sc = std::min({24.0f, tw / 2.0f, th / 2.0f});
    const float dc = std::min({corner, d.w / 2, d.h / 2});
    const float sx[4] = {0, sc, tw - sc, static_cast<float>(tw)};
    const float sy[4] = {0, sc, th - sc, static_cast<float>(th)};
    // Whole pixels, so neighbouring pieces meet without seams.
    const float dx[4] = {std::round(d.x), std::round(d.x + dc), std::round(d.x + d.w - dc), std::round(d.x + d.w)};
    const float dy[4] = {std::round(d.y), std::round(d.y + dc), std::round(d.y + d.h - dc), std::round(d.y + d.h)};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const SDL_Rect s{static_cast<int>(sx[col]), static_cast<int>(sy[row]),
                             static_cast<int>(sx[col + 1] - sx[col]), static_cast<int>(sy[row + 1] - sy[row])};
            const SDL_FRect t{dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]};
            if (s.w <= 0 || s.h <= 0 || t.w <= 0 || t.h <= 0) continue;
            SDL_RenderCopyF(r, tex, &s, &t);
        }
}

void copy(SDL_Renderer* r, const PictureTexture& t, const SDL_FRect& d, const PaintOptions& o) {
    if (o.sliced && o.rotation == 0) {
        paintSliced(r, t.texture, t.w, t.h, d, o.corner);
    } else if (o.rotation != 0) {
        // SDL turns clockwise on a y-down screen.
        SDL_RenderCopyExF(r, t.texture, nullptr, &d, -o.rotation, nullptr, SDL_FLIP_NONE);
    } else {
        SDL_RenderCopyF(r, t.texture, nullptr, &d);
    }
}

}  // namespace

Rect fitInside(const Rect& dst, int w, int h) {
    if (w <= 0 || h <= 0 || dst.w <= 0 || dst.h <= 0) return dst;
    const float s = std::min(dst.w / static_cast<float>(w), dst.h / static_cast<float>(h));
    const float fw = w * s, fh = h * s;
    return {dst.x + (dst.w - fw) / 2, dst.y + (dst.h - fh) / 2, fw, fh};
}

void paint(SDL_Renderer* r, const PictureTexture& t, const Rect& dst, const PaintOptions& o) {
    if (!t.texture || o.color.a <= 0) return;
    const Rect placed = o.preserveAspect && !o.sliced ? fitInside(dst, t.w, t.h) : dst;
    const SDL_FRect d{placed.x, placed.y, placed.w, placed.h};
    SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(t.texture, byte(o.color.r), byte(o.color.g), byte(o.color.b));
    SDL_SetTextureAlphaMod(t.texture, byte(o.color.a));
    copy(r, t, d, o);
    if (o.highlight > 0) {
        SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_ADD);
        SDL_SetTextureColorMod(t.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(t.texture, byte(o.highlight * o.color.a));
        copy(r, t, d, o);
        SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    }
}

}  // namespace caseroll::sdl
