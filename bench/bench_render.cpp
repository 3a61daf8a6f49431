// Drawing the game with SDL's software renderer under the offscreen driver: a frame of the
// rolling strip at 1920 x 1080, and the time from start to the first frame on screen.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/game_builder.hpp"
#include "cases/case_script.hpp"
#include "platform/sdl/screen.hpp"
#include "platform/sdl/sdl_system.hpp"
#include "platform/sdl/ui_state.hpp"
#include "state/game_data.hpp"

namespace {

using namespace caseroll;
using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "bench_render: %s\n", why.c_str());
    std::abort();
}

struct Rig {
    std::unique_ptr<sdl::System> system;
    std::unique_ptr<sdl::Screen> screen;
    std::unique_ptr<Game> game;
};

Rig start() {
    Rig r;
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
    auto game = buildGame(headlessServices(CASEROLL_ASSET_DIR, 1, false),
                          std::make_shared<const GameData>(std::move(*data)));
    if (!game) fail(game.error());
    r.game = std::move(*game);
    return r;
}

void stop(Rig& r) {
    r.game.reset();
    r.screen.reset();
    r.system.reset();
}

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

// One frame while the strip of 130 cells rolls at full speed: game logic, drawing, present.
void BM_RollingStripFrame(benchmark::State& state) {
    Rig r = start();
    Game& game = *r.game;
    const sdl::UiState ui;
    game.frame(0.01f);
    CaseScript* cs = game.slots.cs.get();
    if (!cs) fail("no case controller");
    cs->beginRoll(1);
    // Never slowing down, the strip keeps rolling; it starts over before it runs out.
    cs->velocity = 0;
    Element* strip = cs->strip.get();
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        game.frame(0.01f);
        r.screen->render(game.scene(), ui);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (strip->position().x < -20000) strip->setPosition({0, strip->position().y});
    }
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["drawn"] = r.screen->renderer().stats().images;
    stop(r);
}
BENCHMARK(BM_RollingStripFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// From nothing to the first frame shown: SDL, the window, fonts, data, scene, first frame.
void BM_StartToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        Rig r = start();
        r.game->frame(0.01f);
        r.screen->render(r.game->scene(), sdl::UiState{});
        state.PauseTiming();
        stop(r);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
