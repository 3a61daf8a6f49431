#include "platform/sdl/under_cache.hpp"

#include <algorithm>
#include <utility>

namespace caseroll::sdl {

namespace {

bool meet(const SDL_Rect& a, const SDL_Rect& b) {
    return std::max(a.x, b.x) < std::min(a.x + a.w, b.x + b.w) &&
           std::max(a.y, b.y) < std::min(a.y + a.h, b.y + b.h);
}

bool sameRect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// How many leading calls `kept` and `calls` share, up to n.
std::size_t shared(const std::vector<DrawOp>& kept, const std::vector<const DrawOp*>& calls,
                   std::size_t n) {
    std::size_t i = 0;
    while (i < kept.size() && i < n && kept[i].sameAs(*calls[i])) ++i;
    return i;
}

// The window's own format when it holds 8 bits a channel in 4 bytes: the pixels go back with a
// plain copy, where another format converts each pixel. Anything else is kept as ARGB8888,
// which loses nothing of such a window either.
Uint32 keptFormat(SDL_Renderer* r) {
    SDL_Window* w = SDL_RenderGetWindow(r);
    const Uint32 f = w ? SDL_GetWindowPixelFormat(w) : Uint32{SDL_PIXELFORMAT_UNKNOWN};
    if (f != SDL_PIXELFORMAT_UNKNOWN && SDL_PIXELTYPE(f) == SDL_PIXELTYPE_PACKED32 &&
        SDL_PIXELLAYOUT(f) == SDL_PACKEDLAYOUT_8888)
        return f;
    return SDL_PIXELFORMAT_ARGB8888;
}

std::size_t bytesOf(const SDL_Rect& part) {
    return static_cast<std::size_t>(part.w) * static_cast<std::size_t>(part.h) * 4;
}

}  // namespace

bool UnderCache::keep(SDL_Renderer* r, const SDL_Rect& part, std::vector<DrawOp> under) {
    if (static_cast<long long>(part.w) * part.h > kMaxPartPixels ||
        bytes_ + bytesOf(part) > kMaxBytes)
        return false;
    const Uint32 format = keptFormat(r);
    TexturePtr t(SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STATIC, part.w, part.h));
    if (!t) return false;
    std::vector<Uint32> pixels(static_cast<std::size_t>(part.w) * static_cast<std::size_t>(part.h));
    if (SDL_RenderReadPixels(r, &part, format, pixels.data(), part.w * 4) != 0 ||
        SDL_UpdateTexture(t.get(), nullptr, pixels.data(), part.w * 4) != 0)
        return false;
    SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_NONE);
    for (DrawOp& op : under) op.handle = nullptr;
    kept_.push_back({part, std::move(under), std::move(t), true});
    bytes_ += bytesOf(part);
    return true;
}

void UnderCache::draw(SDL_Renderer* r, const DrawList& list, const SDL_Rect& part) {
    drew_ = true;
    std::vector<const DrawOp*> calls;
    for (const DrawOp& op : list.ops())
        if (meet(op.area, part)) calls.push_back(&op);
    std::size_t lead = 0;
    while (lead < calls.size() && calls[lead]->kept) ++lead;
    // The calls after the lead are what the part is drawn again for; without any, nothing
    // changed here.
    if (lead < kMinCalls || lead == calls.size()) {
        for (const DrawOp* op : calls) DrawList::drawWithin(r, *op, part);
        return;
    }
    std::size_t from = 0;
    Kept* best = nullptr;
    for (Kept& k : kept_)
        if (sameRect(k.part, part) && k.under.size() > from &&
            shared(k.under, calls, lead) == k.under.size()) {
            best = &k;
            from = k.under.size();
        }
    if (best) {
        SDL_RenderSetClipRect(r, &part);
        SDL_RenderCopy(r, best->pixels.get(), nullptr, &part);
        best->used = true;
    }
    // What this part began with the frame before and now too is worth keeping, when it is
    // more than the pixels kept already cover.
    std::size_t common = 0;
    for (const Seen& s : seenBefore_)
        if (sameRect(s.part, part)) common = std::max(common, shared(s.lead, calls, lead));
    if (common >= kMinCalls && common > from) {
        for (; from < common; ++from) DrawList::drawWithin(r, *calls[from], part);
        std::vector<DrawOp> under;
        for (std::size_t i = 0; i < common; ++i) under.push_back(*calls[i]);
        keep(r, part, std::move(under));
    }
    Seen now{part, {}};
    for (std::size_t i = 0; i < lead; ++i) now.lead.push_back(*calls[i]);
    seen_.push_back(std::move(now));
    for (std::size_t i = from; i < calls.size(); ++i) DrawList::drawWithin(r, *calls[i], part);
}

void UnderCache::endFrame() {
    // A frame that drew nothing again leaves everything as the last drawn one did.
    if (!std::exchange(drew_, false)) return;
    std::erase_if(kept_, [&](const Kept& k) {
        if (!k.used) bytes_ -= bytesOf(k.part);
        return !k.used;
    });
    for (Kept& k : kept_) k.used = false;
    seenBefore_ = std::move(seen_);
    seen_.clear();
}

}  // namespace caseroll::sdl
