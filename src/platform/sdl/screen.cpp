/*
 * Opens the window with its fonts and caches, draws scenes into it, and reads frames back as
 * pixels. A scene goes through the scene renderer into a draw list, and that list is then drawn to
 * the window or to an offscreen target. Two window lists trade places after a frame, so the next
 * one can be compared with what is shown and just the differences drawn. Captures use a list and
 * target of their own and leave that comparison alone.
 */
#include "platform/sdl/screen.hpp"

#include <cmath>

#include "platform/sdl/font_files.hpp"

namespace caseroll::sdl {

Result<std::unique_ptr<Screen>> Screen::open(const DisplayOptions& options,
                                             const std::string& assetDir) {
    // Fonts are looked up first, so a machine without them fails before the display is opened.
    auto fonts = findFontFiles();
    if (!fonts) return Error{fonts.error()};
    auto display = Display::open(options);
    if (!display) return Error{display.error()};
    // The constructor is private, out of reach of std::make_unique. From here an early return
    // destroys the half-built screen, its display included.
    std::unique_ptr<Screen> s(new Screen());
    s->display_ = std::move(*display);
    SDL_Renderer* r = s->display_->renderer();
    auto text = TextCache::open(r, *fonts);
    if (!text) return Error{text.error()};
    s->text_ = std::move(*text);
    // Only the software renderer needs pictures baked to size; a GPU scales and tints for free.
    const bool bake = s->display_->software();
    s->pictures_ = std::make_unique<TextureCache>(r, assetDir, bake);
    if (bake) s->baked_ = std::make_unique<BakedPictures>(r);
    // Made last because it is handed the caches above. The last pointer is null when no baking is
    // needed.
    s->renderer_ = std::make_unique<SceneRenderer>(*s->pictures_, *s->text_, s->baked_.get());
    return s;
}

// Both callers run this after their draw list has been drawn, not while the list is still being
// filled or drawn.
void Screen::released() {
    text_->releaseDropped();
    if (baked_) baked_->releaseDropped();
}

void Screen::render(Scene& scene, const UiState& ui) {
    if (baked_) baked_->nextFrame();
    const Vec2 out = display_->outputSize();
    frame_.begin(static_cast<int>(out.x), static_cast<int>(out.y));
    renderer_->draw(scene, display_->view(scene.screenSize()), ui, frame_);
    SDL_Renderer* r = display_->renderer();
    // Only the software renderer's window keeps the last frame's pixels to draw over.
    if (display_->software() && shownValid_ && !display_->takeLost()) {
        for (const SDL_Rect& part : frame_.changedSince(shown_)) under_.draw(r, frame_, part);
        // Lifts a clip rectangle left over from the parts, so that later drawing covers the whole
        // window.
        SDL_RenderSetClipRect(r, nullptr);
    } else {
        // Called for its effect alone: when shownValid_ is false, the condition above stops before
        // reaching takeLost.
        display_->takeLost();
        frame_.draw(r);
    }
    under_.endFrame();
    // From here shown_ describes the window, and frame_ holds the older list, which the next begin
    // starts over.
    std::swap(frame_, shown_);
    shownValid_ = true;
    if (baked_) baked_->onScreen();
    released();
    display_->present();
}

// Clears the flag alone; the next render then takes the whole-frame branch and sets it again.
void Screen::redrawAll() {
    shownValid_ = false;
}

Result<Pixels> Screen::shown() {
    const Vec2 out = display_->outputSize();
    Pixels p;
    p.w = static_cast<int>(out.x);
    p.h = static_cast<int>(out.y);
    // Widened before multiplying, so a large window cannot overflow int.
    p.rgba.resize(static_cast<std::size_t>(p.w) * static_cast<std::size_t>(p.h) * 4);
    if (SDL_RenderReadPixels(display_->renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, p.rgba.data(),
                             p.w * 4) != 0)
        return Error{std::string("cannot read the window back: ") + SDL_GetError()};
    return p;
}

Result<Pixels> Screen::capture(Scene& scene, const UiState& ui, const Element* only) {
    SDL_Renderer* r = display_->renderer();
    const int w = static_cast<int>(std::lround(scene.screenSize().x));
    const int h = static_cast<int>(std::lround(scene.screenSize().y));
    // The target is kept between captures and made anew when the scene's size changes. If that
    // fails it is null, so the next capture tries again.
    if (!target_ || targetW_ != w || targetH_ != h) {
        target_.reset(SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h));
        if (!target_)
            return Error{std::string("cannot make a screenshot target: ") + SDL_GetError()};
        targetW_ = w;
        targetH_ = h;
    }
    if (SDL_SetRenderTarget(r, target_.get()) != 0)
        return Error{std::string("cannot draw offscreen: ") + SDL_GetError()};
    if (baked_) baked_->nextFrame();
    // A local list leaves frame_ and shown_ as they are, so the next render still compares against
    // what the window holds.
    DrawList list(numbers_);
    list.begin(w, h);
    renderer_->draw(scene, Mapping{}, ui, list, only);
    list.draw(r);
    released();
    Pixels p;
    p.w = w;
    p.h = h;
    p.rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    const int read = SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, p.rgba.data(), w * 4);
    // The window becomes the target again before the read's result is looked at, so a failed read
    // does not leave later frames drawing offscreen.
    SDL_SetRenderTarget(r, nullptr);
    if (read != 0) return Error{std::string("cannot read the frame back: ") + SDL_GetError()};
    // The frame is opaque; blending into the cleared target may leave alpha below 255.
    for (std::size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
    return p;
}

Status Screen::screenshot(Scene& scene, const UiState& ui, const std::string& pngPath,
                          const Element* only) {
    auto p = capture(scene, ui, only);
    if (!p) return Error{p.error()};
    return writePng(*p, pngPath);
}

}  // namespace caseroll::sdl
