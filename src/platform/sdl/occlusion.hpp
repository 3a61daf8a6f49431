#pragma once

#include <vector>

#include "platform/scene/scene.hpp"
#include "platform/sdl/texture_cache.hpp"
#include "platform/sdl/view_mapping.hpp"

namespace caseroll::sdl {

// Hidden, a template, or scaled to nothing (a scale multiplies down the tree): neither the
// element nor anything below it reaches the screen. The renderer and the occlusion plan skip
// the same subtrees, so their numbering agrees.
inline bool drawsNothing(const Element& e) {
    return !e.visible() || e.isTemplate() || e.worldScale().x == 0 || e.worldScale().y == 0;
}

// Which subtrees a frame need not draw because an opaque picture drawn later covers them
// whole (a full-screen panel over the screen behind it, say). Elements are numbered in
// drawing order, counting only shown ones, as the renderer meets them.
class Occlusion {
public:
    void plan(Scene& scene, const Mapping& view, TextureCache& pictures);
    // True when element number i, with everything below it, is hidden behind a later picture.
    bool covered(int i) const;
    // How many shown elements the subtree of element number i holds, itself included.
    int subtreeSize(int i) const { return size_[static_cast<std::size_t>(i)]; }
    int count() const { return static_cast<int>(size_.size()); }

private:
    struct Cover {
        int order;
        Rect rect;
    };
    void visit(const Element& e, const Rect& clip, bool inControl, const Mapping& view,
               TextureCache& pictures);

    std::vector<Rect> extent_;
    std::vector<int> size_;
    std::vector<Cover> covers_;
};

}  // namespace caseroll::sdl
