#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/sdl/pixels.hpp"
#include "support/live_chat.hpp"
#include "support/prosody_server.hpp"

namespace caseroll {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
    std::stringstream s;
    s << std::ifstream(p).rdbuf();
    return s.str();
}

// The real server binary on a free port with its own database, stopped at the end.
class LocalServer {
public:
    explicit LocalServer(const fs::path& dir) {
        const fs::path out = dir / "server.out", pidFile = dir / "server.pid";
        const std::string cmd = std::string(CASEROLL_SERVER_BIN) +
                                " --port 0 --log-level warn --db " +
                                (dir / "server.sqlite").string() + " >" + out.string() + " 2>" +
                                (dir / "server.err").string() + " & echo $! >" + pidFile.string();
        if (std::system(cmd.c_str()) != 0) return;
        const std::regex listening("http://[0-9.]+:[0-9]+");
        for (int i = 0; i < 200 && address_.empty(); ++i) {
            std::smatch m;
            const std::string text = readFile(out);
            if (std::regex_search(text, m, listening))
                address_ = m.str();
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        pid_ = std::atoi(readFile(pidFile).c_str());
    }
    ~LocalServer() {
        if (pid_ > 0) kill(pid_, SIGTERM);
    }
    const std::string& address() const { return address_; }

private:
    std::string address_;
    int pid_ = 0;
};

// The two other players of the tour's chat, in the channel before the tour's player comes:
// Kestrel answers a call for a trade with a private message to whoever called, and Mira
// answers a private offer in the channel. Their clients step on a thread of their own while
// the tour plays; what reached them is read once they have stopped.
class ChatCompanions {
public:
    explicit ChatCompanions(int port) : kestrel_(port, "Kestrel"), mira_(port, "Mira") {}
    ~ChatCompanions() { stop(); }
    ChatCompanions(const ChatCompanions&) = delete;
    ChatCompanions& operator=(const ChatCompanions&) = delete;

