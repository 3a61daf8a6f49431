/*
 * Finds subtrees hidden behind opaque pictures before a frame is drawn. The plan walks the scene
 * once in drawing order and records each shown element's pixel extent and subtree size, plus a
 * list of pictures that fill their rectangle; covered then tests an extent against that list. The
 * numbers hold until the next plan, and only for a caller that counts elements in the same order.
 */
#include "platform/sdl/occlusion.hpp"

#include <algorithm>

namespace caseroll::sdl {

namespace {

bool inside(const Rect& inner, const Rect& outer) {
    return inner.left() >= outer.left() && inner.top() >= outer.top() &&
           inner.right() <= outer.right() && inner.bottom() <= outer.bottom();
}

Rect unite(const Rect& a, const Rect& b) {
    // An empty rectangle adds nothing; merging its position would stretch the union to where
    // nothing is drawn.
    if (a.w <= 0 || a.h <= 0) return b;
    if (b.w <= 0 || b.h <= 0) return a;
    const float l = std::min(a.left(), b.left()), t = std::min(a.top(), b.top());
    return {l, t, std::max(a.right(), b.right()) - l, std::max(a.bottom(), b.bottom()) - t};
}

// A picture that paints every pixel of its rectangle: opaque, untinted alpha, whole, upright.
bool paintsWhole(const Element& e, TextureCache& pictures) {
    if (!e.image || e.rotation() != 0) return false;
    const Image& img = *e.image;
    if (img.color.a < 1 || img.fill < 1 || img.sliced) return false;
    // A backdrop is stretched over the full rectangle, so it alone decides when there is one; a
    // lone picture that keeps its aspect may leave bands bare.
    const Picture& p = img.backdrop.empty() ? img.picture : img.backdrop;
    if (p.empty() || (img.backdrop.empty() && img.preserveAspect)) return false;
    return pictures.get(p.key).opaque;
}

}  // namespace

void Occlusion::plan(Scene& scene, const Mapping& view, TextureCache& pictures) {
    extent_.clear();
    size_.clear();
    covers_.clear();
    const Rect all = view.apply(Rect{0, 0, scene.screenSize().x, scene.screenSize().y});
    for (const auto& c : scene.root().children()) visit(*c, all, false, view, pictures);
}

void Occlusion::visit(const Element& e, const Rect& clip, bool inControl, const Mapping& view,
                      TextureCache& pictures) {
    if (drawsNothing(e)) return;
    const int me = static_cast<int>(size_.size());
    const Rect px = view.apply(e.worldRect());
    // A turned picture reaches past its rectangle by up to half its diagonal.
    const float reach = e.rotation() == 0 ? 0 : std::max(px.w, px.h) / 2;
    // The margin errs on the large side: 60 by 80 pixels has a diagonal of 100, so turning adds at
    // most 20 on a side, and reach is 40.
    extent_.push_back(
        intersect(Rect{px.x - reach, px.y - reach, px.w + 2 * reach, px.h + 2 * reach}, clip));
    size_.push_back(1);
    // Controls and what they hold are left out: a pressed control is drawn smaller.
    inControl = inControl || e.button.has_value();
    if (!inControl && paintsWhole(e, pictures)) covers_.push_back({me, intersect(px, clip)});
    const Rect inner = (e.clip || e.scroll) ? intersect(clip, px) : clip;
    for (const auto& c : e.children()) {
        const int child = static_cast<int>(size_.size());
        visit(*c, inner, inControl, view, pictures);
        // If size_ did not grow, the child draws nothing and has no entry to merge.
        if (static_cast<int>(size_.size()) == child) continue;
        extent_[static_cast<std::size_t>(me)] =
            unite(extent_[static_cast<std::size_t>(me)], extent_[static_cast<std::size_t>(child)]);
        size_[static_cast<std::size_t>(me)] += size_[static_cast<std::size_t>(child)];
    }
}

bool Occlusion::covered(int i) const {
    if (i < 0 || i >= count()) return false;
    const Rect& r = extent_[static_cast<std::size_t>(i)];
    if (r.w <= 0 || r.h <= 0) return false;
    // Element 2 with a subtree of 3 holds numbers 2 to 4, so only pictures numbered 5 or later lie
    // on top of all of it.
    const int after = i + size_[static_cast<std::size_t>(i)];
    return std::any_of(covers_.begin(), covers_.end(),
                       [&](const Cover& c) { return c.order >= after && inside(r, c.rect); });
}

}  // namespace caseroll::sdl
