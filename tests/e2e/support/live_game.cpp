#include "support/live_game.hpp"
#include <filesystem>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/game_builder.hpp"
#include "net/history_recorder.hpp"
#include "net/record_sync.hpp"
#include "net/server_purchases.hpp"
#include "platform/net/curl_http.hpp"
#include "platform/store/background_file.hpp"
#include "support/test_game.hpp"

namespace caseroll::test {

namespace {

// Generous: a loopback answer takes a few frames; a stuck request should fail the test, not
// hang it.
constexpr int kFrameCap = 30000;

std::shared_ptr<const GameData> dataFor(std::uint16_t port, std::optional<double> fairWaitSeconds) {
    auto copy = std::make_shared<GameData>(*realData());
    copy->settings.backend = "http://127.0.0.1:" + std::to_string(port);
    if (fairWaitSeconds) copy->settings.fairWaitSeconds = *fairWaitSeconds;
    return copy;
}

}  // namespace

LiveGame launch(std::uint16_t port, const server::test::Player& player, std::uint64_t seed,
                const std::string& outbox, std::optional<double> fairWaitSeconds) {
    LiveGame t;
    auto curl = CurlHttp::create();
    if (!curl) {
        ADD_FAILURE() << curl.error();
        return t;
    }
    const auto data = dataFor(port, fairWaitSeconds);
    Services s;
    auto prefs = std::make_unique<MemoryPreferenceStore>();
    auto clock = std::make_unique<ManualClock>();
    auto random = std::make_unique<ScriptedRandom>(seed);
    auto device = std::make_unique<FakeDevice>();
    auto services = std::make_unique<FakeGameServices>();
    services->id = player.id;
    services->name = player.name;
    services->token = player.token;
    auto http = std::make_unique<WatchedHttp>(std::move(*curl));
    t.prefs = prefs.get();
    t.clock = clock.get();
    t.random = random.get();
    t.device = device.get();
    t.services = services.get();
    t.http = http.get();
    s.prefs = std::move(prefs);
    s.clock = std::move(clock);
    s.random = std::move(random);
    s.audio = std::make_unique<RecordingAudio>();
    s.device = std::move(device);
    s.gameServices = std::move(services);
    s.http = std::move(http);
    // The store stand-in of the same server, as a played run has it.
    s.purchasing = std::make_unique<ServerPurchases>(*t.http, *t.services, data->settings.backend);
    s.log = std::make_unique<DebugLog>();
    s.pictures = std::make_unique<DataPictureLoader>(data);
    if (!outbox.empty()) {
        s.outbox = std::make_unique<BackgroundFile>(std::make_unique<FolderFile>(outbox));
        const auto queue = std::filesystem::path(outbox).parent_path() / "history-queue.json";
        s.historyQueue = std::make_unique<BackgroundFile>(std::make_unique<FolderFile>(queue));
    }
    auto built = buildGame(std::move(s), data);
    if (!built) {
        ADD_FAILURE() << built.error();
        return t;
    }
    t.game = std::move(*built);
    t.game->frame(0.01f);
    return t;
}

bool LiveGame::settle(int quiet) {
    // A routine that ends one request may start the next only in the following frame, so
    // the game is settled once several frames in a row had nothing in flight.
    int idle = 0;
    for (int i = 0; i < kFrameCap; ++i) {
        game->frame(0.01f);
        // A save may also wait for its outbox write before it is sent.
        // The outbox also carries history actions until the queue holds them on disk, unless
        // the queue cannot be written.
        const HistoryRecorder* rec = game->slot<HistoryRecorder>().get();
        const DurableFile* queue = game->historyQueue();
        const bool carrying =
            rec && rec->carrying() && queue && (queue->writing() || queue->durable());
        const RecordSync& sync = recordSync(*game);
        if (http->inFlight() == 0 && !sync.saving() && !sync.reading() && !carrying) {
            if (++idle >= quiet) return true;
            continue;
        }
        idle = 0;
        // Loopback answers need the server's threads, not more frames: let them run.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

bool LiveGame::signIn() {
    if (!game || !press("podklbut").ok() || !settle()) return false;
    if (shown("closebundle") && !press("closebundle").ok()) return false;
    return true;
}

Status LiveGame::press(const std::string& name) {
    Status st = game->press(name);
    if (st && runsOutSeedWaits) runOutSeedWait(*game);
    return st;
}

Status LiveGame::pressShown(std::string_view name) {
    Element* e = nullptr;
    game->scene().walk([&](Element& x) {
        if (!e && x.name() == name && x.button && x.shownInHierarchy()) e = &x;
    });
    if (!e) return Error{"no shown control '" + std::string(name) + "'"};
    const Button b = *e->button;
    Status st = game->invoke(b.op, b.arg, e);
    if (st && runsOutSeedWaits) runOutSeedWait(*game);
    return st;
}

bool LiveGame::shown(const char* name) {
    Element* e = game->scene().findByName(name);
    return e && e->shownInHierarchy();
}

}  // namespace caseroll::test
