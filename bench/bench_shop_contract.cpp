// The shop and the contract with many items owned: buying 20 of an item (save and rebuild),
// filling the contract's selection list, and an exchange with its rebuild.
#include <benchmark/benchmark.h>

#include "app/game_builder.hpp"
#include "contract/contract_manager.hpp"
#include "core/save_load.hpp"
#include "inventory/save_weapon.hpp"
#include "shop/buybutton.hpp"
#include "shop/item_holder.hpp"
#include "shop/knifeshop.hpp"
#include "state/contract_pick.hpp"
#include "state/player_state.hpp"
#include "state/pref_keys.hpp"
#include "state/save_data.hpp"
#include "support/owned_items.hpp"

namespace {

using namespace caseroll;
using bench::gameData;

// A started game whose inventory holds n items, loaded as the backend fetch would; the
// record's text is kept so a benchmark can go back to it.
struct Owned {
    std::unique_ptr<Game> game;
    std::string record;
    SaveWeapon* inv = nullptr;
    ContractManager* contract = nullptr;

    explicit Owned(std::size_t n) {
        game = bench::startedGame();
        SaveData r = bench::recordWithItems(n);
        r.money = 1'000'000'000;
        r.rank = 18;
        record = toJson(r);
        inv = game->slot<SaveWeapon>().get();
        contract = game->slot<ContractManager>().get();
        reload();
        if (playerState(*game).items().size() != n) std::abort();
    }
    // Back to the n items of the record.
    void reload() {
        game->prefs().setString(keys::SaveDataKey, record);
        game->prefs().setInt(keys::Coins, 1'000'000'000);
        playerState(*game).items().clear();
        inv->Destroychild();
        game->frame(0.01f);
    }
    void openContract() {
        if (!game->press("invtab").ok() || !game->press("contrsubtab").ok()) std::abort();
    }
    // Ten items of the first selectable item's kind into the contract list.
    void pickTen() {
        const ContractPick& pick = contractPick(*game);
        for (int picked = 0; picked < 10; ++picked) contract->pickCard(pick.selection().front());
        if (contract->contractCount() != 10) std::abort();
    }
};

// Buying 20 units of a shop card: the charge, the save, the rebuild of the inventory and the
// frame that removes what the rebuild replaced.
void BM_ShopBuy(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    Owned o(n);
    ItemHolder* card = o.game->slot<Knifeshop>()->cardById(8);
    Buybutton* buy = card->buyControl();
    for (auto _ : state) {
        buy->IF.setText("20");
        buy->BuyKnife();
        o.game->frame(0.01f);
        state.PauseTiming();
        OwnedItems& owned = playerState(*o.game).items();
        if (owned.size() != n + 20) std::abort();
        std::vector<std::size_t> added;
        for (std::size_t i = n; i < n + 20; ++i) added.push_back(i);
        owned.remove(added);
        o.game->prefs().setInt(keys::Coins, 1'000'000'000);
        o.game->frame(0.01f);
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ShopBuy)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

// The contract's selection list filled from every card of the inventory.
void BM_ContractFill(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    Owned o(n);
    o.openContract();
    for (auto _ : state) {
        o.contract->viewWeap();
        state.PauseTiming();
        o.contract->BackParent();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ContractFill)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

// One exchange of ten items: the cards going home, the draw, the result added, the saves, the
// rebuild and the frame that removes the ten cards.
void BM_Exchange(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    Owned o(n);
    for (auto _ : state) {
        state.PauseTiming();
        o.openContract();
        o.pickTen();
        state.ResumeTiming();
        o.contract->GoObmen();
        o.game->frame(0.01f);
        state.PauseTiming();
        if (playerState(*o.game).items().size() != n - 9) std::abort();
        o.contract->BackParent();
        o.reload();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Exchange)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
