#include "app/app_services.hpp"

#include <cstdlib>
#include <filesystem>
#include <random>

#include "platform/sdl/mixer_audio.hpp"
#include "platform/store/memory_preference_store.hpp"
#include "platform/store/sqlite_preference_store.hpp"

namespace caseroll {

std::string userDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/caseroll";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/caseroll";
    return ".caseroll";
}

namespace {

void commonServices(Services& s, const std::string& assetDir, std::uint64_t seed) {
    s.clock = std::make_unique<SystemClock>();
    s.random = std::make_unique<SeededRandom>(seed);
    s.log = std::make_unique<DebugLog>(true);
    s.pictures = std::make_unique<FolderPictureLoader>(assetDir);
    s.audio = std::make_unique<sdl::MixerAudio>(assetDir, s.log.get());
    // A desktop build has no store to sign in to: the services stay signed out.
    s.gameServices = std::make_unique<FakeGameServices>();
}

}  // namespace

Result<Services> windowServices(const std::string& assetDir, const std::string& appVersion) {
    const std::string dir = userDataDir();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return Error{"cannot make the data folder " + dir + ": " + ec.message()};
    auto store = SqlitePreferenceStore::open(dir + "/prefs.sqlite");
    if (!store) return Error{store.error()};
    Services s;
    s.prefs = std::move(*store);
    commonServices(s, assetDir, std::random_device{}());
    s.device = std::make_unique<DesktopDevice>(dir, appVersion);
    return s;
}

Services scriptServices(const std::string& assetDir, std::uint64_t seed) {
    Services s;
    s.prefs = std::make_unique<MemoryPreferenceStore>();
    commonServices(s, assetDir, seed);
    s.device = std::make_unique<FakeDevice>();
    return s;
}

}  // namespace caseroll
