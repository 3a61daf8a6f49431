// The game killed at random moments of a scripted run, against one server and one data
// folder: whatever moment it dies at, nothing acknowledged, won or paid for is lost, the
// record always reads and no item appears twice. CASEROLL_KILL_ROUNDS sets the number of
// rounds (a short run by default; 100 for the full test).
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>

#include "net/outbox.hpp"
#include "state/save_data.hpp"
#include "support/backend_test.hpp"
#include "support/seeded_account.hpp"
#include "support/temp_dir.hpp"

extern char** environ;

namespace caseroll::test {
namespace {

using server::test::BackendTest;

const char* kCredential = "kill-test-device-credential-0001";
constexpr int kStartCoins = 1000000;
constexpr int kPrice = 200;  // case 1

// Sign in, keep a drop the last run left on offer, then open case 1 and keep, again and again.
const char* kSignIn =
    "press podklbut\n"
    "wait-hidden autpan 30\n"
    "frames 3\n"
    "press-if-shown closebundle\n"
    "press-if-shown savebttn\n"
    "frames 3\n";

std::string killScript() {
    std::string s = kSignIn;
    for (int i = 0; i < 40; ++i)
        s += "press casetab\n"
             "press casecard1\n"
             "press open1\n"
             "press Yea\n"
             "frames 900\n"
             "press savebttn\n"
             "frames 2\n";
    return s;
}

int rounds() {
    const char* env = std::getenv("CASEROLL_KILL_ROUNDS");
    const int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : 6;
}

std::optional<std::string> fileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What the next launch starts from: the server's record, or the outbox's when newer.
struct Effective {
    SaveData record;
    long long serverRevision = 0;
    bool opening = false;
};

class GameKill : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        gameDir_ = dir_.path() / "caseroll";
        std::filesystem::create_directories(gameDir_);
        { std::ofstream(gameDir_ / "device-credential") << kCredential << "\n"; }
        std::filesystem::permissions(
            gameDir_ / "device-credential",
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        SaveData start;
        start.money = kStartCoins;
        start.rank = 1;
        player_ = seededAccount(server(), kCredential, start);
        ASSERT_TRUE(player_);
        std::ofstream(dir_.path() / "kill.txt") << killScript();
        std::ofstream(dir_.path() / "last.txt") << kSignIn << "quit\n";
    }

    // Starts the game on the script; its output goes to a file in the data folder.
    pid_t startGame(std::uint64_t seed, const char* scriptName = "kill.txt") {
        const std::string bin = CASEROLL_BIN;
        const std::string script = (dir_.path() / scriptName).string();
        const std::string backend = "http://127.0.0.1:" + std::to_string(server().port());
        const std::string seedText = std::to_string(seed);
        std::vector<std::string> args = {bin,      "--script", script,      "--offscreen",
                                         "--seed", seedText,   "--backend", backend};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> envText = {"XDG_DATA_HOME=" + dir_.path().string(),
                                            "HOME=" + dir_.path().string(),
                                            "SDL_AUDIODRIVER=dummy"};
        for (char** e = environ; *e; ++e) {
            const std::string_view v(*e);
            if (!v.starts_with("XDG_DATA_HOME=") && !v.starts_with("HOME="))
                envText.emplace_back(v);
        }
        std::vector<char*> envp;
        for (auto& e : envText) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        const std::string out = (dir_.path() / "game.out").string();
        posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0644);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, bin.c_str(), &files, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&files);
        EXPECT_EQ(rc, 0) << bin;
        return rc == 0 ? pid : -1;
    }

    Effective effective() {
        Effective e;
        auto stored = server().store().fetchRecord(player_->id);
        EXPECT_TRUE(stored) << stored.error();
        if (!stored || !stored.value()) {
            ADD_FAILURE() << "the server lost the record";
            return e;
        }
        e.serverRevision = stored.value()->revision;
        auto read = fromJson(stored.value()->saveFile);
        EXPECT_TRUE(read) << "the server's record does not read: " << read.error();
        if (read) e.record = std::move(*read);
        const auto text = fileText(gameDir_ / "outbox.json");
        if (!text) return e;
        auto kept = decodeOutbox(*text);
        EXPECT_TRUE(kept) << "a damaged outbox: " << kept.error();
        if (!kept || kept->account != player_->id || kept->revision < e.serverRevision) return e;
        if (kept->record && kept->revision > e.serverRevision) {
            auto newer = fromJson(*kept->record);
            EXPECT_TRUE(newer) << newer.error();
            if (newer) e.record = std::move(*newer);
        }
        e.opening = kept->opening.has_value();
        return e;
    }

    // Every opening paid for is kept as one item or still on offer; no item came twice.
    static void expectWhole(const Effective& e, const std::string& when) {
        EXPECT_EQ(static_cast<int>(e.record.shopList.size()), e.record.cases) << when;
        EXPECT_EQ(e.record.money + kPrice * (e.record.cases + (e.opening ? 1 : 0)), kStartCoins)
            << when << ": coins " << e.record.money << ", cases " << e.record.cases
            << (e.opening ? ", one on offer" : "");
    }

    server::test::TempDir dir_;
    std::filesystem::path gameDir_;
    std::optional<server::test::Player> player_;
};

TEST_P(GameKill, KilledAtRandomMomentsTheGameLosesNothing) {
    std::mt19937 pick(20261224);
    // Kill moments up to `latest` ms after the start; a round that saw no progress (a slow
    // build still starting up) widens the range, so every build gets to play.
    int latest = 3000;
    int lastCases = 0;
    long long lastRevision = 0;
    const int n = rounds();
    for (int round = 0; round < n; ++round) {
        const pid_t pid = startGame(static_cast<std::uint64_t>(round + 1));
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<int>(300, latest)(pick)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        const Effective e = effective();
        const std::string when = "after kill " + std::to_string(round + 1);
        expectWhole(e, when);
        EXPECT_GE(e.record.cases, lastCases) << when << ": progress went back";
        EXPECT_GE(e.serverRevision, lastRevision) << when;
        if (e.serverRevision == lastRevision) latest = std::min(latest * 3 / 2, 30000);
        lastCases = e.record.cases;
        lastRevision = e.serverRevision;
        if (HasFailure()) {
            ADD_FAILURE() << fileText(dir_.path() / "game.out").value_or("");
            return;
        }
    }
    // A last run that quits: the offer is kept and nothing is lost. On a loaded machine the
    // quit wait may end before the last save is acknowledged; the outbox then keeps that
    // record for the next launch, which counts as kept (the effective record reads it).
    const pid_t pid = startGame(999, "last.txt");
    ASSERT_GT(pid, 0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << fileText(dir_.path() / "game.out").value_or("");
    const Effective e = effective();
    expectWhole(e, "after the last run");
    EXPECT_FALSE(e.opening);
    EXPECT_GE(e.record.cases, lastCases);
    EXPECT_GT(e.record.cases, 0) << "the runs got to open cases at all";
}

INSTANTIATE_TEST_SUITE_P(Backends, GameKill, server::test::allBackends(),
                         server::test::backendParamName);

}  // namespace
}  // namespace caseroll::test
