#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "app/game_builder.hpp"
#include "platform/media/audio.hpp"
#include "platform/net/fake_http.hpp"
#include "platform/random/random.hpp"
#include "platform/services/fake_chat.hpp"
#include "platform/store/memory_preference_store.hpp"
#include "platform/time/date_time.hpp"
#include "state/game_data.hpp"

namespace caseroll::test {

// Picture folders as the generated assets would hold them, derived from the data so tests
// do not depend on the art generator.
class DataPictureLoader final : public PictureLoader {
public:
    explicit DataPictureLoader(std::shared_ptr<const GameData> data) : data_(std::move(data)) {}
    PictureSet loadFolder(const std::string& folder) const override;

private:
    std::shared_ptr<const GameData> data_;
};

// The game's data loaded once per test binary.
std::shared_ptr<const GameData> realData();

// A real game built from data/ with fakes for every service, plus handles on the fakes.
struct TestGame {
    std::unique_ptr<Game> game;
    MemoryPreferenceStore* prefs = nullptr;
    ManualClock* clock = nullptr;
    ScriptedRandom* random = nullptr;
    RecordingAudio* audio = nullptr;
    FakeDevice* device = nullptr;
    FakeGameServices* services = nullptr;
    FakeHttp* http = nullptr;
    FakeAdvertising* ads = nullptr;
    FakeChatService* chat = nullptr;

    // Whether frames() runs out a wait for a roll seed (see runOutSeedWait); off in tests that
    // look at the wait itself.
    bool runsOutSeedWaits = true;

    Game* operator->() { return game.get(); }
    // Runs n frames of `delta` seconds, plus the frames of any wait for a roll seed they begin.
    void frames(int n, float delta = 0.01f);
};

// Steps frames of `delta` seconds while the game waits on the server for a roll seed,
// sleeping `pause` after each, so a test that then counts game time counts it from the
// roll's start. The wait is real time and the game ends it after fairWaitSeconds; false (and
// a test failure) when it outlasts that by a second.
bool runOutSeedWait(Game& game, float delta = 0.01f,
                    std::chrono::microseconds pause = std::chrono::microseconds(200));

// Builds the game and runs the creation steps; the first frame has not run yet. `before`
// fills the store as a previous run would have left it.
TestGame makeGame(std::uint64_t seed = 1, std::shared_ptr<const GameData> data = realData(),
                  const std::function<void(PreferenceStore&)>& before = {});
// As makeGame, with `swap` free to replace services before the build; the handle on a
// replaced fake is then null.
TestGame makeGameWith(const std::function<void(Services&)>& swap, std::uint64_t seed = 1,
                      std::shared_ptr<const GameData> data = realData(),
                      const std::function<void(PreferenceStore&)>& before = {});
// Builds the game and runs its first frame.
TestGame startedGame(std::uint64_t seed = 1, std::shared_ptr<const GameData> data = realData());

}  // namespace caseroll::test
