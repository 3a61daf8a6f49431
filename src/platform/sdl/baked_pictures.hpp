#pragma once

#include <cstdint>
#include <string>

#include "platform/sdl/lru_cache.hpp"
#include "platform/sdl/sdl_handles.hpp"
#include "platform/sdl/texture_cache.hpp"

namespace caseroll::sdl {

struct BakeKey {
    std::string picture;
    int w = 0, h = 0;
    std::uint32_t tint = 0xFFFFFFFF;  // RGBA
    int corner = 0;                   // sliced corner in pixels; 0 when not sliced
    bool operator==(const BakeKey&) const = default;
};

struct BakeKeyHash {
    std::size_t operator()(const BakeKey& k) const;
};

// Pictures already scaled (or nine-sliced) to the size they are drawn at, with their tint
// multiplied in. SDL's software renderer copies such a picture at full speed, where scaling
// or tinting while drawing takes its slow general path. Kept in an LRU cache bounded in count
// and in bytes; what the current frame draws is kept whatever the bytes, so a screen larger
// than the budget is not baked again every frame. A dropped picture lives on only while a
// drawing list that may still be compared or drawn holds it: a freed texture's address could
// come back as another picture's, and the partial redraw compares pictures by address.
class BakedPictures {
public:
    explicit BakedPictures(SDL_Renderer* r, std::size_t capacity = 192,
                           std::size_t maxBytes = kMaxBytes)
        : renderer_(r), cache_(capacity), maxBytes_(maxBytes) {
        cache_.holdDropped();
    }

    // The picture at w x h pixels; no texture when it cannot be made (draw it directly then).
    PictureTexture get(const std::string& key, const PictureTexture& source, int w, int h,
                       std::uint32_t tint, int corner);
    std::size_t size() const { return cache_.size(); }
    std::size_t bakes() const { return bakes_; }
    std::size_t bytes() const { return bytes_; }
    // Pictures drawn from now on belong to a new frame.
    void nextFrame() { ++frame_; }
    // The frame just drawn is the one on screen, and the one the next frame is compared with.
    void onScreen() {
        onScreen_ = frame_;
        anyOnScreen_ = true;
    }
    // Textures dropped from the cache that the frame on screen or the current frame drew live
    // until this is called once another frame is on screen; the others went at once.
    void releaseDropped();
    // How many dropped textures are still kept.
    std::size_t held() const { return cache_.heldCount(); }

    // Larger pictures are drawn directly rather than kept.
    static constexpr long kMaxPixels = 2560L * 1440L;
    // About three full-screen pictures at 1920 x 1080.
    static constexpr std::size_t kMaxBytes = 24u << 20;

private:
    struct Baked {
        TexturePtr texture;
        int w = 0, h = 0;
        bool opaque = false;
        std::uint64_t frame = 0;  // the last frame that drew it
    };
    Baked bake(const PictureTexture& source, int w, int h, std::uint32_t tint, int corner) const;

    SDL_Renderer* renderer_;
    // Drops the oldest pictures until `incoming` more bytes fit the budget, keeping those the
    // current frame draws.
    void trim(std::size_t incoming = 0);
    // Whether the list on screen, which the next frame is compared with, holds this picture.
    bool shownNow(const Baked& b) const { return anyOnScreen_ && b.frame >= onScreen_; }
    // Whether a list that may still be compared or drawn holds this picture.
    bool inUse(const Baked& b) const { return b.frame == frame_ || shownNow(b); }

    LruCache<BakeKey, Baked, BakeKeyHash> cache_;
    std::size_t maxBytes_;
    std::size_t bytes_ = 0;
    std::size_t bakes_ = 0;
    std::uint64_t frame_ = 0;
    std::uint64_t onScreen_ = 0;
    bool anyOnScreen_ = false;
};

}  // namespace caseroll::sdl
