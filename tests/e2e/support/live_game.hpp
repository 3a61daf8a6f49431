#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/runtime/game.hpp"
#include "support/test_game.hpp"
#include "support/test_server.hpp"
#include "support/watched_http.hpp"

namespace caseroll::test {

// The real game talking to a TestServer over loopback HTTP with the real libcurl client;
// only the store's sign-in is a fake, answering with an account the server signed in.
struct LiveGame {
    std::unique_ptr<Game> game;
    MemoryPreferenceStore* prefs = nullptr;
    ManualClock* clock = nullptr;
    ScriptedRandom* random = nullptr;
    FakeDevice* device = nullptr;
    FakeGameServices* services = nullptr;
    WatchedHttp* http = nullptr;

    // Whether press() and pressShown() run out a wait for a roll seed the press began (see
    // runOutSeedWait); off in tests that look at the wait itself.
    bool runsOutSeedWaits = true;

    Game* operator->() { return game.get(); }

    // Steps frames until `quiet` frames in a row had no request in flight and no save waiting
    // for its outbox write; false when the
    // frame cap is reached first.
    bool settle(int quiet = 5);
    // Presses "podklbut", waits for the sign-in's requests to end and closes the bundle offer
    // sign-in brings, as a player does before playing on.
    bool signIn();
    Status press(const std::string& name);
    // Presses the first shown control of that name (item cards share control names).
    Status pressShown(std::string_view name);
    bool shown(const char* name);
};

// A new launch: an empty preference store and the data's backend address pointed at `port`;
// with `outbox`, the outbox is that file, as in the user's data folder; `fairWaitSeconds`
// replaces the shipped wait for a roll seed (0: openings do not ask for one).
LiveGame launch(std::uint16_t port, const server::test::Player& player, std::uint64_t seed = 1,
                const std::string& outbox = {},
                std::optional<double> fairWaitSeconds = std::nullopt);

}  // namespace caseroll::test
