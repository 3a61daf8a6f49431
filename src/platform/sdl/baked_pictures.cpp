/*
 * Serves pictures at the exact size and tint they are drawn with, from a cache of finished
 * textures. On a miss, `get` makes room with `trim`, has `bake` scale and tint the source inside a
 * new texture, and stores the result. Each entry carries the number of the last frame that asked
 * for it, by which `trim` and `releaseDropped` decide what may go. `bytes_` has to follow every
 * entry that comes or goes.
 */
#include "platform/sdl/baked_pictures.hpp"

#include <algorithm>
#include <cstring>
#include <functional>

namespace caseroll::sdl {

namespace {

// A piece of no size counts as drawn, so `nineSlice` can pass the empty pieces of a small picture.
// Equal sizes are copied without filtering, through copies of the rectangles because SDL writes
// the clipped result back into the destination one.
bool stretch(SDL_Surface* src, const SDL_Rect& s, SDL_Surface* dst, const SDL_Rect& d) {
    if (s.w <= 0 || s.h <= 0 || d.w <= 0 || d.h <= 0) return true;
    if (s.w == d.w && s.h == d.h) {
        SDL_Rect sr = s, dr = d;
        return SDL_BlitSurface(src, &sr, dst, &dr) == 0;
    }
    return SDL_SoftStretchLinear(src, &s, dst, &d) == 0;
}

// Nine pieces: corners keep their size, edges stretch one way, the middle both ways.
bool nineSlice(SDL_Surface* src, SDL_Surface* dst, int corner) {
    // With a 100 x 100 source, a corner of 10 and a 16 x 50 target, sc is 24 and dc is 8: the
    // columns are cut at 0, 8, 8 and 16, so the middle one is empty and the corners do not
    // overlap.
    const int sc = std::min({24, src->w / 2, src->h / 2});
    const int dc = std::min({corner, dst->w / 2, dst->h / 2});
    const int sx[4] = {0, sc, src->w - sc, src->w}, sy[4] = {0, sc, src->h - sc, src->h};
    const int dx[4] = {0, dc, dst->w - dc, dst->w}, dy[4] = {0, dc, dst->h - dc, dst->h};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            if (!stretch(src, {sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]}, dst,
                         {dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]}))
                return false;
    return true;
}

// Multiplies every pixel by the tint; true when the result is fully opaque.
bool applyTint(SDL_Surface* s, std::uint32_t tint) {
    // The tint has red in its top byte, the pixels have alpha there. Products are divided by 255
    // and rounded down: alpha 255 under a tint alpha of 128 gives 128, and one such pixel makes
    // the result not opaque.
    const Uint32 tr = tint >> 24, tg = (tint >> 16) & 0xFF, tb = (tint >> 8) & 0xFF,
                 ta = tint & 0xFF;
    bool opaque = true;
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            const Uint32 p = row[x];
            Uint32 a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (tint != 0xFFFFFFFF) {
                a = a * ta / 255;
                r = r * tr / 255;
                g = g * tg / 255;
                b = b * tb / 255;
                row[x] = (a << 24) | (r << 16) | (g << 8) | b;
            }
            opaque = opaque && a == 0xFF;
        }
    }
    return opaque;
}

std::size_t bytesOf(int w, int h) {
    return static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
}

}  // namespace

std::size_t BakeKeyHash::operator()(const BakeKey& k) const {
    std::size_t h = std::hash<std::string>{}(k.picture);
    auto mix = [&](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(static_cast<std::size_t>(k.w));
    mix(static_cast<std::size_t>(k.h));
    mix(k.tint);
    mix(static_cast<std::size_t>(k.corner));
    return h;
}

// The picture is drawn straight into the texture's own pixels, so a bake holds one copy of
// them, never a second one on the way.
BakedPictures::Baked BakedPictures::bake(const PictureTexture& source, int w, int h,
                                         std::uint32_t tint, int corner) const {
    // A failed bake returns this empty value with size 0. `get` caches it too, so it adds no bytes
    // and is not tried again while the entry stays.
    Baked b;
    TexturePtr texture(
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h));
    if (!texture) return b;
    void* memory = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture.get(), nullptr, &memory, &pitch) != 0) return b;
    // Pieces of no size are not drawn; what they leave is clear, as in a new surface.
    std::memset(memory, 0, static_cast<std::size_t>(pitch) * static_cast<std::size_t>(h));
    SurfacePtr out(
        SDL_CreateRGBSurfaceWithFormatFrom(memory, w, h, 32, pitch, SDL_PIXELFORMAT_ARGB8888));
    bool drawn = false;
    if (out) {
        // Without blending, a same-size blit copies the source's alpha instead of mixing the
        // colours into the cleared pixels.
        SDL_SetSurfaceBlendMode(source.pixels, SDL_BLENDMODE_NONE);
        drawn = corner > 0
                    ? nineSlice(source.pixels, out.get(), corner)
                    : stretch(source.pixels, {0, 0, source.w, source.h}, out.get(), {0, 0, w, h});
        if (drawn) b.opaque = applyTint(out.get(), tint);
    }
    SDL_UnlockTexture(texture.get());
    if (!drawn) return b;
    b.texture = std::move(texture);
    SDL_SetTextureBlendMode(b.texture.get(), b.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    b.w = w;
    b.h = h;
    return b;
}

void BakedPictures::trim(std::size_t incoming) {
    while (bytes_ + incoming > maxBytes_) {
        // Three 1920 x 1080 pictures take 24,883,200 of the default 25,165,824 bytes; a fourth
        // pushes out the oldest, unless the current frame drew it, in which case the budget is
        // exceeded.
        const auto* old = cache_.oldest();
        if (!old || old->second.frame == frame_) return;
        bytes_ -= bytesOf(old->second.w, old->second.h);
        cache_.dropOldest(inUse(old->second));
    }
}

void BakedPictures::releaseDropped() {
    cache_.releaseDropped([this](const Baked& b) { return shownNow(b); });
}

PictureTexture BakedPictures::get(const std::string& key, const PictureTexture& source, int w,
                                  int h, std::uint32_t tint, int corner) {
    if (!source.pixels || w <= 0 || h <= 0 || static_cast<long>(w) * h > kMaxPixels) return {};
    BakeKey k{key, w, h, tint, corner};
    Baked* b = cache_.find(k);
    if (!b) {
        ++bakes_;
        // Room is made before the new picture's pixels are taken.
        trim(bytesOf(w, h));
        if (cache_.size() == cache_.capacity())
            if (const auto* old = cache_.oldest()) bytes_ -= bytesOf(old->second.w, old->second.h);
        b = &cache_.insert(std::move(k), bake(source, w, h, tint, corner));
        bytes_ += bytesOf(b->w, b->h);
        // Set before `trim`, which could otherwise take the new entry for an old one and drop what
        // b points to.
        b->frame = frame_;
        trim();
    }
    b->frame = frame_;
    return {b->texture.get(), nullptr, b->w, b->h, b->opaque};
}

}  // namespace caseroll::sdl
