/*
 * Chooses the player's data folder and fills a Services for a window run or a scripted one. Both
 * kinds start from commonServices; a run that talks to the server then goes through dataFolder,
 * which creates the folder, and serverServices, which puts its queues there and connects the
 * network services. The order inside these steps matters, because later services are handed
 * pointers or references to earlier ones. A failed step ends the build with its Error, and the
 * half-filled Services is dropped.
 */
#include "app/app_services.hpp"

#include <cstdlib>
#include <filesystem>
#include <random>

#include "platform/net/curl_http.hpp"
#include "platform/net/fake_http.hpp"
#include "platform/sdl/mixer_audio.hpp"
#include "platform/sdl/sdl_system.hpp"
#include "net/server_game_services.hpp"
#include "net/server_purchases.hpp"
#include "platform/store/background_file.hpp"
#include "platform/store/memory_preference_store.hpp"
#include "platform/store/sqlite_preference_store.hpp"
#include "platform/xmpp/strophe_chat.hpp"

namespace caseroll {

// A variable that is set but empty counts as unset. With neither usable the folder is relative to
// the working directory. Nothing is created here.
std::string userDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/caseroll";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/caseroll";
    return ".caseroll";
}

namespace {

void commonServices(Services& s, const std::string& assetDir, std::uint64_t seed) {
    s.clock = std::make_unique<SystemClock>();
    s.random = std::make_unique<SeededRandom>(seed);
    s.log = std::make_unique<DebugLog>(true);
    s.pictures = std::make_unique<FolderPictureLoader>(assetDir);
    // The audio is handed the raw log pointer, so the log has to exist by now.
    s.audio = std::make_unique<sdl::MixerAudio>(assetDir, s.log.get());
}

Result<std::string> dataFolder() {
    const std::string dir = userDataDir();
    std::error_code ec;
    // The error_code overload reports failure through ec instead of throwing; a folder that
    // already exists is no error.
    std::filesystem::create_directories(dir, ec);
    if (ec) return Error{"cannot make the data folder " + dir + ": " + ec.message()};
    return dir;
}

Status serverServices(Services& s, const Settings& settings, const std::string& dataDir) {
    // Beside the device credential: what the server has not acknowledged for its account.
    s.outbox =
        std::make_unique<BackgroundFile>(std::make_unique<FolderFile>(dataDir + "/outbox.json"));
    s.historyQueue = std::make_unique<BackgroundFile>(
        std::make_unique<FolderFile>(dataDir + "/history-queue.json"));
    auto http = CurlHttp::create();
    if (!http) return Error{http.error()};
    s.http = std::move(*http);
    // Game services are given the http object and purchasing is given both, which fixes the order
    // of these assignments.
    s.gameServices = std::make_unique<ServerGameServices>(
        *s.http, ServerServicesConfig{settings.backend, dataDir, settings.leaderboard});
    s.chat =
        std::make_unique<XmppChatService>(XmppChatConfig{settings.chatHost, settings.chatPort,
                                                         settings.chatDomain, settings.chatRoom},
                                          s.log.get());
    s.purchasing = std::make_unique<ServerPurchases>(*s.http, *s.gameServices, settings.backend);
    return Ok{};
}

}  // namespace

Result<Services> windowServices(const std::string& assetDir, const Settings& settings) {
    auto dir = dataFolder();
    if (!dir) return Error{dir.error()};
    auto store = SqlitePreferenceStore::open(*dir + "/prefs.sqlite");
    if (!store) return Error{store.error()};
    Services s;
    // Read before the store is moved into s.prefs, since *store is a null pointer afterwards. The
    // message waits until commonServices has made the log.
    const std::string setAside = (*store)->setAside();
    s.prefs = std::move(*store);
    commonServices(s, assetDir, std::random_device{}());
    if (!setAside.empty())
        s.log->write("prefs.sqlite was damaged: set aside as " + setAside + ", started empty");
    s.device = std::make_unique<DesktopDevice>(*dir, settings.appVersion, sdl::preferredLocales());
    if (auto st = serverServices(s, settings, *dir); !st) return Error{st.error()};
    return s;
}

Result<Services> scriptServices(const std::string& assetDir, std::uint64_t seed,
                                const Settings& settings, bool server) {
    Services s;
    s.prefs = std::make_unique<MemoryPreferenceStore>();
    commonServices(s, assetDir, seed);
    auto device = std::make_unique<FakeDevice>();
    // The build number the version check compares with the backend's.
    device->version = settings.appVersion;
    s.device = std::move(device);
    // Without a server no data folder is made, and chat and purchasing stay null until buildGame
    // fills them with its local ones.
    if (!server) {
        s.http = std::make_unique<FakeHttp>();
        s.gameServices = std::make_unique<FakeGameServices>();
        return s;
    }
    auto dir = dataFolder();
    if (!dir) return Error{dir.error()};
    if (auto st = serverServices(s, settings, *dir); !st) return Error{st.error()};
    return s;
}

}  // namespace caseroll
