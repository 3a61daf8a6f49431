/*
 * Turns the laid-out scene into draw commands for one frame. Each draw refreshes the layout, plans
 * occlusion, then walks the tree depth first, handing a Style (mapping, tint, highlight) by value
 * from parent to child so that a button's look reaches everything in it. An element paints its
 * image first, then its input or label, then its children. The walk numbers elements exactly as
 * the occlusion plan did, so each early exit must also move the counter past the skipped subtree.
 * The UI state and draw list are borrowed for the length of the call.
 */
#include "platform/sdl/scene_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace caseroll::sdl {

namespace {

Color times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Tints multiply into the inherited one, so a disabled button also turns its contents darker and,
// with alpha 0.7, partly see-through.
constexpr Color kPressedTint{0.75f, 0.75f, 0.75f, 1};
constexpr Color kDisabledTint{0.6f, 0.6f, 0.6f, 0.7f};
constexpr float kHoverHighlight = 0.12f;
constexpr float kPressedScale = 0.95f;

// Rounds outward so that partly touched pixels are kept: 10.2 to 20.1 becomes 10 to 21, a width of
// 11.
SDL_Rect pixelRect(const Rect& r) {
    const int l = static_cast<int>(std::floor(r.left())), t = static_cast<int>(std::floor(r.top()));
    const int rr = static_cast<int>(std::ceil(r.right())),
              b = static_cast<int>(std::ceil(r.bottom()));
    return {l, t, std::max(0, rr - l), std::max(0, b - t)};
}

// A rotated picture may reach past its rectangle by up to half its diagonal.
Rect reach(const Rect& r, float rotation) {
    if (rotation == 0) return r;
    // The result is a square around the same centre that holds the picture at any angle: 60 by 80
    // gives 100 by 100.
    const float d = std::sqrt(r.w * r.w + r.h * r.h);
    return {r.x + r.w / 2 - d / 2, r.y + r.h / 2 - d / 2, d, d};
}

}  // namespace

void SceneRenderer::draw(Scene& scene, const Mapping& view, const UiState& ui, DrawList& out,
                         const Element* only) {
    // Must come first, since the plan and the walk both read the rectangles it brings up to date.
    scene.updateLayout();
    ui_ = &ui;
    out_ = &out;
    stats_ = {};
    const Vec2 screen = scene.screenSize();
    const Rect all = view.apply(Rect{0, 0, screen.x, screen.y});
    // No real clip has a negative width, so this value makes the next setClip reach the draw list
    // instead of being dropped as a repeat.
    clip_ = {-1, -1, -1, -1};
    setClip(all);
    // Drawing a single element goes without the plan: its numbers count from the root's children,
    // and a picture outside the subtree could wrongly hide it.
    useOcclusion_ = !only;
    if (useOcclusion_) occlusion_.plan(scene, view, pictures_);
    next_ = 0;
    if (!only) {
        for (const auto& c : scene.root().children()) drawElement(*c, all, Style{view, {}, 0});
    } else if (only->shownInHierarchy()) {
        // The walk starts below the ancestors, so their clips are gathered here by going up the
        // parents.
        Rect clip = all;
        for (const Element* a = only->parent(); a; a = a->parent())
            if (a->clip || a->scroll) clip = intersect(clip, view.apply(a->worldRect()));
        drawElement(*only, clip, Style{view, {}, 0});
    }
    ui_ = nullptr;
    out_ = nullptr;
}

void SceneRenderer::setClip(const Rect& px) {
    const SDL_Rect r = pixelRect(px);
    if (r.x == clip_.x && r.y == clip_.y && r.w == clip_.w && r.h == clip_.h) return;
    clip_ = r;
    out_->setClip(r);
}

int SceneRenderer::pixelsFor(const Element& e, const Label& l, const Style& s) const {
    // Size 30 at world scale 1 and a map scale of 1.5 gives 45 pixels.
    return static_cast<int>(std::lround(l.size * e.worldScale().y * s.map.scale));
}

