#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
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

// Plays docs/tour.txt against the real server, as scripts/screenshots.sh plays it, with its
// screenshots kept in dir/shots and every screen it reaches checked (overlaps, texts out of
// their boxes, missing pictures), so a screen added to the tour is checked with it.
struct TourRun {
    bool exited = false;
    int status = -1;
    std::string out, err;
};

TourRun playTour(const fs::path& dir, const std::string& extraArgs) {
    fs::create_directories(dir / "shots");
    LocalServer server(dir);
    TourRun run;
    if (server.address().empty()) {
        run.err = readFile(dir / "server.err");
        return run;
    }
    std::string script = readFile(fs::path(CASEROLL_SOURCE_DIR) / "docs" / "tour.txt");
    script =
        std::regex_replace(script, std::regex("docs/screenshots/"), (dir / "shots").string() + "/");
    std::ofstream(dir / "tour.txt") << script;
    const std::string cmd = "XDG_DATA_HOME=" + (dir / "data").string() + " " + CASEROLL_BIN +
                            " --offscreen --script " + (dir / "tour.txt").string() +
                            " --seed 5 --check-screens --backend " + server.address() + " " +
                            extraArgs + " 2>" + (dir / "game.err").string();
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return run;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) run.out += buf.data();
    const int status = pclose(p);
    run.exited = WIFEXITED(status);
    run.status = run.exited ? WEXITSTATUS(status) : -1;
    run.err = readFile(dir / "game.err");
    return run;
}

fs::path scratch(const std::string& name) {
    return fs::temp_directory_path() / ("caseroll_" + name + "_" + std::to_string(::getpid()));
}

// The tour: sign in, open, keep, sell from the inventory, rank up, the shop and the contract,
// a purchase, the advertisements, quick opens and the history.
TEST(Tour, OpensKeepsSellsAndRanksUpAgainstTheLocalServer) {
    const fs::path dir = scratch("tour");
    const TourRun run = playTour(dir, "");
    ASSERT_TRUE(run.exited && run.status == 0) << run.err << run.out;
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
         {"profile", "caselist", "drop", "inventory", "shop", "shop-buy", "contract",
          "contract-result", "purchase", "checkout", "banner", "rewarded", "interstitial", "odds",
          "confirm-odds", "open-x10", "history", "history-verified"}) {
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
