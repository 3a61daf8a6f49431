#include "platform/sdl/texture_cache.hpp"

#include <cstdio>
#include <cstring>

#include <SDL_image.h>

namespace caseroll::sdl {

namespace {

bool allOpaque(const SDL_Surface* s) {
    if (!SDL_ISPIXELFORMAT_ALPHA(s->format->format)) return true;
    for (int y = 0; y < s->h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] >> 24) != 0xFF) return false;
    }
    return true;
}

}  // namespace

// The software renderer's streaming texture holds its pixels in memory that stays put, so the
// pixels that baking reads are the texture's own rather than a second copy of the picture. The
// wrapper is used only when it reads back exactly the loaded pixels.
bool TextureCache::shareTexturePixels(Entry& e, const SDL_Surface* loaded) const {
    void* memory = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(e.texture.get(), nullptr, &memory, &pitch) != 0) return false;
    SDL_UnlockTexture(e.texture.get());
    SurfacePtr wrap(
        SDL_CreateRGBSurfaceWithFormatFrom(memory, e.w, e.h, 32, pitch, SDL_PIXELFORMAT_ARGB8888));
    if (!wrap) return false;
    const auto rowBytes = static_cast<std::size_t>(e.w) * 4;
    for (int y = 0; y < e.h; ++y)
        if (std::memcmp(static_cast<const Uint8*>(wrap->pixels) + y * wrap->pitch,
                        static_cast<const Uint8*>(loaded->pixels) + y * loaded->pitch,
                        rowBytes) != 0)
            return false;
    e.pixels = std::move(wrap);
    return true;
}

TextureCache::Entry TextureCache::load(const std::string& key) const {
    Entry e;
    // An absolute key names a file outside the assets, such as the fetched account picture.
    const std::string path = (key.front() == '/' ? key : assetDir_ + "/" + key) + ".png";
    SurfacePtr loaded(IMG_Load(path.c_str()));
    if (loaded) loaded.reset(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (loaded && keepPixels_) {
        e.texture.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_STREAMING, loaded->w, loaded->h));
        if (e.texture &&
            SDL_UpdateTexture(e.texture.get(), nullptr, loaded->pixels, loaded->pitch) != 0)
            e.texture.reset();
    } else if (loaded) {
        e.texture.reset(SDL_CreateTextureFromSurface(renderer_, loaded.get()));
    }
    if (!e.texture) {
        // Reported on stderr: a missing picture is a build problem, not the player's.
        std::fprintf(stderr, "caseroll: picture '%s' not drawn: %s\n", key.c_str(), IMG_GetError());
        return e;
    }
    e.w = loaded->w;
    e.h = loaded->h;
    e.opaque = allOpaque(loaded.get());
    SDL_SetTextureBlendMode(e.texture.get(), e.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (keepPixels_ && !shareTexturePixels(e, loaded.get())) e.pixels = std::move(loaded);
    return e;
}

PictureTexture TextureCache::get(const std::string& key) {
    if (key.empty()) return {};
    auto it = textures_.find(key);
    // A failed load stays as an empty entry, so it is tried and reported once.
    if (it == textures_.end()) it = textures_.emplace(key, load(key)).first;
    const Entry& e = it->second;
    return {e.texture.get(), e.pixels.get(), e.w, e.h, e.opaque};
}

}  // namespace caseroll::sdl
