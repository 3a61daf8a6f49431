/*
 * Owns a whole SDL-backed game for benchmarks and the small measuring helpers around it.
 * startDrawn brings up the system, then the screen, then the game, and aborts through fail if a
 * step does not succeed, so a returned DrawnGame has all three. signIn and frame rely on that and
 * dereference them unchecked.
 */
#include "support/drawn_game.hpp"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/game_builder.hpp"
#include "core/save_load.hpp"
#include "platform/sdl/ui_state.hpp"
#include "state/pref_keys.hpp"
#include "state/save_data.hpp"
#include "support/owned_items.hpp"

namespace caseroll::bench {

// May be called by hand before the destructor calls it again, since resetting an empty pointer
// does nothing.
void DrawnGame::close() {
    game.reset();
    screen.reset();
    system.reset();
}

void DrawnGame::frame() {
    game->frame(0.01f);
    screen->render(game->scene(), sdl::UiState{});
}

void fail(const std::string& why) {
    std::fprintf(stderr, "bench: %s\n", why.c_str());
    std::abort();
}

DrawnGame startDrawn(std::uint64_t seed) {
    DrawnGame r;
    auto system = sdl::System::start({true});
    if (!system) fail(system.error());
    r.system = std::move(*system);
    sdl::DisplayOptions d;
    d.width = 1920;
    d.height = 1080;
    d.software = true;
    auto screen = sdl::Screen::open(d, CASEROLL_ASSET_DIR);
    if (!screen) fail(screen.error());
    r.screen = std::move(*screen);
    auto data = loadGameData(CASEROLL_DATA_DIR, CASEROLL_ASSET_DIR);
    if (!data) fail(data.error());
    auto game = buildGame(headlessServices(CASEROLL_ASSET_DIR, seed, false),
                          std::make_shared<const GameData>(std::move(*data)));
    if (!game) fail(game.error());
    r.game = std::move(*game);
    return r;
}

void signIn(DrawnGame& d, std::size_t n) {
    Game& game = *d.game;
    // A game straight from startDrawn gets one frame before its record is set; one already stepped
    // does not.
    if (game.time().frameCount() == 0) d.frame();
    game.prefs().setString(keys::SaveDataKey, toJson(recordWithItems(n)));
    if (SaveLoad* save = game.slot<SaveLoad>().get()) save->Loading();
    d.frame();
}

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // The rank is rounded down, without interpolation: 10 samples with q = 0.95 give 0.95 * 9 =
    // 8.55, so index 8. q must lie from 0 to 1.
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

double peakMemoryMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Linux reports ru_maxrss in kilobytes, so 204800 becomes 200.
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

}  // namespace caseroll::bench
