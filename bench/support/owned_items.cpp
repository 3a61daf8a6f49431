/*
 * Builds games without a screen and fills their inventories for benchmarks. One shared copy of the
 * game data feeds both the games and the records made from its catalogue. gameWithItems writes
 * such a record to the preferences as JSON and has the game load it from there.
 */
#include "support/owned_items.hpp"

#include <cstdlib>

#include "app/game_builder.hpp"
#include "core/save_load.hpp"
#include "inventory/save_weapon.hpp"
#include "state/player_state.hpp"
#include "state/pref_keys.hpp"

namespace caseroll::bench {

namespace {

// The small pictures as the asset folder holds them, one per catalogue entry.
class CataloguePictures final : public PictureLoader {
public:
    PictureSet loadFolder(const std::string& folder) const override {
        PictureSet set;
        // rfind from position 0 tests the prefix only; other folders come back empty.
        if (folder.rfind("Sprites", 0) == 0)
            for (const auto& k : gameData()->catalogue)
                set.push_back({k.SpriteName, "Sprites/" + k.SpriteName});
        return set;
    }
};

}  // namespace

std::shared_ptr<const GameData> gameData() {
    // Initialised on the first call only; later calls share the same object.
    static auto data = [] {
        auto d = loadGameData(CASEROLL_DATA_DIR, "");
        if (!d) std::abort();
        return std::make_shared<const GameData>(std::move(*d));
    }();
    return data;
}

std::unique_ptr<Game> startedGame() {
    Services s = headlessServices("", 1, false);
    s.pictures = std::make_unique<CataloguePictures>();
    auto g = buildGame(std::move(s), gameData());
    if (!g) std::abort();
    std::unique_ptr<Game> game = std::move(*g);
    game->frame(0.01f);
    return game;
}

SaveData recordWithItems(std::size_t n) {
    const auto& cat = gameData()->catalogue;
    SaveData r;
    for (std::size_t i = 0; i < n; ++i) {
        // Wraps around: with 3 entries and n = 5 the picks are 0, 1, 2, 0, 1, while the stored
        // number runs from 0 to 4. The catalogue must not be empty when n is above 0.
        const Knifes& k = cat[i % cat.size()];
        r.shopList.emplace_back(k.SpriteName, static_cast<int>(i), k.type, k.weapName, k.knifePrice,
                                false);
    }
    return r;
}

std::unique_ptr<Game> gameWithItems(std::size_t n) {
    std::unique_ptr<Game> game = startedGame();
    game->prefs().setString(keys::SaveDataKey, toJson(recordWithItems(n)));
    game->slot<SaveLoad>()->Loading();
    game->frame(0.01f);
    // Stops a benchmark from measuring an inventory of the wrong size.
    if (playerState(*game).items().size() != n) std::abort();
    return game;
}

}  // namespace caseroll::bench
