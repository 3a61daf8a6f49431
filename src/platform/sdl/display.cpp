/*
 * Opens the window with a renderer for it and converts mouse positions into reference units.
 * Positions pass through two scales, window to output pixels and then output pixels to the
 * letterboxed reference screen, so both sizes are read afresh at each conversion.
 */
#include "platform/sdl/display.hpp"

namespace caseroll::sdl {

Result<std::unique_ptr<Display>> Display::open(const DisplayOptions& o) {
    std::unique_ptr<Display> d(new Display());
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    d->window_.reset(SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                      SDL_WINDOWPOS_CENTERED, o.width, o.height, flags));
    if (!d->window_) return Error{std::string("cannot open a window: ") + SDL_GetError()};
    SDL_SetWindowMinimumSize(d->window_.get(), 320, 180);
    if (!o.software)
        d->renderer_.reset(SDL_CreateRenderer(
            d->window_.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE));
    if (!d->renderer_) {
        // No accelerated renderer here (or none asked for): SDL draws in software.
        d->renderer_.reset(SDL_CreateRenderer(d->window_.get(), -1,
                                              SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE));
    }
    if (!d->renderer_) return Error{std::string("cannot create a renderer: ") + SDL_GetError()};
    // Asked of the renderer itself, since software drawing may be the fallback and not what the
    // options requested.
    SDL_RendererInfo info;
    d->software_ =
        SDL_GetRendererInfo(d->renderer_.get(), &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    SDL_SetRenderDrawBlendMode(d->renderer_.get(), SDL_BLENDMODE_BLEND);
    return d;
}

Vec2 Display::outputSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_.get(), &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 Display::toReference(Vec2 p, Vec2 reference) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_.get(), &ww, &wh);
    const Vec2 out = outputSize();
    // A 1280-wide window with 2560 output pixels gives a factor of 2, so x = 640 becomes 1280
    // before the letterbox is undone. A window of no size uses 1, which avoids dividing by zero.
    const float sx = ww > 0 ? out.x / static_cast<float>(ww) : 1;
    const float sy = wh > 0 ? out.y / static_cast<float>(wh) : 1;
    return view(reference).invert({p.x * sx, p.y * sy});
}

}  // namespace caseroll::sdl
