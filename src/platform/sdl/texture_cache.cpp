#include "platform/sdl/texture_cache.hpp"

#include <cstdio>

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

TextureCache::Entry TextureCache::load(const std::string& key) const {
    Entry e;
    // An absolute key names a file outside the assets, such as the fetched account picture.
    const std::string path = (key.front() == '/' ? key : assetDir_ + "/" + key) + ".png";
    SurfacePtr loaded(IMG_Load(path.c_str()));
    if (loaded) loaded.reset(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (loaded) e.texture.reset(SDL_CreateTextureFromSurface(renderer_, loaded.get()));
    if (!e.texture) {
        // Reported on stderr: a missing picture is a build problem, not the player's.
        std::fprintf(stderr, "caseroll: picture '%s' not drawn: %s\n", key.c_str(), IMG_GetError());
        return e;
    }
    e.w = loaded->w;
    e.h = loaded->h;
    e.opaque = allOpaque(loaded.get());
    SDL_SetTextureBlendMode(e.texture.get(), e.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (keepPixels_) e.pixels = std::move(loaded);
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
