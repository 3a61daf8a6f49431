/*
 * Builds complete games on fake services for the tests and steps them. makeGameWith creates the
 * fakes, keeps a raw handle on each, lets the caller replace services, then hands ownership to the
 * built game; makeGame and startedGame are thinner ways into it. The game data is shared by the
 * games and the picture loader. Frames are stepped in game time, but a wait for a roll seed runs
 * in real time and gets its own loop.
 */
#include "support/test_game.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "rules/rarity.hpp"

namespace caseroll::test {

// Matches by the start of the folder name, so a path below "Sprites" gives the same set as
// "Sprites" itself. An unknown folder gives an empty set.
PictureSet DataPictureLoader::loadFolder(const std::string& folder) const {
    PictureSet set;
    auto add = [&](const std::string& dir, const std::string& name) {
        set.push_back(Picture{name, dir + "/" + name});
    };
    if (folder.rfind("Sprites", 0) == 0) {
        for (const auto& k : data_->catalogue) add("Sprites", k.SpriteName);
    } else if (folder.rfind("Smokes", 0) == 0) {
        for (const auto& r : kRarities) {
            add("Smokes", std::string(r.glowUp));
            add("Smokes", std::string(r.glowDown));
        }
    } else if (folder.rfind("RanksIco", 0) == 0) {
        for (int i = 1; i <= 18; ++i) add("RanksIco", std::to_string(i));
    }
    return set;
}

std::shared_ptr<const GameData> realData() {
    // A static local, so the load runs on the first call only. A failed load is kept as well: it
    // is reported once, and later calls get the same empty data.
    static std::shared_ptr<const GameData> data = [] {
        auto loaded = loadGameData(CASEROLL_DATA_DIR, "");
        if (!loaded) {
            ADD_FAILURE() << loaded.error();
            return std::make_shared<const GameData>();
        }
        return std::make_shared<const GameData>(std::move(*loaded));
    }();
    return data;
}

void TestGame::frames(int n, float delta) {
    for (int i = 0; i < n; ++i) {
        game->frame(delta);
        // The extra frames of a wait do not count towards n, so ten asked for are still ten
        // besides the wait.
        if (runsOutSeedWaits) runOutSeedWait(*game, delta);
    }
}

bool runOutSeedWait(Game& game, float delta, std::chrono::microseconds pause) {
    if (!game.waitingForSeed()) return true;
    // Measured on the steady clock, because delta is game time and says nothing of how long the
    // answer really takes. A setting of 2 seconds gives up after 3.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration<double>(game.data().settings.fairWaitSeconds + 1);
    while (game.waitingForSeed()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ADD_FAILURE() << "the wait for the roll seed did not end";
            return false;
        }
        game.frame(delta);
        // Lets real time pass between frames; without it the loop would spin and run far more
        // frames during the same wait.
        std::this_thread::sleep_for(pause);
    }
    return true;
}

TestGame makeGame(std::uint64_t seed, std::shared_ptr<const GameData> data,
                  const std::function<void(PreferenceStore&)>& before) {
    return makeGameWith({}, seed, std::move(data), before);
}

TestGame makeGameWith(const std::function<void(Services&)>& swap, std::uint64_t seed,
                      std::shared_ptr<const GameData> data,
                      const std::function<void(PreferenceStore&)>& before) {
    TestGame t;
    Services s;
    auto prefs = std::make_unique<MemoryPreferenceStore>();
    auto clock = std::make_unique<ManualClock>();
    auto random = std::make_unique<ScriptedRandom>(seed);
    auto audio = std::make_unique<RecordingAudio>();
    // Runs before the build, so the creation steps already find the stored values.
    if (before) before(*prefs);
    // Moving a unique_ptr does not move its object, so these raw handles stay good once the
    // services belong to the game, and for as long as it keeps them.
    t.prefs = prefs.get();
    t.clock = clock.get();
    t.random = random.get();
    t.audio = audio.get();
    auto device = std::make_unique<FakeDevice>();
    t.device = device.get();
    s.device = std::move(device);
    auto services = std::make_unique<FakeGameServices>();
    t.services = services.get();
    s.gameServices = std::move(services);
    auto http = std::make_unique<FakeHttp>();
    t.http = http.get();
    s.http = std::move(http);
    auto ads = std::make_unique<FakeAdvertising>();
    t.ads = ads.get();
    s.advertising = std::move(ads);
    auto chat = std::make_unique<FakeChatService>();
    t.chat = chat.get();
    s.chat = std::move(chat);
    s.prefs = std::move(prefs);
    s.clock = std::move(clock);
    s.random = std::move(random);
    s.audio = std::move(audio);
    s.log = std::make_unique<DebugLog>();
    // Copied, not moved: the build below needs the same data.
    s.pictures = std::make_unique<DataPictureLoader>(data);
    if (swap) {
        swap(s);
        // A replaced fake is destroyed with the swap, so its handle is cleared instead of being
        // left pointing at freed memory.
        if (s.gameServices.get() != t.services) t.services = nullptr;
        if (s.http.get() != t.http) t.http = nullptr;
        if (s.chat.get() != t.chat) t.chat = nullptr;
    }
    auto built = buildGame(std::move(s), data);
    if (!built) {
        ADD_FAILURE() << built.error();
        // The result then has no game, which callers can test as startedGame does before it steps
        // a frame.
        return t;
    }
    t.game = std::move(*built);
    return t;
}

TestGame startedGame(std::uint64_t seed, std::shared_ptr<const GameData> data) {
    TestGame t = makeGame(seed, std::move(data));
    if (t.game) t.frames(1);
    return t;
}

}  // namespace caseroll::test
