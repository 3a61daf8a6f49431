/*
 * Opens an SDL screen without a window for the tests and builds checks of what it draws. Opening
 * starts the system first and the screen second, then hands both to the caller in one object. A
 * failure at either step is returned as its error.
 */
#include "sdl/support/offscreen_screen.hpp"

#include <utility>

namespace caseroll::test {

Result<OffscreenScreen> OffscreenScreen::open(int width, int height) {
    auto system = sdl::System::start({true});
    if (!system.ok()) return Error{system.error()};
    sdl::DisplayOptions d;
    // Both sizes must be positive to count: open(800, 0) keeps the default width and height.
    if (width > 0 && height > 0) {
        d.width = width;
        d.height = height;
    }
    d.software = true;
    auto screen = sdl::Screen::open(d, CASEROLL_ASSET_DIR);
    if (!screen.ok()) return Error{screen.error()};
    OffscreenScreen s;
    s.system = std::move(*system);
    s.screen = std::move(*screen);
    return s;
}

Result<std::unique_ptr<sdl::ScreenCheck>> OffscreenScreen::check(sdl::ScreenRules rules) {
    auto intended = sdl::readIntendedOverlaps(std::string(CASEROLL_DATA_DIR) +
                                              "/layout/intended_overlaps.json");
    if (!intended.ok()) return Error{intended.error()};
    // Needs a screen from open; a default-constructed OffscreenScreen holds a null one.
    return std::make_unique<sdl::ScreenCheck>(screen->text(), screen->pictures(),
                                              std::move(*intended), std::move(rules));
}

Result<std::unique_ptr<sdl::ScreenCheck>> OffscreenScreen::checkWithGameRules() {
    auto rules = sdl::readScreenRules(std::string(CASEROLL_DATA_DIR) + "/layout/screen_rules.json");
    if (!rules.ok()) return Error{rules.error()};
    return check(std::move(*rules));
}

}  // namespace caseroll::test
