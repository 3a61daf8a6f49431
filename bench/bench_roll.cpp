// The case roll: filling the strip, one frame of game logic while it rolls, a whole roll.
#include <benchmark/benchmark.h>

#include "app/game_builder.hpp"
#include "app/headless.hpp"
#include "cases/case_script.hpp"
#include "support/owned_items.hpp"

namespace {

using namespace caseroll;

std::unique_ptr<Game> makeGame(std::uint64_t seed) {
    static auto data = [] {
        auto d = loadGameData(CASEROLL_DATA_DIR, "");
        if (!d) std::abort();
        return std::make_shared<const GameData>(std::move(*d));
    }();
    auto g = buildGame(headlessServices("", seed, false), data);
    if (!g) std::abort();
    (*g)->frame(0.01f);
    return std::move(*g);
}

void BM_SimulateCase(benchmark::State& state) {
    auto game = makeGame(1);
    CaseScript* cs = game->slot<CaseScript>().get();
    Element* strip = cs->strip.get();
    cs->currentCase = 1;
    for (auto _ : state) {
        cs->simulateCase();
        state.PauseTiming();
        game->scene().removeChildren(*strip);
        game->scene().flushRemovals();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SimulateCase)->Unit(benchmark::kMicrosecond);

// Steps the game's logic 10 ms a time while case 1's strip rolls, kept rolling: the speed is
// put back before it comes to rest.
void stepWhileRolling(Game& game, benchmark::State& state) {
    CaseScript* cs = game.slot<CaseScript>().get();
    cs->beginRoll(1);
    int frames = 0;
    for (auto _ : state) {
        game.frame(0.01f);
        if (++frames == 500) {
            cs->scrollSpeed = -25;
            frames = 0;
        }
    }
}

// One 10 ms frame of game logic while the strip rolls (slowdown, move, centre test).
void BM_RollingFrame(benchmark::State& state) {
    auto game = makeGame(2);
    stepWhileRolling(*game, state);
}
BENCHMARK(BM_RollingFrame)->Unit(benchmark::kMicrosecond);

// The same step of logic with 0 and 10,000 items owned: the owned items' cards are not what
// moves, so they should cost the step nothing.
void BM_RollingStep(benchmark::State& state) {
    auto game = bench::gameWithItems(static_cast<std::size_t>(state.range(0)));
    stepWhileRolling(*game, state);
}
BENCHMARK(BM_RollingStep)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_WholeRoll(benchmark::State& state) {
    std::uint64_t seed = 3;
    for (auto _ : state) {
        state.PauseTiming();
        auto game = makeGame(seed++);
        state.ResumeTiming();
        auto drop = rollToStop(*game, 2);
        benchmark::DoNotOptimize(drop);
    }
}
BENCHMARK(BM_WholeRoll)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
