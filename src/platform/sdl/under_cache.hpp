#pragma once

#include <cstddef>
#include <vector>

#include "platform/sdl/draw_list.hpp"
#include "platform/sdl/sdl_handles.hpp"

namespace caseroll::sdl {

// The pixels under what changes in a part of the screen, kept between frames: a part drawn
// again over the same leading calls as the frame before (the backdrop and panel under a
// scrolling log, say) starts from a copy of those pixels instead of drawing the calls again.
class UnderCache {
public:
    // Draws `list` within `part`, whose calls changedSince has marked.
    void draw(SDL_Renderer* r, const DrawList& list, const SDL_Rect& part);
    // Pixels the frame did not use are dropped, when it drew anything.
    void endFrame();
    std::size_t size() const { return kept_.size(); }
    std::size_t bytes() const { return bytes_; }

    // Fewer leading calls than this are drawn, not kept.
    static constexpr std::size_t kMinCalls = 3;
    // Parts larger than this are drawn, not kept, and the kept pixels stay within kMaxBytes.
    static constexpr long long kMaxPartPixels = 640LL * 480;
    static constexpr std::size_t kMaxBytes = 4u << 20;

private:
    struct Kept {
        SDL_Rect part{};
        std::vector<DrawOp> under;
        TexturePtr pixels;
        bool used = false;
    };
    struct Seen {
        SDL_Rect part{};
        std::vector<DrawOp> lead;
    };
    bool keep(SDL_Renderer* r, const SDL_Rect& part, std::vector<DrawOp> under);

    std::vector<Kept> kept_;
    std::size_t bytes_ = 0;
    // Parts drawn this frame and the one before with the calls they began with: pixels are kept
    // only for what a part began with twice, so a part that moves every frame costs no
    // read-back.
    std::vector<Seen> seen_, seenBefore_;
    bool drew_ = false;
};

}  // namespace caseroll::sdl
