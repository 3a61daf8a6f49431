#pragma once

#include "platform/scene/scene.hpp"
#include "platform/sdl/draw_list.hpp"
#include "platform/sdl/image_painter.hpp"
#include "platform/sdl/occlusion.hpp"
#include "platform/sdl/text_cache.hpp"
#include "platform/sdl/texture_cache.hpp"
#include "platform/sdl/ui_state.hpp"
#include "platform/sdl/view_mapping.hpp"

namespace caseroll::sdl {

struct RenderStats {
    int images = 0;
    int labels = 0;
    // Elements skipped because they lie wholly outside their clip.
    int culled = 0;
    // Elements skipped because an opaque picture drawn later covers them.
    int covered = 0;
};

// Records the drawing of the scene tree in child order (later children on top), skipping hidden
// elements and templates, with button, input and clipping feedback from the UI state.
class SceneRenderer {
public:
    // `baked` (may be null) holds ready-scaled pictures for the software renderer.
    SceneRenderer(TextureCache& pictures, TextCache& text, BakedPictures* baked)
        : pictures_(pictures), text_(text), painter_(baked) {}

    // Into `out`, begun already: `view` maps reference units to its output pixels. With `only`,
    // just that element's subtree is drawn (clipped as its ancestors clip it), when it is shown.
    void draw(Scene& scene, const Mapping& view, const UiState& ui, DrawList& out,
              const Element* only = nullptr);
    const RenderStats& stats() const { return stats_; }

    // Corner of sliced pictures, in reference units.
    static constexpr float kSliceCorner = 24;
    // Inner margin of text inputs, in reference units.
    static constexpr float kInputMargin = 12;

private:
    struct Style {
        Mapping map;
        Color tint;
        float highlight = 0;
    };
    void drawElement(const Element& e, const Rect& clip, Style style);
    void drawImage(const Element& e, const Rect& px, const Rect& clip, const Style& s);
    void drawText(const std::string& text, const Label& l, const Rect& px, int pixels, Color color);
    void drawInput(const Element& e, const Rect& px, const Style& s);
    // A log label: the newest lines that fit, from the top, cut at the top once they overflow.
    void drawTail(const std::string& text, const Label& l, const Rect& px, int pixels, Color color);
    void setClip(const Rect& px);
    int pixelsFor(const Element& e, const Label& l, const Style& s) const;

    TextureCache& pictures_;
    TextCache& text_;
    ImagePainter painter_;
    const UiState* ui_ = nullptr;
    DrawList* out_ = nullptr;
    SDL_Rect clip_{};
    RenderStats stats_;
    Occlusion occlusion_;
    bool useOcclusion_ = false;
    // Number of the element being drawn, in the order the occlusion plan counts them.
    int next_ = 0;
};

}  // namespace caseroll::sdl
