#include "platform/sdl/text_cache.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace caseroll::sdl {

namespace {

constexpr int kOpenSize = 32;
// Tiny and huge sizes are clamped: below 4 px nothing is legible, above 512 px a texture of a
// long text would outgrow what renderers accept.
constexpr int kMinPixels = 4, kMaxPixels = 512;
// The longest side of a text's texture: past it renderers refuse the texture, and its pixels
// alone would take hundreds of megabytes.
constexpr int kMaxSide = 4096;
constexpr std::string_view kEllipsis = "\u2026";
// Lines of at most this many bytes times pixels are rendered before they are measured: even
// with every byte four sizes wide, such a picture is at most 32,768 pixels wide.
constexpr std::size_t kUnmeasuredBytePixels = 8192;

bool continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The first `bytes` of the text or fewer, ending before a character that would be cut.
std::string_view head(std::string_view text, std::size_t bytes) {
    if (bytes >= text.size()) return text;
    while (bytes > 0 && continuation(text[bytes])) --bytes;
    return text.substr(0, bytes);
}

// The key with its text cut to what is drawn; the key itself when it is short.
const TextKey& bounded(const TextKey& key, TextKey& cut) {
    if (key.text.size() <= kMaxDrawnBytes) return key;
    cut = key;
    cut.text = drawnText(key.text);
    return cut;
}

}  // namespace

std::string drawnText(std::string_view text) {
    if (text.size() <= kMaxDrawnBytes) return std::string(text);
    std::string out(head(text, kMaxDrawnBytes - kEllipsis.size()));
    out += kEllipsis;
    return out;
}

std::string drawnTail(std::string_view text) {
    if (text.size() <= kMaxDrawnBytes) return std::string(text);
    std::size_t from = text.size() - (kMaxDrawnBytes - kEllipsis.size());
    while (from < text.size() && continuation(text[from])) ++from;
    std::string out(kEllipsis);
    out += text.substr(from);
    return out;
}

