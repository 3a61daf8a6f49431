// "Open x10" with a large inventory: the ten openings (payment saved, ten strips filled and
// planned, experience and rank in order) and the keep of all ten (one save and one rebuild),
// each with the frame that follows it.
#include <benchmark/benchmark.h>

#include "app/game_builder.hpp"
#include "cases/case_choose.hpp"
#include "cases/case_script.hpp"
#include "cases/quick_open.hpp"
#include "core/save_load.hpp"
#include "inventory/save_weapon.hpp"
#include "state/player_state.hpp"
#include "state/pref_keys.hpp"
#include "state/save_data.hpp"
#include "support/owned_items.hpp"

namespace {

using namespace caseroll;
using bench::gameData;
using bench::gameWithItems;

// Pays for and rolls ten openings of case 1, then the frame after it.
void BM_OpenTen(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    auto game = gameWithItems(n);
    QuickOpen* quick = game->controller<QuickOpen>();
    for (auto _ : state) {
        game->prefs().setInt(keys::Coins, 2000);
        // From the case's opening screen, as the x10 control is pressed.
        game->slot<casechoose>()->opencase(1);
        quick->openTen(1);
        game->frame(0.01f);
        state.PauseTiming();
        if (quick->drops.size() != 10) std::abort();
        quick->SellAll();
        game->frame(0.01f);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenTen)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

// Keeps the ten drops at once, then the frame that removes what the rebuild replaced.
void BM_KeepAllTen(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    auto game = gameWithItems(n);
    QuickOpen* quick = game->controller<QuickOpen>();
    for (auto _ : state) {
        state.PauseTiming();
        game->prefs().setInt(keys::Coins, 2000);
        // From the case's opening screen, as the x10 control is pressed.
        game->slot<casechoose>()->opencase(1);
        quick->openTen(1);
        game->frame(0.01f);
        state.ResumeTiming();
        quick->KeepAll();
        game->frame(0.01f);
        state.PauseTiming();
        // Back to n items, so every keep meets the same list.
        OwnedItems& owned = playerState(*game).items();
        if (owned.size() != n + 10) std::abort();
        std::vector<std::size_t> added;
        for (std::size_t i = n; i < n + 10; ++i) added.push_back(i);
        owned.remove(added);
        game->frame(0.01f);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_KeepAllTen)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

// A full layout of the same scene, for scale: planning a roll must not need one.
void BM_Layout(benchmark::State& state) {
    auto game = gameWithItems(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        game->scene().markDirty();
        game->scene().updateLayout();
    }
}
BENCHMARK(BM_Layout)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