void SceneRenderer::drawElement(const Element& e, const Rect& clip, Style style) {
    if (drawsNothing(e)) return;
    // Taken right after the drawsNothing test, as in the plan; moving either would shift all later
    // numbers.
    const int me = next_++;
    auto skipSubtree = [&] {
        // Element 4 with a subtree of 3 sets the counter to 7, the number of the next element
        // outside it.
        if (useOcclusion_) next_ = me + occlusion_.subtreeSize(me);
    };
    if (useOcclusion_ && occlusion_.covered(me)) {
        stats_.covered += occlusion_.subtreeSize(me);
        skipSubtree();
        return;
    }
    if (e.button) {
        // The pressed look goes away while the pointer is off the button, and comes back when it
        // returns.
        const bool pressed = ui_->pressed.id() == e.id() && ui_->pressedInside;
        if (!e.button->interactable) {
            style.tint = times(style.tint, kDisabledTint);
        } else if (pressed) {
            // The mapping shrinks about the button's centre, and children inherit it, so the
            // contents move with the button instead of each shrinking about its own centre.
            style.map = style.map.scaledAbout(e.worldRect().centre(), kPressedScale);
            style.tint = times(style.tint, kPressedTint);
        } else if (ui_->hovered.id() == e.id() && !e.button->op.empty()) {
            style.highlight = kHoverHighlight;
        }
    }
    const Rect px = style.map.apply(e.worldRect());
    if (overlaps(reach(px, e.rotation()), clip)) {
        setClip(clip);
        if (e.image) drawImage(e, px, clip, style);
        if (e.input)
            drawInput(e, px, style);
        else if (e.label) {
            const Label& l = *e.label;
            if (l.tail)
                drawTail(l.text, l, px, pixelsFor(e, l, style), times(l.color, style.tint));
            else
                drawText(l.text, l, px, pixelsFor(e, l, style), times(l.color, style.tint));
        }
    } else {
        // Only the element itself is skipped: its children may lie outside its rectangle and still
        // be in view, so the walk goes on.
        ++stats_.culled;
    }
    if (e.childCount() == 0) return;
    const Rect inner = (e.clip || e.scroll) ? intersect(clip, px) : clip;
    // Nothing below can show, but the counter must still pass the subtree or later elements would
    // look up the wrong entries.
    if (inner.w <= 0 || inner.h <= 0) return skipSubtree();
    for (const auto& c : e.children()) drawElement(*c, inner, style);
}

void SceneRenderer::drawImage(const Element& e, const Rect& px, const Rect& clip, const Style& s) {
    const Image& img = *e.image;
    const float fill = std::clamp(img.fill, 0.0f, 1.0f);
    if (fill <= 0) return;
    PaintOptions o;
    o.color = times(img.color, s.tint);
    o.sliced = img.sliced;
    o.corner = kSliceCorner * e.worldScale().x * s.map.scale;
    o.rotation = e.rotation();
    o.highlight = s.highlight;
    const PictureTexture picture = pictures_.get(img.picture.key);
    // The fill is measured on the picture as fitted, not on the box. With the fitted picture at x
    // 100 and 200 wide, a fill of 0.25 leaves 100 to 150 visible.
    const Rect shown = img.preserveAspect && !img.sliced && picture.texture
                           ? fitInside(px, picture.w, picture.h)
                           : px;
    // Only the left part: the clip narrows rather than the picture, so it is cut, not squeezed.
    if (fill < 1) setClip(intersect(clip, Rect{shown.x, px.y, shown.w * fill, px.h}));
    if (!img.backdrop.empty()) {
        PaintOptions b = o;
        // The backdrop always covers the whole rectangle; the occlusion plan counts on this when
        // it takes an opaque backdrop as a cover.
        b.preserveAspect = false;
        painter_.paint(*out_, img.backdrop.key, pictures_.get(img.backdrop.key), px, b);
        ++stats_.images;
    }
    if (picture.texture) {
        o.preserveAspect = img.preserveAspect;
        painter_.paint(*out_, img.picture.key, picture, px, o);
        ++stats_.images;
    }
    // Put back because the element's label is drawn next and must not be cut by the fill.
    if (fill < 1) setClip(clip);
}

void SceneRenderer::drawText(const std::string& text, const Label& l, const Rect& px, int pixels,
                             Color color) {
    if (text.empty() || pixels <= 0 || color.a <= 0) return;
    // Colour, box width and alignment are part of the key, so a change in one of them asks for
    // another texture.
    TextKey key{
        drawnText(text), pixels, packColor(color), l.bold, static_cast<int>(std::floor(px.w)),
        l.align};
    // A caption too long for its box in some language is drawn smaller, never spilling out.
    key.pixels = text_.fitted(key, static_cast<int>(std::floor(px.h)));
    const TextTexture* t = text_.get(key);
    if (!t) return;
    float x = px.x;
    if (l.align == Align::Center)
        x = px.x + (px.w - t->w) / 2;
    else if (l.align == Align::Right)
        x = px.right() - t->w;
    // Whole-pixel positions keep the text from being resampled and blurred.
    const SDL_FRect d{std::round(x), std::round(px.y + (px.h - t->h) / 2), static_cast<float>(t->w),
                      static_cast<float>(t->h)};
    out_->copy(t->texture.get(), nullptr, d);
    ++stats_.labels;
}

