#pragma once

#include <cstdint>
#include <vector>

#include "platform/sdl/sdl_handles.hpp"

namespace caseroll::sdl {

// Numbers for textures, never reused within a run, so a texture made where a freed one was is
// not taken for it. The number lives in the texture's user data.
class TextureNumbers {
public:
    std::uint64_t of(SDL_Texture* t);

private:
    std::uint64_t next_ = 0;
};

// One drawing call with every state it depends on: it can be drawn later, drawn again within
// a part of the output, and compared with a call of another frame.
struct DrawOp {
    enum class Kind : std::uint8_t { Clear, Copy, Fill };
    Kind kind = Kind::Copy;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    bool hasSource = false;
    // A scaled or turned copy: its pixels depend on where a clip cuts it, so it is drawn with
    // its whole area or not at all.
    bool whole = false;
    // A copy's colour and alpha modulation, a fill's or a clear's colour (RGBA).
    std::uint32_t rgba = 0xFFFFFFFF;
    std::uint64_t texture = 0;
    SDL_Rect source{};
    SDL_FRect dest{};
    double angle = 0;
    SDL_Rect clip{};
    // Every pixel the call may change.
    SDL_Rect area{};
    // Valid until the frame that recorded the call has been drawn.
    SDL_Texture* handle = nullptr;
    // Set by changedSince: the frame before made the same call, in the same order.
    bool kept = false;

    bool sameAs(const DrawOp& o) const;
};

// A frame's drawing calls, recorded in order and drawn afterwards: whole, or only within the
// parts where it differs from the frame before, since the pixels elsewhere are the same.
class DrawList {
public:
    explicit DrawList(TextureNumbers& numbers) : numbers_(&numbers) {}

    // Starts a frame of w x h pixels cleared to black, the clip on the whole of it.
    void begin(int w, int h);
    void setClip(const SDL_Rect& clip) { clip_ = clip; }
    // A copy with the texture's blend mode and modulation as they are set now.
    void copy(SDL_Texture* t, const SDL_Rect* source, const SDL_FRect& dest, double angle = 0);
    void fill(const SDL_FRect& rect, SDL_BlendMode blend, std::uint32_t rgba);

    // Every call, in order.
    void draw(SDL_Renderer* r) const;
    // Only within `parts`: each part is cleared and drawn again by the calls reaching it.
    void draw(SDL_Renderer* r, const std::vector<SDL_Rect>& parts) const;
    // Where this frame's pixels may differ from those `before` left; nothing when they are all
    // the same, the whole output when the sizes differ. Marks the calls `before` made too.
    std::vector<SDL_Rect> changedSince(const DrawList& before);
    // One call as part of drawing `part` again: cut to it, a clear clearing only it.
    static void drawWithin(SDL_Renderer* r, const DrawOp& op, const SDL_Rect& part);

    const std::vector<DrawOp>& ops() const { return ops_; }
    int width() const { return w_; }
    int height() const { return h_; }

    // At most this many parts are drawn again; more are merged.
    static constexpr std::size_t kMaxParts = 8;

private:
    void add(DrawOp op, int pad);
    static void drawOp(SDL_Renderer* r, const DrawOp& op, const SDL_Rect& clip, bool inPart);
    void grow(std::vector<SDL_Rect>& parts) const;

    TextureNumbers* numbers_;
    std::vector<DrawOp> ops_;
    SDL_Rect clip_{};
    int w_ = 0, h_ = 0;
};

}  // namespace caseroll::sdl
