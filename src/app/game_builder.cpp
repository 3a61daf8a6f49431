/*
 * Turns checked game data and a set of services into a Game whose scene is built and awake.
 * buildGame runs the steps in a fixed order: validate the data, fill in missing services, create
 * the Game, add its shared parts, build the scene from the layout with the factory's controllers,
 * then awaken it. A failing step returns its Error and the unfinished game is destroyed.
 * headlessServices supplies services for runs that need neither window nor server.
 */
#include "app/game_builder.hpp"

#include "cases/case_choose.hpp"
#include "cases/case_script.hpp"
#include "cases/odds_panel.hpp"
#include "cases/quick_open.hpp"
#include "cases/scroll.hpp"
#include "chat/chat_manager.hpp"
#include "contract/contract_manager.hpp"
#include "contract/contract_odds.hpp"
#include "core/save_load.hpp"
#include "inventory/holder_item.hpp"
#include "inventory/inventory_manager.hpp"
#include "inventory/save_weapon.hpp"
#include "inventory/sell_window.hpp"
#include "localization/lokalization_manager.hpp"
#include "menu/buttons_audio.hpp"
#include "menu/history_panel.hpp"
#include "menu/main_menu.hpp"
#include "monetization/checkout_sheet_view.hpp"
#include "monetization/house_ads_view.hpp"
#include "monetization/purchase_manager.hpp"
#include "net/check_version.hpp"
#include "net/history.hpp"
#include "net/history_recorder.hpp"
#include "net/orders.hpp"
#include "net/record_sync.hpp"
#include "online/record_screen.hpp"
#include "platform/net/fake_http.hpp"
#include "platform/services/fake_chat.hpp"
#include "platform/store/memory_preference_store.hpp"
#include "progression/rank_manager.hpp"
#include "progression/services_panels.hpp"
#include "rules/cell_odds.hpp"
#include "rules/contract_table.hpp"
#include "shop/buybutton.hpp"
#include "shop/item_holder.hpp"
#include "shop/knifeshop.hpp"
#include "shop/shop_manager.hpp"
#include "shop/shopmenu.hpp"
#include "state/art.hpp"
#include "state/contract_pick.hpp"
#include "state/language_switch.hpp"
#include "state/notices.hpp"
#include "state/player_state.hpp"
#include "state/shell.hpp"

