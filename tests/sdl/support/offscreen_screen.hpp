#pragma once

#include <memory>
#include <string>

#include "platform/sdl/screen.hpp"
#include "platform/sdl/screen_check.hpp"
#include "platform/sdl/sdl_system.hpp"
#include "platform/util/result.hpp"

namespace caseroll::test {

// SDL started under its offscreen driver with a software screen, as the window tests draw the
// game. The screen goes before the system that holds it open.
struct OffscreenScreen {
    std::unique_ptr<sdl::System> system;
    std::unique_ptr<sdl::Screen> screen;

    // The screen at the display's own size unless a width and height are given.
    static Result<OffscreenScreen> open(int width = 0, int height = 0);

    // A check of what this screen draws, with the layout's intended overlaps and these rules.
    Result<std::unique_ptr<sdl::ScreenCheck>> check(sdl::ScreenRules rules = {});
    // The same with the layout's own screen rules.
    Result<std::unique_ptr<sdl::ScreenCheck>> checkWithGameRules();

    OffscreenScreen() = default;
    OffscreenScreen(OffscreenScreen&&) = default;
    // The screen this one held closes before its system does.
    OffscreenScreen& operator=(OffscreenScreen&& other) noexcept {
        screen.reset();
        system.reset();
        system = std::move(other.system);
        screen = std::move(other.screen);
        return *this;
    }
};

}  // namespace caseroll::test
