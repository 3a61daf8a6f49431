#include "platform/sdl/texture_cache.hpp"

#include <cstdio>

#include <SDL_image.h>

namespace caseroll::sdl {

PictureTexture TextureCache::get(const std::string& key) {
    if (key.empty()) return {};
    auto it = textures_.find(key);
    if (it == textures_.end()) {
        Entry e;
        const std::string path = assetDir_ + "/" + key + ".png";
        e.texture.reset(IMG_LoadTexture(renderer_, path.c_str()));
        if (e.texture) {
            SDL_QueryTexture(e.texture.get(), nullptr, nullptr, &e.w, &e.h);
            SDL_SetTextureBlendMode(e.texture.get(), SDL_BLENDMODE_BLEND);
        } else {
            const std::string line = "picture '" + key + "' not drawn: " + IMG_GetError();
            if (log_) log_->write(line);
            else std::fprintf(stderr, "caseroll: %s\n", line.c_str());
        }
        // A failed load is remembered as an empty entry so it is tried and logged once.
        it = textures_.emplace(key, std::move(e)).first;
    }
    return {it->second.texture.get(), it->second.w, it->second.h};
}

}  // namespace caseroll::sdl
