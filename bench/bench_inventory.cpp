// The inventory with many items: keeping one more (save and rebuild) and searching by name.
#include <benchmark/benchmark.h>

#include "app/game_builder.hpp"
#include "core/pref_keys.hpp"
#include "core/save_data.hpp"
#include "core/save_load.hpp"
#include "inventory/save_weapon.hpp"

namespace {

using namespace caseroll;

std::shared_ptr<const GameData> gameData() {
    static auto data = [] {
        auto d = loadGameData(CASEROLL_DATA_DIR, "");
        if (!d) std::abort();
        return std::make_shared<const GameData>(std::move(*d));
    }();
    return data;
}

// The small pictures as the asset folder holds them, one per catalogue entry, so the
// benchmark does not need the generated art.
class CataloguePictures final : public PictureLoader {
public:
    PictureSet loadFolder(const std::string& folder) const override {
        PictureSet set;
        if (folder.rfind("Sprites", 0) == 0)
            for (const auto& k : gameData()->catalogue)
                set.push_back({k.SpriteName, "Sprites/" + k.SpriteName});
        return set;
    }
};

// A started game whose inventory holds n items, loaded as the backend fetch would.
std::unique_ptr<Game> gameWithItems(std::size_t n) {
    Services s = headlessServices("", 1, false);
    s.pictures = std::make_unique<CataloguePictures>();
    auto g = buildGame(std::move(s), gameData());
    if (!g) std::abort();
    std::unique_ptr<Game> game = std::move(*g);
    game->frame(0.01f);
    const auto& cat = gameData()->catalogue;
    SaveData r;
    for (std::size_t i = 0; i < n; ++i) {
        const Knifes& k = cat[i % cat.size()];
        r.shopList.emplace_back(k.SpriteName, static_cast<int>(i), k.type, k.weapName, k.knifePrice,
                                false);
    }
    game->prefs().setString(keys::SaveDataKey, toJson(r));
    game->slots.saveload->Loading();
    game->frame(0.01f);
    if (game->slots.saveWeapon->itemHolderList.size() != n) std::abort();
    return game;
}

// One keep of a plain item: the save, the rebuild and the frame that removes what it replaced.
void BM_Keep(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    auto game = gameWithItems(n);
    SaveWeapon* inv = game->slots.saveWeapon.get();
    const Knifes& plain = gameData()->catalogue.front();
    const Picture picture{plain.SpriteName, "Sprites/" + plain.SpriteName};
    for (auto _ : state) {
        inv->SavingWeap2(picture, false);
        game->frame(0.01f);
        state.PauseTiming();
        // Back to n items, so every keep meets the same list.
        if (inv->invitems.size() != n + 1) std::abort();
        inv->invitems.pop_back();
        game->scene().remove(*inv->itemHolderList.back());
        inv->itemHolderList.pop_back();
        game->frame(0.01f);
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Keep)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

// One search over every card; the text alternates so each run changes what is shown.
void BM_Search(benchmark::State& state) {
    auto game = gameWithItems(static_cast<std::size_t>(state.range(0)));
    SaveWeapon* inv = game->slots.saveWeapon.get();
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
