// The inventory with many items: keeping one more (save and rebuild) and searching by name.
#include <benchmark/benchmark.h>

#include "actions/keep.hpp"
#include "app/game_builder.hpp"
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

// One keep of a plain item: the save, the rebuild and the frame that removes what it replaced.
void BM_Keep(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    auto game = gameWithItems(n);
    const Knifes& plain = gameData()->catalogue.front();
    OwnedItems& owned = playerState(*game).items();
    for (auto _ : state) {
        keep(*game, KeptItem{plain.SpriteName, false});
        game->frame(0.01f);
        state.PauseTiming();
        // Back to n items, so every keep meets the same list.
        if (owned.size() != n + 1) std::abort();
        owned.remove({n});
        game->frame(0.01f);
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Keep)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

// One search over every card; the text alternates so each run changes what is shown.
void BM_Search(benchmark::State& state) {
    auto game = gameWithItems(static_cast<std::size_t>(state.range(0)));
    SaveWeapon* inv = game->slot<SaveWeapon>().get();
    const char* texts[] = {"AK", "er"};
    int i = 0;
    for (auto _ : state) {
        inv->IF.setText(texts[i++ & 1]);
        inv->SearchWeap();
    }
}
BENCHMARK(BM_Search)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
