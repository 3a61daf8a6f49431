#pragma once

#include <string>
#include <unordered_map>

#include "platform/sdl/sdl_handles.hpp"

namespace caseroll::sdl {

struct PictureTexture {
    SDL_Texture* texture = nullptr;
    // The pixels, ARGB8888, kept when pictures are baked (see BakedPictures).
    SDL_Surface* pixels = nullptr;
    int w = 0, h = 0;
    // Every pixel fully opaque: drawn without blending.
    bool opaque = false;
};

// Picture textures by asset key ("Sprites/ember_fang" -> <assetDir>/Sprites/ember_fang.png;
// "/abs/path/name" -> /abs/path/name.png), loaded on first use and kept. A missing picture draws
// nothing and is reported once.
class TextureCache {
public:
    TextureCache(SDL_Renderer* renderer, std::string assetDir, bool keepPixels)
        : renderer_(renderer), assetDir_(std::move(assetDir)), keepPixels_(keepPixels) {}

    // No texture when the picture is missing or unreadable.
    PictureTexture get(const std::string& key);
    std::size_t loaded() const { return textures_.size(); }

private:
    struct Entry {
        TexturePtr texture;
        // Declared after the texture, so a wrapper of the texture's memory goes first.
        SurfacePtr pixels;
        int w = 0, h = 0;
        bool opaque = false;
    };
    Entry load(const std::string& key) const;
    bool shareTexturePixels(Entry& e, const SDL_Surface* loaded) const;

    SDL_Renderer* renderer_;
    std::string assetDir_;
    bool keepPixels_;
    std::unordered_map<std::string, Entry> textures_;
};

}  // namespace caseroll::sdl