void SceneRenderer::drawTail(const std::string& text, const Label& l, const Rect& px, int pixels,
                             Color color) {
    if (text.empty() || pixels <= 0 || color.a <= 0 || px.h <= 0) return;
    // Each line is a texture of its own, newest first, until the rectangle is full: a log that
    // grows by a line renders that line alone, and a long log costs no more to draw than a
    // full screen of it.
    const int lineHeight = std::max(1, text_.lineHeight(pixels, l.bold));
    const int height = static_cast<int>(std::floor(px.h));
    const int width = static_cast<int>(std::floor(px.w));
    std::string_view v(text);
    while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.remove_suffix(1);
    struct Row {
        const TextTexture* t;  // null for an empty line
        int h;
    };
    std::vector<Row> rows;  // newest first
    int filled = 0;
    while (filled < height) {
        // Searching from the end means that only the lines needed to fill the rectangle are looked
        // at, however long the log is.
        const std::size_t br = v.rfind('\n');
        std::string_view line = br == std::string_view::npos ? v : v.substr(br + 1);
        std::string shown;
        shown.reserve(line.size());
        for (char c : drawnTail(line))
            if (c != '\r') shown += c;
        const TextTexture* t =
            shown.empty()
                ? nullptr
                : text_.line(TextKey{shown, pixels, packColor(color), l.bold, width, Align::Left});
        const int h = t ? t->h : lineHeight;
        rows.push_back({t, h});
        filled += h;
        if (br == std::string_view::npos) break;
        v = v.substr(0, br);
    }
    // Lines start at the top; once they overflow, the newest line sits at the bottom and the
    // oldest one shown is cut at the top.
    float y =
        filled <= height ? px.y + static_cast<float>(filled) : px.y + static_cast<float>(height);
    bool drawn = false;
    for (const Row& r : rows) {
        // In a height of 100, four rows of 30 fill 120: the newest starts at 70, the next at 40
        // and 10, and the oldest at -20, so its top 20 pixels are cut.
        y -= static_cast<float>(r.h);
        if (!r.t) continue;
        const int cut = std::max(0, static_cast<int>(std::ceil(px.y - y)));
        if (cut >= r.t->h) break;
        const SDL_Rect src{0, cut, r.t->w, r.t->h - cut};
        const SDL_FRect d{std::round(px.x), std::round(y + static_cast<float>(cut)),
                          static_cast<float>(r.t->w), static_cast<float>(r.t->h - cut)};
        out_->copy(r.t->texture.get(), &src, d);
        drawn = true;
    }
    if (drawn) ++stats_.labels;
}

void SceneRenderer::drawInput(const Element& e, const Rect& px, const Style& s) {
    const TextInput& in = *e.input;
    Label l = e.label ? *e.label : Label{};
    const float margin = kInputMargin * e.worldScale().x * s.map.scale;
    const Rect area{px.x + margin, px.y, std::max(0.0f, px.w - 2 * margin), px.h};
    const int pixels = pixelsFor(e, l, s);
    const bool focused = ui_->focused.id() == e.id();
    // The stored caret is capped because the text may be shorter than when it was set; an
    // unfocused field counts from its end.
    const std::size_t caret = std::min(focused ? ui_->caret : in.text.size(), in.text.size());
    std::string shown = in.text;
    // The composition goes only into the shown copy; the input's own text stays as it is.
    if (focused && !ui_->composition.empty()) shown.insert(caret, ui_->composition);
    std::size_t upTo = caret + (ui_->composition.empty() ? 0 : ui_->composition.size());
    // A field one line high shows the end of a text too long for it, where typing goes on,
    // rather than wrapping it into lines it has no room for.
    if (!shown.empty() && text_.holdsOneLine(area.h, pixels, l.bold)) {
        std::string tail = text_.tailThatFits(shown, pixels, l.bold, static_cast<int>(area.w));
        // If 10 bytes are cut to the last 6, a caret at 7 moves to 3, and one at 2, now out of
        // view, goes to the left edge.
        const std::size_t cut = shown.size() - tail.size();
        upTo = upTo > cut ? upTo - cut : 0;
        shown = std::move(tail);
    }
    const Color color = times(l.color, s.tint);
    if (shown.empty()) {
        drawText(in.placeholder, l, area, pixels, {color.r, color.g, color.b, color.a * 0.5f});
    } else {
        drawText(shown, l, area, pixels, color);
    }
    // The caret shows in the first half of each second: at 3.2 it is drawn, at 3.7 it is not.
    if (!focused || std::fmod(ui_->caretClock, 1.0) >= 0.5) return;
    // The caret sits after the text before it; that text is measured only while focused.
    const int before = text_.measure(shown.substr(0, upTo), pixels, l.bold);
    // The full width gives the start of aligned text, as in drawText. Centred in an area at 100
    // that is 200 wide, text 80 wide starts at 160, and a caret 30 into it stands at 190.
    const int whole = text_.measure(shown, pixels, l.bold);
    float x = area.x;
    if (l.align == Align::Center)
        x = area.x + (area.w - whole) / 2;
    else if (l.align == Align::Right)
        x = area.right() - whole;
    const float h = static_cast<float>(text_.lineHeight(pixels, l.bold));
    // Two pixels wide at map scale 1, and never thinner than one, so it stays visible in a small
    // window.
    const SDL_FRect bar{std::round(x + before), std::round(area.y + (area.h - h) / 2),
                        std::max(1.0f, std::round(2 * s.map.scale)), h};
    auto b = [](float v) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    // Packed with red in the top byte and alpha in the lowest; the clamp in b keeps a channel from
    // spilling into its neighbour.
    out_->fill(bar, SDL_BLENDMODE_BLEND,
               b(color.r) << 24 | b(color.g) << 16 | b(color.b) << 8 | b(color.a));
}

}  // namespace caseroll::sdl
