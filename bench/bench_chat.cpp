// Frame times of the chat against a throwaway Prosody on loopback: from the press of the chat
// tab until the join has come back, and while 1,000 channel messages arrive. Each frame is
// the game's logic with the chat client's service call; the *_drawn variant also draws the
// chat tab with the software renderer at 1920 x 1080. The player is signed in first, so the
// tab is what the screen shows. BM_MessagesIntoAFullRoom times the server alone, once its
// room's archive is full.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/game_builder.hpp"
#include "chat/chat_manager.hpp"
#include "platform/sdl/screen.hpp"
#include "platform/sdl/sdl_system.hpp"
#include "platform/sdl/ui_state.hpp"
#include "platform/xmpp/strophe_chat.hpp"
#include "state/game_data.hpp"
#include "state/pref_keys.hpp"
#include "support/prosody_server.hpp"

namespace {

using namespace caseroll;
using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "bench_chat: %s\n", why.c_str());
    std::abort();
}

std::shared_ptr<const GameData> data() {
    static auto d = [] {
        auto loaded = loadGameData(CASEROLL_DATA_DIR, CASEROLL_ASSET_DIR);
        if (!loaded) fail(loaded.error());
        return std::make_shared<const GameData>(std::move(*loaded));
    }();
    return d;
}

test::ProsodyServer& server() {
    static auto s = [] {
        auto p = test::ProsodyServer::start();
        if (!p) fail("prosody did not start");
        return p;
    }();
    return *s;
}

XmppChatConfig config() {
    const Settings& s = data()->settings;
    return {s.chatHost, server().port(), s.chatDomain, s.chatRoom};
}

std::unique_ptr<Game> chatGame(const std::string& name) {
    Services s = headlessServices(CASEROLL_ASSET_DIR, 1, false);
    s.chat = std::make_unique<XmppChatService>(config(), s.log.get());
    auto g = buildGame(std::move(s), data());
    if (!g) fail(g.error());
    (*g)->prefs().setString(keys::username, name);
    (*g)->frame(0.01f);
    // Signed in, with the offer that follows closed: before that the sign-in screen covers the
    // tabs, and a drawn frame would draw the chat under it.
    if (!(*g)->press("podklbut").ok()) fail("no sign-in control");
    for (int i = 0; i < 5; ++i) (*g)->frame(0.01f);
    if (!(*g)->press("closebundle").ok()) fail("no offer to close after the sign-in");
    (*g)->frame(0.01f);
    return std::move(*g);
}

struct Percentiles {
    std::vector<double> ms;
    void report(benchmark::State& state) {
        if (ms.empty()) return;
        std::sort(ms.begin(), ms.end());
        auto at = [&](double q) {
            return ms[static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1))];
        };
        state.counters["p50_ms"] = at(0.5);
        state.counters["p90_ms"] = at(0.9);
        state.counters["p99_ms"] = at(0.99);
        state.counters["max_ms"] = ms.back();
        state.counters["frames"] = static_cast<double>(ms.size());
    }
};

bool joined(Game& g) {
    ChatManager* chat = g.slot<ChatManager>().get();
    if (!chat || !chat->isConnected()) return false;
    for (const auto& [sender, message] : chat->client()->keptMessages("general"))
        if (message == "joined.") return true;
    return false;
}

// Each iteration is one opening of the chat tab by a fresh player: the press and every frame
// until its "joined." came back, each frame timed on its own.
void BM_FramesWhileConnecting(benchmark::State& state) {
    Percentiles p;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto game = chatGame("Bench" + std::to_string(n++));
        state.ResumeTiming();
        auto t0 = Clock::now();
        if (!game->press("chattab").ok()) fail("no chat tab");
        game->frame(0.01f);
        p.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (!joined(*game)) {
            if (Clock::now() > until) fail("the join did not come back");
            state.PauseTiming();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            state.ResumeTiming();
            t0 = Clock::now();
            game->frame(0.01f);
            p.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
    }
    p.report(state);
}
BENCHMARK(BM_FramesWhileConnecting)->Unit(benchmark::kMillisecond)->Iterations(30);

class Quiet final : public ChatListener {
public:
    bool joined = false;
    void subscribed(const std::vector<std::string>&, const std::vector<bool>&) override {
        joined = true;
    }
};