namespace caseroll {

// Each string is the key the scene builder gets for a class, so it must match the layout's
// spelling exactly, lower-case names such as casechoose and loading included. A new controller
// class needs its own line here.
ControllerFactory makeControllerFactory() {
    ControllerFactory f;
    f.add<MainMenu>("MainMenu");
    f.add<CaseScript>("CaseScript");
    f.add<Scroll>("Scroll");
    f.add<casechoose>("casechoose");
    f.add<DBManager>("DBManager");
    f.add<CheckVersion>("CheckVersion");
    f.add<RankManager>("RankManager");
    f.add<ServicesPanels>("ServicesPanels");
    f.add<OddsPanel>("OddsPanel");
    f.add<QuickOpen>("QuickOpen");
    f.add<ContractOdds>("ContractOdds");
    f.add<HistoryPanel>("HistoryPanel");
    f.add<HistoryRecorder>("HistoryRecorder");
    f.add<ButtonsAudio>("ButtonsAudio");
    f.add<LoadingCircle>("LoadingCircle");
    f.add<loading>("loading");
    f.add<SaveLoad>("SaveLoad");
    f.add<SaveWeapon>("SaveWeapon");
    f.add<InventoryManager>("InventoryManager");
    f.add<HolderItem>("HolderItem");
    f.add<SellWindow>("SellWindow");
    f.add<LokalizationManager>("LokalizationManager");
    f.add<ChatManager>("ChatManager");
    f.add<Knifeshop>("Knifeshop");
    f.add<ShopManager>("ShopManager");
    f.add<Shopmenu>("Shopmenu");
    f.add<ItemHolder>("ItemHolder");
    f.add<Buybutton>("Buybutton");
    f.add<ContractManager>("ContractManager");
    f.add<PurchaseManager>("PurchaseManager");
    f.add<CheckoutSheetView>("CheckoutSheetView");
    f.add<HouseAdsView>("HouseAdsView");
    return f;
}

// Stops at the first problem and returns it as text naming the case, pool or id. Only the first
// kCases cases are checked; further ones in the data are ignored.
Status validateGameData(const GameData& data) {
    constexpr auto kCases = static_cast<std::size_t>(cellodds::kCases);
    if (data.cases.size() < kCases) return Error{"the game needs four cases"};
    for (std::size_t c = 0; c < kCases; ++c) {
        const WScript& p = data.cases[c].pools;
        // pools, names and the second index of kPoolDraw run in parallel: 0 is fioletW, 1 is
        // pinkW, 2 is redW. Reordering one means reordering all three.
        const std::vector<std::string>* pools[3] = {&p.fioletW, &p.pinkW, &p.redW};
        const char* names[3] = {"fioletW", "pinkW", "redW"};
        for (std::size_t k = 0; k < 3; ++k) {
            const auto draw = static_cast<std::size_t>(cellodds::kPoolDraw[c][k]);
            // This size check must come before the loop below, which indexes the pool without a
            // bounds check.
            if (pools[k]->size() < draw)
                return Error{"case " + std::to_string(c) + " pool " + names[k] + " holds " +
                             std::to_string(pools[k]->size()) + " pictures, the roll needs " +
                             std::to_string(draw)};
            // Only the pictures the roll can draw are looked up. With a draw of 5 and a pool of 8,
            // entries 0 to 4 must be in the catalogue and 5 to 7 are not looked at.
            for (std::size_t i = 0; i < draw; ++i)
                if (!catalogueBySprite(data.catalogue, (*pools[k])[i]))
                    return Error{"case " + std::to_string(c) + " picture '" + (*pools[k])[i] +
                                 "' is not in the catalogue"};
        }
    }
    // A contract must always have its result to give.
    for (int id : contractResultIds(data.contract)) {
        if (!catalogueById(data.catalogue, id))
            return Error{"contract result id " + std::to_string(id) + " is not in the catalogue"};
    }
    // A single unknown id on one page is enough to refuse the data, so the game does not start
    // with a shop entry it cannot resolve.
    for (const auto& page : data.shopPages.pages)
        for (int id : page)
            if (!catalogueById(data.catalogue, id))
                return Error{"shop page id " + std::to_string(id) + " is not in the catalogue"};
    return Ok{};
}

// Takes over the services and shares the data, which must not be null because it is dereferenced
// at once.
Result<std::unique_ptr<Game>> buildGame(Services services, std::shared_ptr<const GameData> data,
                                        Vec2 screen) {
    // Checked before anything is created, so bad data costs no scene building.
    if (auto st = validateGameData(*data); !st) return Error{st.error()};
    // Every run without its own advertising service shows the house ads.
    if (!services.advertising && services.clock)
        services.advertising =
            std::make_unique<HouseAdvertising>(*services.clock, data->settings.houseAds);
    // A run without a store gets one that never initialises: the Buy controls do nothing.
    if (!services.purchasing) services.purchasing = std::make_unique<NoPurchasing>();
    // Without a chat server the chat answers locally: the player's own messages come back.
    if (!services.chat) services.chat = std::make_unique<FakeChatService>();
    auto game = std::make_unique<Game>(std::move(services), data, screen);
    // PlayerState goes first because ContractPick is built on its items. All parts are in place
    // before the scene is built and awakened, so a controller can rely on them during its creation
    // steps.
    PlayerState& state = game->addPart(std::make_unique<PlayerState>(game->prefs()));
    game->addPart(std::make_unique<ContractPick>(state.items()));
    game->addPart(std::make_unique<Notices>());
    game->addPart(std::make_unique<Shell>());
    game->addPart(std::make_unique<LanguageSwitch>());
    game->addPart(std::make_unique<History>());
    game->addPart(std::make_unique<Orders>());
    game->addPart(std::make_unique<RecordSync>(*game));
    game->addPart(std::make_unique<Art>(loadArt(game->pictures(), *data)));
    const ControllerFactory factory = makeControllerFactory();
    SceneBuilder builder(game->scene(), factory, data->layoutDir);
    // The layout is built under the scene's root, and awakeScene runs only once the whole tree
    // stands. No frame has run when the game is returned.
    if (auto st = builder.buildFile("scene.json", game->scene().root()); !st)
        return Error{st.error()};
    if (auto st = game->awakeScene(); !st) return Error{st.error()};
    return game;
}

// Preferences live in memory, so nothing survives the run. The seed fixes the random draws, but
// the clock is the real one, so anything that depends on time can still differ between runs.
// Advertising, purchasing and chat are left null for buildGame to fill.
Services headlessServices(const std::string& assetDir, std::uint64_t seed, bool echoLog) {
    Services s;
    s.prefs = std::make_unique<MemoryPreferenceStore>();
    s.clock = std::make_unique<SystemClock>();
    s.random = std::make_unique<SeededRandom>(seed);
    s.log = std::make_unique<DebugLog>(echoLog);
    s.pictures = std::make_unique<FolderPictureLoader>(assetDir);
    s.audio = std::make_unique<RecordingAudio>();
    s.device = std::make_unique<FakeDevice>();
    s.gameServices = std::make_unique<FakeGameServices>();
    s.http = std::make_unique<FakeHttp>();
    return s;
}

}  // namespace caseroll