    bool join() {
        if (!kestrel_.join() || !mira_.join()) return false;
        thread_ = std::thread([this] { run(); });
        return true;
    }
    void stop() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
    }
    const test::Listener& kestrel() const { return kestrel_; }
    const test::Listener& mira() const { return mira_; }

private:
    void run() {
        std::size_t heard = 0, offers = 0;
        while (!done_) {
            kestrel_.step();
            mira_.step();
            for (; heard < kestrel_.received.size(); ++heard) {
                const auto& r = kestrel_.received[heard];
                if (r.message.find("anyone up for a trade") != std::string::npos)
                    kestrel_.client().sendPrivateMessage(
                        r.sender, "only you can read this: I have a spare pink");
            }
            for (; offers < mira_.privates.size(); ++offers)
                if (mira_.privates[offers].message.find("spare blue") != std::string::npos)
                    mira_.client().publishMessage("general", "thanks for the offer, count me in");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    test::Listener kestrel_, mira_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

bool anyHas(const std::vector<test::Listener::Received>& messages, const std::string& part) {
    for (const auto& m : messages)
        if (m.message.find(part) != std::string::npos) return true;
    return false;
}

// Plays docs/tour.txt against the real server, as scripts/screenshots.sh plays it, with its
// screenshots kept in dir/shots and every screen it reaches checked (overlaps, texts out of
// their boxes, missing pictures), so a screen added to the tour is checked with it.
struct TourRun {
    bool exited = false;
    int status = -1;
    std::string out, err;
    // The player's private offer to Mira reached her, and nobody else saw it or Kestrel's
    // private answer to the player.
    bool offerReachedMira = false;
    bool privatesKept = false;
};

// Its chat is the deployment's Prosody, with the two companions in the channel.
TourRun playTour(const fs::path& dir, const std::string& extraArgs) {
    fs::create_directories(dir / "shots");
    LocalServer server(dir);
    TourRun run;
    if (server.address().empty()) {
        run.err = readFile(dir / "server.err");
        return run;
    }
    auto chat = test::ProsodyServer::start();
    if (!chat) {
        run.err = "prosody did not start";
        return run;
    }
    ChatCompanions companions(chat->port());
    if (!companions.join()) {
        run.err = "the chat's other players did not join\n" + chat->logTail();
        return run;
    }
    std::string script = readFile(fs::path(CASEROLL_SOURCE_DIR) / "docs" / "tour.txt");
    script =
        std::regex_replace(script, std::regex("docs/screenshots/"), (dir / "shots").string() + "/");
    std::ofstream(dir / "tour.txt") << script;
    const std::string cmd = "XDG_DATA_HOME=" + (dir / "data").string() + " " + CASEROLL_BIN +
                            " --offscreen --script " + (dir / "tour.txt").string() +
                            " --seed 5 --check-screens --backend " + server.address() +
                            " --chat-port " + std::to_string(chat->port()) + " " + extraArgs +
                            " 2>" + (dir / "game.err").string();
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return run;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) run.out += buf.data();
    const int status = pclose(p);
    run.exited = WIFEXITED(status);
    run.status = run.exited ? WEXITSTATUS(status) : -1;
    run.err = readFile(dir / "game.err");
    companions.stop();
    const test::Listener &kestrel = companions.kestrel(), &mira = companions.mira();
    run.offerReachedMira = anyHas(mira.privates, "spare blue");
    run.privatesKept = !anyHas(mira.received, "spare blue") &&
                       !anyHas(kestrel.received, "spare blue") &&
                       !anyHas(kestrel.privates, "spare blue") &&
                       !anyHas(mira.received, "spare pink") && !anyHas(mira.privates, "spare pink");
    return run;
}

fs::path scratch(const std::string& name) {
    return fs::temp_directory_path() / ("caseroll_" + name + "_" + std::to_string(::getpid()));
}

// The tour: sign in, the chat with two more players, open, keep, sell from the inventory, rank
// up, the shop and the contract, a purchase, the advertisements, quick opens and the history.
TEST(Tour, OpensKeepsSellsAndRanksUpAgainstTheLocalServer) {
    const fs::path dir = scratch("tour");
    const TourRun run = playTour(dir, "");
    ASSERT_TRUE(run.exited && run.status == 0) << run.err << run.out;
    EXPECT_TRUE(run.offerReachedMira) << "the private offer to Mira";
    EXPECT_TRUE(run.privatesKept) << "a private message seen by another player";
    const std::string& out = run.out;

    std::vector<nlohmann::json> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
        if (!l.empty() && l.front() == '{') lines.push_back(nlohmann::json::parse(l));
    ASSERT_EQ(lines.size(), 13u) << out;
    const auto& drop = lines[0];
    EXPECT_EQ(drop["case"], 1);
    const int price = std::atoi(lines[1]["text"].get<std::string>().c_str());
    EXPECT_GT(price, 0);
    EXPECT_EQ(lines[2]["name"], "rank");
    EXPECT_EQ(lines[2]["text"], "Bronze 2") << "990 experience and an opening make rank 2";
    EXPECT_EQ(lines[3]["text"], std::to_string(20000 - 200 - 400 + price / 2));

    // Ten of the first "blue" item of the shop, at 180, then traded up.
    const auto coins = [&](std::size_t i) {
        return std::atoi(lines[i]["text"].get<std::string>().c_str());
    };
    EXPECT_GT(coins(4), coins(3)) << "the second drop sold";
    EXPECT_EQ(coins(4) - coins(5), 10 * 180);
    EXPECT_EQ(lines[6]["name"], "contractdropname");
    EXPECT_FALSE(lines[6]["text"].get<std::string>().empty()) << "the contract gave an item";

    // A coin pack of 100,000 through the checkout sheet, then a free opening of the first case.
    EXPECT_EQ(coins(8) - coins(7), 100'000);
    EXPECT_EQ(lines[9]["case"], 0) << "the rewarded video opened the first case";
    EXPECT_EQ(lines[10]["case"], 2) << "a skipped roll shows its drop";

    // The newest opening, recomputed from the revealed seed, is the item it gave; the
    // player's own seed is then the one shown.
    EXPECT_NE(lines[11]["text"].get<std::string>().find("The same item."), std::string::npos)
        << lines[11];
    EXPECT_NE(lines[12]["text"].get<std::string>().find("Your seed my lucky seed"),
              std::string::npos)
        << lines[12];

    for (const char* shot :
         {"profile", "chat-private", "caselist", "drop", "inventory", "shop", "shop-buy",
          "contract", "contract-result", "purchase", "checkout", "banner", "rewarded",
          "interstitial", "odds", "confirm-odds", "open-x10", "history", "history-verified"}) {
        SCOPED_TRACE(shot);
        auto pixels = sdl::readPng((dir / "shots" / (std::string(shot) + ".png")).string());
        ASSERT_TRUE(pixels.ok()) << (pixels.ok() ? "" : pixels.error());
        std::set<std::uint32_t> colours;
        for (int y = 0; y < pixels->h; y += 7)
            for (int x = 0; x < pixels->w; x += 7) {
                const auto c = pixels->at(x, y);
                colours.insert((std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b);
            }
        EXPECT_GT(colours.size(), 100u) << "a blank screen";
    }
    // The server may still be removing its journal as it stops.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

// The same tour in each of the other eight languages: every caption of every screen it reaches
// fits its box, measured from the rendered text.
class TourInLanguage : public ::testing::TestWithParam<const char*> {};

TEST_P(TourInLanguage, EveryScreenFitsItsCaptions) {
#ifdef CASEROLL_SANITIZED
    // Eight more tours at a sanitizer's speed would starve the suite's timed steps; the plain
    // build plays them, the sanitizer build plays the English one.
    GTEST_SKIP() << "played by the plain build";
#endif
    const fs::path dir = scratch(std::string("tour_") + GetParam());
    const TourRun run = playTour(dir, std::string("--lang ") + GetParam());
    EXPECT_TRUE(run.exited && run.status == 0) << run.err;
    EXPECT_TRUE(run.offerReachedMira && run.privatesKept);
    // The server may still be removing its journal as it stops.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

INSTANTIATE_TEST_SUITE_P(Languages, TourInLanguage,
                         ::testing::Values("Russian", "Chinese", "Korean", "Japanese", "Spanish",
                                           "Portuguese", "French", "German"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace caseroll
