// Drawing the game with SDL's software renderer under the offscreen driver at 1920 x 1080: the
// rolling strip, a tab press and a keep with 0 and 10,000 items owned, and the time from start
// to the first frame on screen.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "actions/keep.hpp"
#include "cases/case_choose.hpp"
#include "cases/case_script.hpp"
#include "inventory/save_weapon.hpp"
#include "menu/main_menu.hpp"
#include "platform/sdl/ui_state.hpp"
#include "state/game_data.hpp"
#include "state/player_state.hpp"
#include "support/drawn_game.hpp"

namespace {

using namespace caseroll;
using bench::DrawnGame;
using bench::fail;
using bench::percentile;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void putTimes(benchmark::State& state, const std::vector<double>& ms) {
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p99_ms"] = percentile(ms, 0.99);
}

// Frames of the strip of 130 cells rolling at full speed (logic, drawing, present) with
// `items` owned, signed in first.
void drawnRolling(benchmark::State& state, std::size_t items) {
    DrawnGame d = bench::startDrawn();
    bench::signIn(d, items);
    Game& game = *d.game;
    CaseScript* cs = game.slot<CaseScript>().get();
    casechoose* chooser = game.slot<casechoose>().get();
    MainMenu* menu = game.slot<MainMenu>().get();
    if (!cs || !chooser || !menu) fail("no case controllers or main menu");
    // The cases tab and the case's screen, so the strip rolls in view.
    menu->caseandshop();
    chooser->opencase(1);
    d.frame();
    cs->beginRoll(1);
    // Never slowing down, the strip keeps rolling; it starts over before it runs out.
    cs->velocity = 0;
    Element* strip = cs->strip.get();
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        d.frame();
        ms.push_back(msSince(t0));
        if (strip->position().x < -20000) strip->setPosition({0, strip->position().y});
    }
    putTimes(state, ms);
    state.counters["drawn"] = d.screen->renderer().stats().images;
}

void BM_RollingStripFrame(benchmark::State& state) {
    drawnRolling(state, 0);
}
BENCHMARK(BM_RollingStripFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_DrawnRollingFrame(benchmark::State& state) {
    drawnRolling(state, static_cast<std::size_t>(state.range(0)));
}
BENCHMARK(BM_DrawnRollingFrame)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// A press on the inventory tab and then on the cases tab, each with the frame after it; one
// iteration is one press.
void BM_TabPress(benchmark::State& state) {
    DrawnGame d = bench::startDrawn();
    bench::signIn(d, static_cast<std::size_t>(state.range(0)));
    MainMenu* menu = d.game->slot<MainMenu>().get();
    if (!menu) fail("no main menu");
    bool inventory = true;
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (inventory)
            menu->invent();
        else
            menu->caseandshop();
        d.frame();
        ms.push_back(msSince(t0));
        inventory = !inventory;
    }
    putTimes(state, ms);
}
BENCHMARK(BM_TabPress)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

// A press on the shop's sub-tab from the inventory tab, and back, each with the frame after it;
// one iteration is one way.
void BM_ShopTabPress(benchmark::State& state) {
    DrawnGame d = bench::startDrawn();
    bench::signIn(d, static_cast<std::size_t>(state.range(0)));
    Game& game = *d.game;
    bool shop = true;
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool pressed = shop ? game.press("casetab").ok() && game.press("shopsubtab").ok()
                                  : game.press("invtab").ok();
        if (!pressed) fail("a tab could not be pressed");
        d.frame();
        ms.push_back(msSince(t0));
        shop = !shop;
    }
    putTimes(state, ms);
}
BENCHMARK(BM_ShopTabPress)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

// Keeping a plain item on the inventory tab, and the frame after it. The item is sold again
// outside the timing, so every keep meets the same list.
void BM_KeepAndFrame(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    DrawnGame d = bench::startDrawn();
    bench::signIn(d, n);
    Game& game = *d.game;
    if (MainMenu* menu = game.slot<MainMenu>().get()) menu->invent();
    d.frame();
    const Knifes& plain = game.data().catalogue.front();
    OwnedItems& owned = playerState(game).items();
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        keep(game, KeptItem{plain.SpriteName, false});
        d.frame();
        ms.push_back(msSince(t0));
        state.PauseTiming();
        if (owned.size() != n + 1) fail("the keep added no item");
        owned.remove({n});
        d.frame();
        state.ResumeTiming();
    }
    putTimes(state, ms);
}
BENCHMARK(BM_KeepAndFrame)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

// From nothing to the first frame shown: SDL, the window, fonts, data, scene, first frame.
void BM_StartToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        DrawnGame d = bench::startDrawn();
        d.frame();
        state.PauseTiming();
        d.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
