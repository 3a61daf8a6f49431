#pragma once

#include <string>
#include <unordered_map>

#include "platform/log/debug_log.hpp"
#include "platform/sdl/sdl_handles.hpp"

namespace caseroll::sdl {

struct PictureTexture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
};

// Picture textures by asset key ("Sprites/ember_fang" -> <assetDir>/Sprites/ember_fang.png),
// loaded on first use and kept. A missing picture draws nothing and is logged once.
class TextureCache {
public:
    TextureCache(SDL_Renderer* renderer, std::string assetDir, DebugLog* log = nullptr)
        : renderer_(renderer), assetDir_(std::move(assetDir)), log_(log) {}

    // Null texture when the picture is missing or unreadable.
    PictureTexture get(const std::string& key);
    void setLog(DebugLog* log) { log_ = log; }
    std::size_t loaded() const { return textures_.size(); }

private:
    struct Entry {
        TexturePtr texture;
        int w = 0, h = 0;
    };
    SDL_Renderer* renderer_;
    std::string assetDir_;
    DebugLog* log_;
    std::unordered_map<std::string, Entry> textures_;
};

}  // namespace caseroll::sdl
