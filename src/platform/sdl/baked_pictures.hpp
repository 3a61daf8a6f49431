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
// than the budget is not baked again every frame.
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
    // Textures dropped from the cache live until this is called, once their frame is drawn.
    void releaseDropped() { cache_.releaseDropped(); }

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
    void trim();

    LruCache<BakeKey, Baked, BakeKeyHash> cache_;
    std::size_t maxBytes_;
    std::size_t bytes_ = 0;
    std::size_t bakes_ = 0;
    std::uint64_t frame_ = 0;
};

}  // namespace caseroll::sdl