// 1,000 messages published at once by another client; every frame of the receiving game, one
// each 10 ms, is timed until the last has been printed. `draw` adds drawing the chat tab.
void framesWhileMessagesArrive(benchmark::State& state, bool draw) {
    std::unique_ptr<sdl::System> system;
    std::unique_ptr<sdl::Screen> screen;
    if (draw) {
        auto sys = sdl::System::start({true});
        if (!sys) fail(sys.error());
        system = std::move(*sys);
        sdl::DisplayOptions d;
        d.width = 1920;
        d.height = 1080;
        d.software = true;
        auto scr = sdl::Screen::open(d, CASEROLL_ASSET_DIR);
        if (!scr) fail(scr.error());
        screen = std::move(*scr);
    }
    const sdl::UiState ui;
    Percentiles p;
    // With `draw`, the same tab's frames once every message is in: the floor that drawing the
    // whole tab costs, whatever the log does.
    Percentiles still;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto game = chatGame("Reader" + std::to_string(round));
        if (!game->press("chattab").ok()) fail("no chat tab");
        while (!joined(*game)) game->frame(0.01f);
        Quiet quiet;
        XmppChatService service(config(), nullptr);
        auto sender = service.makeClient(quiet);
        sender->connect("bench", "1", {"Sender" + std::to_string(round)});
        sender->subscribe({"general"}, 0);
        while (!quiet.joined) {
            sender->service();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        const std::string last = "message 999 of round " + std::to_string(round);
        for (int i = 0; i < 1000; ++i)
            sender->publishMessage("general", i == 999 ? last
                                                       : "message " + std::to_string(i) +
                                                             " of round " + std::to_string(round));
        Element* log = game->scene().findByName("chatlog");
        // The pictures and fonts of the tab are loaded before the clock starts.
        if (screen) screen->render(game->scene(), ui);
        state.ResumeTiming();
        const auto until = Clock::now() + std::chrono::seconds(20);
        while (!log->label->text.ends_with(last + "\r\n")) {
            if (Clock::now() > until) fail("the messages did not all arrive");
            const auto t0 = Clock::now();
            game->frame(0.01f);
            if (screen) screen->render(game->scene(), ui);
            const auto t1 = Clock::now();
            p.ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            // Frames come every 10 ms, as at 100 frames a second; the sender writes meanwhile.
            state.PauseTiming();
            sender->service();
            std::this_thread::sleep_until(t0 + std::chrono::milliseconds(10));
            state.ResumeTiming();
        }
        state.PauseTiming();
        for (int i = 0; screen && i < 100; ++i) {
            const auto t0 = Clock::now();
            game->frame(0.01f);
            screen->render(game->scene(), ui);
            still.ms.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            std::this_thread::sleep_until(t0 + std::chrono::milliseconds(10));
        }
        sender.reset();
        game.reset();
        ++round;
        state.ResumeTiming();
    }
    p.report(state);
    if (!still.ms.empty()) {
        std::sort(still.ms.begin(), still.ms.end());
        state.counters["still_p50_ms"] = still.ms[still.ms.size() / 2];
        state.counters["still_p99_ms"] = still.ms[(still.ms.size() - 1) * 99 / 100];
    }
}

// Messages seen back at their sender: the room reflects each one once the server has taken it.
class Echoes final : public ChatListener {
public:
    bool joined = false;
    std::string last;
    void subscribed(const std::vector<std::string>&, const std::vector<bool>&) override {
        joined = true;
    }
    void messagesReceived(const std::string&, const std::vector<std::string>&,
                          const std::vector<std::string>& messages) override {
        if (!messages.empty()) last = messages.back();
    }
};

// Publishes `count` messages and serves the connection until the last is back.
void publishAndWait(ChatClient& sender, Echoes& echoes, int count, const std::string& tag) {
    const std::string last = tag + " " + std::to_string(count - 1);
    for (int i = 0; i < count; ++i) sender.publishMessage("general", tag + " " + std::to_string(i));
    const auto until = Clock::now() + std::chrono::seconds(600);
    while (echoes.last != last) {
        if (Clock::now() > until) fail("the server did not take every message");
        sender.service();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// The chat server's own cost once the room's archive holds a busy week's 10,000 messages: 1,000
// more published at once, timed until the last is back at its sender. The room is filled
// first, outside the timing.
void BM_MessagesIntoAFullRoom(benchmark::State& state) {
    Echoes echoes;
    XmppChatService service(config(), nullptr);
    auto sender = service.makeClient(echoes);
    sender->connect("bench", "1", {"Filler"});
    sender->subscribe({"general"}, 0);
    while (!echoes.joined) {
        sender->service();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    publishAndWait(*sender, echoes, 10000, "fill");
    int round = 0;
    for (auto _ : state) publishAndWait(*sender, echoes, 1000, "more " + std::to_string(round++));
}
BENCHMARK(BM_MessagesIntoAFullRoom)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FramesWhileMessagesArrive(benchmark::State& state) {
    framesWhileMessagesArrive(state, false);
}
BENCHMARK(BM_FramesWhileMessagesArrive)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FramesWhileMessagesArrive_drawn(benchmark::State& state) {
    framesWhileMessagesArrive(state, true);
}
BENCHMARK(BM_FramesWhileMessagesArrive_drawn)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
