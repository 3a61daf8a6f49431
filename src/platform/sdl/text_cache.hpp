#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/scene/components.hpp"
#include "platform/sdl/color_bytes.hpp"
#include "platform/sdl/font_files.hpp"
#include "platform/sdl/lru_cache.hpp"
#include "platform/sdl/sdl_handles.hpp"
#include "platform/util/result.hpp"

namespace caseroll::sdl {

// What of a text is drawn: a text from the network or a record may be of any length, so past
// kMaxDrawnBytes it is cut at a character's start and ends with an ellipsis. The text itself is
// left as it is; only its picture is bounded.
inline constexpr std::size_t kMaxDrawnBytes = 4096;
std::string drawnText(std::string_view text);
// The same for the end of a text, as a log shows it: the last bytes, led by an ellipsis.
std::string drawnTail(std::string_view text);

struct TextKey {
    std::string text;
    int pixels = 0;
    std::uint32_t rgba = 0;
    bool bold = false;
    // Text wider than this (or holding line breaks) wraps to it, lines aligned by `align`.
    int maxWidth = 0;
    Align align = Align::Center;
    bool operator==(const TextKey&) const = default;
};

struct TextKeyHash {
    std::size_t operator()(const TextKey& k) const;
};

struct TextTexture {
    TexturePtr texture;
    int w = 0, h = 0;
};

// Where a rendered text puts ink: the texture's size and the box of its non-transparent pixels
// within it (empty when nothing is drawn).
struct TextInk {
    int w = 0, h = 0;
    int inkX = 0, inkY = 0, inkW = 0, inkH = 0;
};

// Label text as textures, rendered once per key and kept in a bounded LRU cache, so a frame of
// unchanged labels does no glyph work.
class TextCache {
public:
    static Result<std::unique_ptr<TextCache>> open(SDL_Renderer* renderer, const FontFiles& files,
                                                   std::size_t capacity = 512);

    // Null for empty text or a text the font cannot render.
    const TextTexture* get(const TextKey& key);
    // The same for one line of a log. Lines are kept apart from labels and only a few: a log's
    // lines leave the view for good, so the pictures of the ones gone are dropped soon and
    // their memory serves the next lines, instead of each new line taking fresh pages.
    const TextTexture* line(const TextKey& key);
    // Width in pixels of a single line (for the caret); does glyph work, so only for the
    // focused input.
    int measure(const std::string& text, int pixels, bool bold);
    int lineHeight(int pixels, bool bold);
    // A box less than two lines high at the text's own size is meant for one line.
    bool holdsOneLine(float boxHeight, int pixels, bool bold) {
        return boxHeight < 2.0f * static_cast<float>(lineHeight(pixels, bold));
    }
    // The end of the text that fits on one line `width` pixels wide, cut before a whole
    // character: what a one-line field shows of a text too long for it. Does glyph work.
    std::string tailThatFits(const std::string& text, int pixels, bool bold, int width);
    // The largest size up to key.pixels at which the text, wrapped to key.maxWidth, fits in
    // key.maxWidth x maxHeight; the smallest size tried when none does. Kept per key, so a
    // frame of unchanged labels does no glyph work.
    int fitted(const TextKey& key, int maxHeight);
    // Renders the text as `get` would and measures its ink; kept per key. For checks, not for
    // frames.
    TextInk ink(const TextKey& key);

    std::size_t size() const { return cache_.size() + lines_.size(); }
    std::size_t renders() const { return renders_; }
    // Textures dropped from the cache live until this is called, once their frame is drawn.
    void releaseDropped() {
        cache_.releaseDropped();
        lines_.releaseDropped();
    }

private:
    TextCache(SDL_Renderer* r, std::size_t capacity)
        : renderer_(r), cache_(capacity), lines_(kLines) {
        cache_.holdDropped();
        lines_.holdDropped();
    }
    using Cache = LruCache<TextKey, TextTexture, TextKeyHash>;
    const TextTexture* from(Cache& cache, const TextKey& key);
    TTF_Font* font(int pixels, bool bold);
    SurfacePtr render(const TextKey& key);

    // Log lines kept; a log shows fewer than this at once.
    static constexpr std::size_t kLines = 64;

    SDL_Renderer* renderer_;
    FontPtr regular_, bold_;
    int regularSize_ = 0, boldSize_ = 0;
    Cache cache_, lines_;
    std::size_t renders_ = 0;
    std::unordered_map<TextKey, TextInk, TextKeyHash> inks_;
    // (text key with the box height in place of the colour) -> fitted size
    std::unordered_map<TextKey, int, TextKeyHash> fits_;
};

}  // namespace caseroll::sdl