std::size_t TextKeyHash::operator()(const TextKey& k) const {
    std::size_t h = std::hash<std::string>{}(k.text);
    auto mix = [&](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(static_cast<std::size_t>(k.pixels));
    mix(k.rgba);
    mix(k.bold);
    mix(static_cast<std::size_t>(k.maxWidth));
    mix(static_cast<std::size_t>(k.align));
    return h;
}

Result<std::unique_ptr<TextCache>> TextCache::open(SDL_Renderer* renderer, const FontFiles& files,
                                                   std::size_t capacity) {
    std::unique_ptr<TextCache> c(new TextCache(renderer, capacity));
    c->regular_.reset(TTF_OpenFontIndex(files.regular.c_str(), kOpenSize, 0));
    if (!c->regular_) return Error{"cannot open font " + files.regular + ": " + TTF_GetError()};
    c->regularSize_ = kOpenSize;
    if (files.bold != files.regular)
        c->bold_.reset(TTF_OpenFontIndex(files.bold.c_str(), kOpenSize, 0));
    if (!c->bold_) {
        // No bold file: embolden the regular face instead.
        c->bold_.reset(TTF_OpenFontIndex(files.regular.c_str(), kOpenSize, 0));
        if (!c->bold_) return Error{"cannot open font " + files.regular + ": " + TTF_GetError()};
        TTF_SetFontStyle(c->bold_.get(), TTF_STYLE_BOLD);
    }
    c->boldSize_ = kOpenSize;
    return c;
}

TTF_Font* TextCache::font(int pixels, bool bold) {
    pixels = std::clamp(pixels, kMinPixels, kMaxPixels);
    TTF_Font* f = bold ? bold_.get() : regular_.get();
    int& current = bold ? boldSize_ : regularSize_;
    if (current != pixels && TTF_SetFontSize(f, pixels) == 0) current = pixels;
    return f;
}

const TextTexture* TextCache::get(const TextKey& key) {
    return from(cache_, key);
}

const TextTexture* TextCache::line(const TextKey& key) {
    return from(lines_, key);
}

const TextTexture* TextCache::from(Cache& cache, const TextKey& asked) {
    TextKey cut;
    const TextKey& key = bounded(asked, cut);
    if (key.text.empty() || key.pixels <= 0) return nullptr;
    if (TextTexture* hit = cache.find(key)) return hit->texture ? hit : nullptr;
    ++renders_;
    SurfacePtr surface = render(key);
    TextTexture made;
    if (surface) {
        made.texture.reset(SDL_CreateTextureFromSurface(renderer_, surface.get()));
        made.w = surface->w;
        made.h = surface->h;
    }
    // Failures are cached too, so a bad text is not retried every frame.
    TextTexture& stored = cache.insert(key, std::move(made));
    return stored.texture ? &stored : nullptr;
}

SurfacePtr TextCache::render(const TextKey& key) {
    TTF_Font* f = font(key.pixels, key.bold);
    const SDL_Color color{static_cast<Uint8>(key.rgba >> 24), static_cast<Uint8>(key.rgba >> 16),
                          static_cast<Uint8>(key.rgba >> 8), static_cast<Uint8>(key.rgba)};
    const bool breaks = key.text.find('\n') != std::string::npos;
    // Measuring shapes the text as rendering it does again, which is most of what a new log line
    // costs. A short line is rendered at once instead and measured by its picture: when that is
    // neither wider than maxWidth nor longer than kMaxSide, the measured way makes it the same.
    const auto clamped = static_cast<std::size_t>(std::clamp(key.pixels, kMinPixels, kMaxPixels));
    if (!breaks && key.text.size() * clamped <= kUnmeasuredBytePixels) {
        SurfacePtr line(TTF_RenderUTF8_Blended(f, key.text.c_str(), color));
        if (line && line->w <= kMaxSide && (key.maxWidth <= 0 || line->w <= key.maxWidth))
            return line;
    }
    int w = 0, h = 0;
    TTF_SizeUTF8(f, key.text.c_str(), &w, &h);
    const bool wraps = breaks || (key.maxWidth > 0 && w > key.maxWidth);
    // The texture's longest side, as wide as the line or as tall as the wrapped lines could be.
    const auto side = [&](int width, int height) -> long long {
        if (!wraps) return width;
        const long long lines = std::count(key.text.begin(), key.text.end(), '\n') + 1 +
                                (key.maxWidth > 0 ? width / key.maxWidth : 0);
        return std::max<long long>(std::min(width, key.maxWidth > 0 ? key.maxWidth : width),
                                   lines * height);
    };
    if (const long long longest = side(w, h); longest > kMaxSide) {
        // Only what fits is drawn: the text is cut in proportion and measured again.
        TextKey cut = key;
        const auto keep = static_cast<std::size_t>(static_cast<long long>(key.text.size()) *
                                                   kMaxSide / longest / 2);
        cut.text = std::string(head(key.text, keep)) + std::string(kEllipsis);
        if (cut.text.size() < key.text.size()) return render(cut);
        return nullptr;
    }
    SurfacePtr surface;
    if (wraps) {
        TTF_SetFontWrappedAlign(f, key.align == Align::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                   : key.align == Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                               : TTF_WRAPPED_ALIGN_CENTER);
        const Uint32 wrap = key.maxWidth > 0 ? static_cast<Uint32>(key.maxWidth) : 0;
        surface.reset(TTF_RenderUTF8_Blended_Wrapped(f, key.text.c_str(), color, wrap));
    } else {
        surface.reset(TTF_RenderUTF8_Blended(f, key.text.c_str(), color));
    }
    return surface;
}

int TextCache::fitted(const TextKey& asked, int maxHeight) {
    TextKey cut;
    const TextKey& key = bounded(asked, cut);
    if (key.text.empty() || key.pixels <= kMinPixels || key.maxWidth <= 0 || maxHeight <= 0)
        return key.pixels;
    TextKey box = key;
    // Colour does not change the size; the box height stands in its place in the key.
    box.rgba = static_cast<std::uint32_t>(maxHeight);
    if (auto it = fits_.find(box); it != fits_.end()) return it->second;
    if (fits_.size() > 4096) fits_.clear();
    // Shrinking stops at half the asked size: below that a caption is no longer readable, and
    // the screen check reports the text as spilling out instead.
    const int floorPixels = std::max(kMinPixels, key.pixels / 2);
    int pixels = key.pixels;
    for (;;) {
        TextKey probe = key;
        probe.pixels = pixels;
        TTF_Font* f = font(pixels, key.bold);
        int w = 0, h = 0;
        TTF_SizeUTF8(f, key.text.c_str(), &w, &h);
        bool fits = false;
        if (key.text.find('\n') == std::string::npos && w <= key.maxWidth) {
            fits = h <= maxHeight;
        } else if (SurfacePtr s = render(probe)) {
            fits = s->w <= key.maxWidth && s->h <= maxHeight;
        }
        if (fits || pixels <= floorPixels) break;
        pixels = std::max(floorPixels, pixels * 9 / 10);
    }
    fits_.emplace(box, pixels);
    return pixels;
}

TextInk TextCache::ink(const TextKey& asked) {
    TextKey cut;
    const TextKey& key = bounded(asked, cut);
    if (auto it = inks_.find(key); it != inks_.end()) return it->second;
    TextInk ink;
    SurfacePtr s = key.text.empty() || key.pixels <= 0 ? nullptr : render(key);
    if (s) {
        SurfacePtr argb(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        ink.w = s->w;
        ink.h = s->h;
        int l = ink.w, t = ink.h, r = -1, b = -1;
        if (argb && SDL_LockSurface(argb.get()) == 0) {
            for (int y = 0; y < argb->h; ++y) {
                const auto* row = reinterpret_cast<const Uint32*>(
                    static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
                for (int x = 0; x < argb->w; ++x)
                    if ((row[x] >> 24) != 0) {
                        l = std::min(l, x);
                        r = std::max(r, x);
                        t = std::min(t, y);
                        b = std::max(b, y);
                    }
            }
            SDL_UnlockSurface(argb.get());
        }
        if (r >= l && b >= t) ink = {ink.w, ink.h, l, t, r - l + 1, b - t + 1};
    }
    inks_.emplace(key, ink);
    return ink;
}

int TextCache::measure(const std::string& text, int pixels, bool bold) {
    if (text.empty()) return 0;
    int w = 0, h = 0;
    TTF_SizeUTF8(font(pixels, bold), drawnText(text).c_str(), &w, &h);
    return w;
}

std::string TextCache::tailThatFits(const std::string& text, int pixels, bool bold, int width) {
    const std::string drawn = drawnTail(text);
    if (measure(drawn, pixels, bold) <= width) return drawn;
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < drawn.size(); ++i)
        if (!continuation(drawn[i])) starts.push_back(i);
    // The longest tail that fits: a tail is never wider than a longer one.
    std::size_t lo = 0, hi = starts.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (measure(drawn.substr(starts[mid]), pixels, bold) <= width)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo < starts.size() ? drawn.substr(starts[lo]) : std::string();
}

int TextCache::lineHeight(int pixels, bool bold) {
    return TTF_FontHeight(font(pixels, bold));
}

}  // namespace caseroll::sdl
