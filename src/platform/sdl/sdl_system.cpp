/*
 * Brings up SDL, SDL_ttf and SDL_image in that order and shuts them down in reverse, with a flag
 * for each add-on library so that a start failing halfway undoes only what was done. Two free
 * functions report the user's locales and whether a display is configured.
 */
#include "platform/sdl/sdl_system.hpp"

#include <cstdlib>
#include <string>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

namespace caseroll::sdl {

std::vector<std::string> preferredLocales() {
    std::vector<std::string> out;
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return out;
    // The array ends with an entry whose language is null. A real entry may still lack a country,
    // which gives "fr" with no underscore.
    for (const SDL_Locale* l = locales; l->language; ++l)
        out.push_back(l->country ? std::string(l->language) + "_" + l->country : l->language);
    SDL_free(locales);
    return out;
}

// A variable that is set but empty counts as not set.
bool noDisplay() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return !set("DISPLAY") && !set("WAYLAND_DISPLAY");
}

Result<std::unique_ptr<System>> System::start(const SystemOptions& options) {
    // SDL_Init picks the video driver, so these hints have to be set before it.
    if (options.offscreen) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        // Otherwise the offscreen window shows its pixels through an OpenGL texture, which
        // under Mesa's software rasteriser costs more than drawing the frame.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    // Fingers are handled as fingers; synthesized mouse events would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
        return Error{std::string("cannot start SDL video: ") + SDL_GetError()};
    // From here on an early return destroys s, and the destructor quits what the flags say was
    // started.
    std::unique_ptr<System> s(new System());
    s->offscreen_ = options.offscreen;
    if (TTF_Init() != 0) return Error{std::string("cannot start SDL_ttf: ") + TTF_GetError()};
    s->ttf_ = true;
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0)
        return Error{std::string("cannot start SDL_image for PNG: ") + IMG_GetError()};
    s->img_ = true;
    return s;
}

System::~System() {
    if (img_) IMG_Quit();
    if (ttf_) TTF_Quit();
    SDL_Quit();
}

}  // namespace caseroll::sdl
