/*
 * Records the drawing calls of a frame as a list, so that they can be drawn in full or only where
 * they differ from an earlier frame. `begin` starts the list, `copy` and `fill` append to it
 * through `add`, and `changedSince` compares it with the previous list and returns the rectangles
 * to redraw. Drawing those parts relies on the target still holding the previous frame's pixels
 * everywhere else. The order of the calls is part of the picture, so both matching and drawing
 * keep it.
 */
#include "platform/sdl/draw_list.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <unordered_map>

namespace caseroll::sdl {

namespace {

bool empty(const SDL_Rect& r) {
    return r.w <= 0 || r.h <= 0;
}

// Rectangles that lie apart give a width or height of 0, not a negative one: x 0 to 10 against x
// 20 to 30 gives l = 20, r = 10 and width 0. Those that only share an edge come out empty too, so
// `meet` is false for them.
SDL_Rect cut(const SDL_Rect& a, const SDL_Rect& b) {
    const int l = std::max(a.x, b.x), t = std::max(a.y, b.y);
    const int r = std::min(a.x + a.w, b.x + b.w), bo = std::min(a.y + a.h, b.y + b.h);
    return {l, t, std::max(0, r - l), std::max(0, bo - t)};
}

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    const int l = std::min(a.x, b.x), t = std::min(a.y, b.y);
    const int r = std::max(a.x + a.w, b.x + b.w), bo = std::max(a.y + a.h, b.y + b.h);
    return {l, t, r - l, bo - t};
}

bool meet(const SDL_Rect& a, const SDL_Rect& b) {
    return !empty(cut(a, b));
}

bool holds(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

long long areaOf(const SDL_Rect& r) {
    return static_cast<long long>(r.w) * r.h;
}

bool sameRect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Comparing the bits makes equality exact and consistent with the hash: 0.0 and -0.0 count as
// different, and a NaN equals itself.
std::uint32_t bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Source, angle and clip size are left out, so different calls can share a hash and `sameAs` has
// to confirm a match. Whatever is mixed in here must also be compared there, or equal calls could
// land under different hashes.
std::size_t hashOf(const DrawOp& op) {
    std::size_t h = std::hash<std::uint64_t>{}(op.texture);
    auto mix = [&](std::uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(static_cast<std::uint64_t>(op.kind) | (static_cast<std::uint64_t>(op.blend) << 8));
    mix(op.rgba);
    mix(bits(op.dest.x) | (static_cast<std::uint64_t>(bits(op.dest.y)) << 32));
    mix(bits(op.dest.w) | (static_cast<std::uint64_t>(bits(op.dest.h)) << 32));
    mix(static_cast<std::uint64_t>(op.clip.x) << 32 | static_cast<std::uint32_t>(op.clip.y));
    return h;
}

Uint8 byte(std::uint32_t rgba, int shift) {
    return static_cast<Uint8>(rgba >> shift);
}

// Joins every part that overlaps another into one.
void mergeOverlapping(std::vector<SDL_Rect>& parts) {
    // The search starts over after each join, because the larger rectangle may now overlap one
    // that was already passed.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < parts.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < parts.size(); ++j)
                if (meet(parts[i], parts[j])) {
                    parts[i] = unite(parts[i], parts[j]);
                    parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
    }
}

// Joins the two parts whose union adds the least area until at most `most` are left.
void mergeDownTo(std::vector<SDL_Rect>& parts, std::size_t most) {
    while (parts.size() > most) {
        std::size_t bi = 0, bj = 1;
        long long best = -1;
        for (std::size_t i = 0; i < parts.size(); ++i)
            for (std::size_t j = i + 1; j < parts.size(); ++j) {
                // The area the union covers beyond both parts: two 10 x 10 squares with a gap of
                // 10 between them unite to 30 x 10, so the extra is 300 - 200 = 100.
                const long long extra =
                    areaOf(unite(parts[i], parts[j])) - areaOf(parts[i]) - areaOf(parts[j]);
                if (best < 0 || extra < best) {
                    best = extra;
                    bi = i;
                    bj = j;
                }
            }
        parts[bi] = unite(parts[bi], parts[bj]);
        parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(bj));
    }
}

}  // namespace

// The number is kept in the texture's user data, where null means none was given yet. A new
// texture at a freed one's address has no user data, so it gets a fresh number and is not mistaken
// for the old one.
std::uint64_t TextureNumbers::of(SDL_Texture* t) {
    if (void* n = SDL_GetTextureUserData(t)) return reinterpret_cast<std::uintptr_t>(n);
    const std::uint64_t n = ++next_;
    SDL_SetTextureUserData(t, reinterpret_cast<void*>(static_cast<std::uintptr_t>(n)));
    return n;
}

// Textures are compared by number, not by handle, as an address can be reused. The source
// rectangle counts only when there is one.
bool DrawOp::sameAs(const DrawOp& o) const {
    return kind == o.kind && blend == o.blend && hasSource == o.hasSource && rgba == o.rgba &&
           texture == o.texture && (!hasSource || sameRect(source, o.source)) &&
           bits(dest.x) == bits(o.dest.x) && bits(dest.y) == bits(o.dest.y) &&
           bits(dest.w) == bits(o.dest.w) && bits(dest.h) == bits(o.dest.h) && angle == o.angle &&
           sameRect(clip, o.clip);
}

// Has to come before the frame's other calls, as it empties the list and resets the clip to the
// whole output. The opaque black Clear it puts first covers everything, so each redrawn part
// starts from a clean ground.
void DrawList::begin(int w, int h) {
    ops_.clear();
    w_ = w;
    h_ = h;
    clip_ = {0, 0, w, h};
    DrawOp clear;
    clear.kind = DrawOp::Kind::Clear;
    clear.rgba = 0x000000FF;
    clear.clip = clip_;
    clear.area = clip_;
    ops_.push_back(clear);
}

void DrawList::add(DrawOp op, int pad) {
    op.clip = clip_;
    // The box decides which parts redraw this call, so it must not be smaller than the pixels
    // touched. It is rounded outwards and padded: x = 10.5, width 20 and pad 2 give 8 to 33.
    SDL_Rect box;
    if (op.angle == 0) {
        const int l = static_cast<int>(std::floor(op.dest.x)) - pad;
        const int t = static_cast<int>(std::floor(op.dest.y)) - pad;
        box = {l, t, static_cast<int>(std::ceil(op.dest.x + op.dest.w)) + pad - l,
               static_cast<int>(std::ceil(op.dest.y + op.dest.h)) + pad - t};
    } else {
        // A turned copy stays within half its diagonal of its centre.
        const float half = std::sqrt(op.dest.w * op.dest.w + op.dest.h * op.dest.h) / 2;
        // A 30 x 40 copy has a diagonal of 50, so at any angle it stays within 25 of this centre.
        const float cx = op.dest.x + op.dest.w / 2, cy = op.dest.y + op.dest.h / 2;
        const int l = static_cast<int>(std::floor(cx - half)) - pad;
        const int t = static_cast<int>(std::floor(cy - half)) - pad;
        box = {l, t, static_cast<int>(std::ceil(cx + half)) + pad - l,
               static_cast<int>(std::ceil(cy + half)) + pad - t};
    }
    op.area = cut(box, clip_);
    // A call that can change no pixel is left out.
    if (empty(op.area)) return;
    ops_.push_back(op);
}

void DrawList::copy(SDL_Texture* t, const SDL_Rect* source, const SDL_FRect& dest, double angle) {
    if (!t) return;
    DrawOp op;
    op.kind = DrawOp::Kind::Copy;
    op.handle = t;
    op.texture = numbers_->of(t);
    // Blend mode and colour are read now because the caller may change them for the next copy of
    // the same texture; `drawOp` later applies what was recorded.
    SDL_GetTextureBlendMode(t, &op.blend);
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_GetTextureColorMod(t, &r, &g, &b);
    SDL_GetTextureAlphaMod(t, &a);
    op.rgba = static_cast<std::uint32_t>(r) << 24 | static_cast<std::uint32_t>(g) << 16 |
              static_cast<std::uint32_t>(b) << 8 | a;
    int tw = 0, th = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
    if (source) {
        op.hasSource = true;
        op.source = *source;
        tw = source->w;
        th = source->h;
    }
    op.dest = dest;
    op.angle = angle;
    // Turned copies and those whose size differs from their source's, such as 64 pixels drawn at
    // 96, must not be cut by a part; `grow` widens the parts around them.
    op.whole = angle != 0 || static_cast<int>(dest.w) != tw || static_cast<int>(dest.h) != th;
    add(op, 2);
}

void DrawList::fill(const SDL_FRect& rect, SDL_BlendMode blend, std::uint32_t rgba) {
    DrawOp op;
    op.kind = DrawOp::Kind::Fill;
    op.blend = blend;
    op.rgba = rgba;
    op.dest = rect;
    add(op, 2);
}

void DrawList::drawOp(SDL_Renderer* r, const DrawOp& op, const SDL_Rect& clip, bool inPart) {
    switch (op.kind) {
        case DrawOp::Kind::Clear:
            SDL_SetRenderDrawColor(r, byte(op.rgba, 24), byte(op.rgba, 16), byte(op.rgba, 8),
                                   byte(op.rgba, 0));
            // SDL_RenderClear ignores the clip rectangle and would wipe the whole target, so
            // within a part the clip is filled instead, with blending off so that the old pixels
            // are replaced.
            if (!inPart) {
                SDL_RenderClear(r);
                return;
            }
            SDL_RenderSetClipRect(r, &clip);
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
            SDL_RenderFillRect(r, &clip);
            return;
        case DrawOp::Kind::Fill:
            SDL_RenderSetClipRect(r, &clip);
            SDL_SetRenderDrawBlendMode(r, op.blend);
            SDL_SetRenderDrawColor(r, byte(op.rgba, 24), byte(op.rgba, 16), byte(op.rgba, 8),
                                   byte(op.rgba, 0));
            SDL_RenderFillRectF(r, &op.dest);
            return;
        case DrawOp::Kind::Copy: {
            SDL_RenderSetClipRect(r, &clip);
            // The texture's own state is put back afterwards: recording reads it.
            SDL_BlendMode blend;
            Uint8 cr, cg, cb, ca;
            SDL_GetTextureBlendMode(op.handle, &blend);
            SDL_GetTextureColorMod(op.handle, &cr, &cg, &cb);
            SDL_GetTextureAlphaMod(op.handle, &ca);
            SDL_SetTextureBlendMode(op.handle, op.blend);
            SDL_SetTextureColorMod(op.handle, byte(op.rgba, 24), byte(op.rgba, 16),
                                   byte(op.rgba, 8));
            SDL_SetTextureAlphaMod(op.handle, byte(op.rgba, 0));
            const SDL_Rect* src = op.hasSource ? &op.source : nullptr;
            // The null centre turns the copy about the middle of dest, which is what the box
            // computed in `add` assumes.
            if (op.angle == 0)
                SDL_RenderCopyF(r, op.handle, src, &op.dest);
            else
                SDL_RenderCopyExF(r, op.handle, src, &op.dest, op.angle, nullptr, SDL_FLIP_NONE);
            SDL_SetTextureBlendMode(op.handle, blend);
            SDL_SetTextureColorMod(op.handle, cr, cg, cb);
            SDL_SetTextureAlphaMod(op.handle, ca);
            return;
        }
    }
}

void DrawList::draw(SDL_Renderer* r) const {
    for (const DrawOp& op : ops_) drawOp(r, op, op.clip, false);
    SDL_RenderSetClipRect(r, nullptr);
}

// A Clear takes the part itself as its clip. For other calls the caller has checked that the area
// meets the part, and as the area lies inside the clip, the cut is not empty.
void DrawList::drawWithin(SDL_Renderer* r, const DrawOp& op, const SDL_Rect& part) {
    drawOp(r, op, op.kind == DrawOp::Kind::Clear ? part : cut(op.clip, part), true);
}

// Each part replays, in list order, the calls that touch it, starting with the Clear, so blended
// calls are not laid over their own earlier result.
void DrawList::draw(SDL_Renderer* r, const std::vector<SDL_Rect>& parts) const {
    for (const SDL_Rect& part : parts)
        for (const DrawOp& op : ops_)
            if (meet(op.area, part)) drawWithin(r, op, part);
    SDL_RenderSetClipRect(r, nullptr);
}

void DrawList::grow(std::vector<SDL_Rect>& parts) const {
    // A part that cuts a whole-only call takes in all of that call, which may make it meet
    // others; repeated until nothing changes.
    for (bool grew = true; grew;) {
        grew = false;
        mergeOverlapping(parts);
        mergeDownTo(parts, kMaxParts);
        // With a part at x 0 to 10 and a whole-only call at x 5 to 105, the part becomes 0 to 105.
        // It may now overlap another part, hence the further round of merging.
        for (SDL_Rect& part : parts)
            for (const DrawOp& op : ops_)
                if (op.whole && meet(op.area, part) && !holds(part, op.area)) {
                    part = unite(part, op.area);
                    grew = true;
                }
    }
}

// Returns nothing when no call changed and the full output when the sizes differ. Also sets `kept`
// on this list's calls; after a change of size it stays false for all of them.
std::vector<SDL_Rect> DrawList::changedSince(const DrawList& before) {
    const SDL_Rect all{0, 0, w_, h_};
    for (DrawOp& op : ops_) op.kept = false;
    if (w_ != before.w_ || h_ != before.h_) return {all};
    const std::vector<DrawOp>& a = before.ops_;
    const std::vector<DrawOp>& b = ops_;
    std::vector<bool> keptA(a.size(), false), keptB(b.size(), false);
    std::size_t head = 0;
    while (head < a.size() && head < b.size() && a[head].sameAs(b[head])) {
        keptA[head] = keptB[head] = true;
        ++head;
    }
    // The tail may use only what the head left over, so no call is matched twice: with 5 calls
    // before, 6 now and a head of 3, it is at most 2.
    std::size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head &&
           a[a.size() - 1 - tail].sameAs(b[b.size() - 1 - tail])) {
        keptA[a.size() - 1 - tail] = keptB[b.size() - 1 - tail] = true;
        ++tail;
    }
    // In between, each call of this frame is matched with the first equal call of the frame
    // before that follows the last match, so matched calls keep their order.
    struct Run {
        // Positions in the earlier list in rising order; `next` skips those before `from`, which
        // only moves forward, so they need not be looked at again.
        std::vector<std::size_t> at;
        std::size_t next = 0;
    };
    std::unordered_map<std::size_t, Run> byHash;
    for (std::size_t i = head; i < a.size() - tail; ++i) byHash[hashOf(a[i])].at.push_back(i);
    // With A, B, C before and A, C, B now, A is the head, C matches position 2 and `from` becomes
    // 3, so B at position 1 no longer qualifies. B is redrawn, as it now lies above C.
    std::size_t from = head;
    for (std::size_t j = head; j < b.size() - tail; ++j) {
        auto it = byHash.find(hashOf(b[j]));
        if (it == byHash.end()) continue;
        Run& run = it->second;
        while (run.next < run.at.size() && run.at[run.next] < from) ++run.next;
        for (std::size_t k = run.next; k < run.at.size(); ++k)
            if (a[run.at[k]].sameAs(b[j])) {
                keptA[run.at[k]] = keptB[j] = true;
                from = run.at[k] + 1;
                break;
            }
    }
    for (std::size_t j = 0; j < b.size(); ++j) ops_[j].kept = keptB[j];
    std::vector<SDL_Rect> parts;
    // Joins the area to the first part it meets. That may leave parts overlapping each other,
    // which `grow` then merges.
    auto addArea = [&](const SDL_Rect& r) {
        SDL_Rect c = cut(r, all);
        if (empty(c)) return;
        for (SDL_Rect& p : parts)
            if (meet(p, c) || holds(p, c)) {
                p = unite(p, c);
                return;
            }
        parts.push_back(c);
    };
    // Calls that are gone count as well as new ones: a picture that moved adds its old place here,
    // to be uncovered, and its new place in the next loop.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!keptA[i]) addArea(a[i].area);
    for (std::size_t j = 0; j < b.size(); ++j)
        if (!keptB[j]) addArea(b[j].area);
    if (parts.empty()) return {};
    grow(parts);
    long long total = 0;
    // The limit is seven tenths: at 1920 x 1080, parts adding up to more than 1,451,520 pixels are
    // replaced by the full output.
    for (const SDL_Rect& p : parts) total += areaOf(cut(p, all));
    // Past most of the output, drawing it all at once costs less than part by part.
    if (total * 10 > areaOf(all) * 7) return {all};
    for (SDL_Rect& p : parts) p = cut(p, all);
    return parts;
}

}  // namespace caseroll::sdl
