// "Open x10" with a large inventory: the ten openings (payment saved, ten strips filled and
// planned, experience and rank in order) and the keep of all ten (one save and one rebuild),
// each with the frame that follows it.
#include <benchmark/benchmark.h>

#include "app/game_builder.hpp"
#include "cases/case_choose.hpp"
#include "cases/case_script.hpp"
#include "cases/quick_open.hpp"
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

// The small pictures as the asset folder holds them, one per catalogue entry.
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

// Pays for and rolls ten openings of case 1, then the frame after it.
void BM_OpenTen(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    auto game = gameWithItems(n);
    QuickOpen* quick = game->controller<QuickOpen>();
    for (auto _ : state) {
        game->prefs().setInt(keys::Coins, 2000);
        // From the case's opening screen, as the x10 control is pressed.
        game->slots.Casechoose->opencase(1);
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
    SaveWeapon* inv = game->slots.saveWeapon.get();
    for (auto _ : state) {
        state.PauseTiming();
        game->prefs().setInt(keys::Coins, 2000);
        // From the case's opening screen, as the x10 control is pressed.
        game->slots.Casechoose->opencase(1);
        quick->openTen(1);
        game->frame(0.01f);
        state.ResumeTiming();
        quick->KeepAll();
        game->frame(0.01f);
        state.PauseTiming();
        // Back to n items, so every keep meets the same list.
        if (inv->invitems.size() != n + 10) std::abort();
        for (int i = 0; i < 10; ++i) {
            inv->invitems.pop_back();
            game->scene().remove(*inv->itemHolderList.back());
            inv->itemHolderList.pop_back();
        }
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
