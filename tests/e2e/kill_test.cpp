// The game killed at random moments of a scripted run, against one server and one data
// folder: whatever moment it dies at, nothing acknowledged, won or paid for is lost, the
// record always reads, no item appears twice and the history lists each opening once, as
// paid, and every sale. Two devices, each with its data folder, signed in on one account and
// killed in turn: every kept drop stays on the server's record, in an outbox or in a copy the
// player was asked about. CASEROLL_KILL_ROUNDS sets the number of rounds (a short run by
// default; 100 for the full test).
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <thread>
#include <tuple>

#include <nlohmann/json.hpp>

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
    "frames 3\n"
    "press-if-shown savebttn\n"
    "frames 3\n";

// Every drop kept, or every drop sold from the drop panel.
std::string killScript(bool sell) {
    std::string s = kSignIn;
    for (int i = 0; i < 40; ++i)
        s += std::string(
                 "press casetab\n"
                 "press casecard1\n"
                 "press open1\n"
                 "press Yea\n"
                 "frames 900\n") +
             (sell ? "press sellbttn\n" : "press savebttn\n") + "frames 2\n";
    return s;
}

// A device's sign-in: a choice met at the launch holds the sign-in panel up until it is
// answered, and an opening the launch offers again is kept, its choice answered after it.
std::string deviceSignIn(const std::string& choose) {
    return "press podklbut\n"
           "frames 3\n"
           "wait-hidden progressbar 30\n"
           "frames 60\n" +
           choose +
           "wait-hidden autpan 30\n"
           "frames 3\n"
           "press-if-shown closebundle\n"
           "frames 900\n"
           "press-if-shown savebttn\n"
           "frames 3\n" +
           choose;
}

// One of two devices: a choice met at its launch or after a keep is answered with this
// device's record, or the server's, in turn.
std::string deviceScript(bool keepMineFirst) {
    const auto choose = [&](int i) {
        return std::string("press-if-shown ") +
               ((i % 2 == 0) == keepMineFirst ? "keepmine" : "keeptheirs") + "\nframes 3\n";
    };
    std::string s = deviceSignIn(choose(0));
    for (int i = 0; i < 40; ++i)
        s += "press casetab\n"
             "press casecard1\n"
             "press open1\n"
             "press Yea\n"
             "frames 900\n"
             "wait-shown savebttn 30\n"
             "press savebttn\n"
             "frames 3\n" +
             choose(i + 1);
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

// One action of the history, wherever it waits: on the server, in the queue or in the outbox.
struct Listed {
    std::string kind;
    long long paid = 0, value = 0;
};

// The history as the next launch would complete it: the server's entries and those the data
// folder still keeps, each id once.
std::map<std::string, Listed> listedHistory(server::test::TestServer& srv,
                                            const std::string& account,
                                            const std::filesystem::path& folder) {
    std::map<std::string, Listed> out;
    auto page = srv.store().history(account, 0, 100000);
    EXPECT_TRUE(page);
    if (page)
        for (const auto& e : page->entries) out[e.id] = {e.kind, e.paid, e.value};
    const auto add = [&](const nlohmann::json& entry) {
        if (entry.is_object() && entry.value("id", std::string()) != "")
            out[entry["id"].get<std::string>()] = {entry.value("kind", std::string()),
                                                   entry.value("paid", 0LL),
                                                   entry.value("value", 0LL)};
    };
    std::ifstream queueFile(folder / "history-queue.json", std::ios::binary);
    if (queueFile) {
        const auto queue = nlohmann::json::parse(queueFile, nullptr, false);
        EXPECT_TRUE(queue.is_object()) << "the history queue reads";
        if (queue.is_object() && queue.contains("entries"))
            for (const auto& e : queue["entries"])
                if (e.value("account", std::string()) == account) add(e["entry"]);
    }
    std::ifstream outboxFile(folder / "outbox.json", std::ios::binary);
    if (outboxFile) {
        const std::string text(std::istreambuf_iterator<char>(outboxFile), {});
        auto kept = decodeOutbox(text);
        if (kept)
            for (const KeptAction& a : kept->history)
                if (a.account == account) add(nlohmann::json::parse(a.entry, nullptr, false));
    }
    return out;
}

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
        std::ofstream(dir_.path() / "kill.txt") << killScript(false);
        std::ofstream(dir_.path() / "kill-sell.txt") << killScript(true);
        std::ofstream(dir_.path() / "last.txt") << kSignIn << "quit\n";
    }

    // Starts the game on the script; its output goes to a file in the data folder.
    pid_t startGame(std::uint64_t seed, const char* scriptName = "kill.txt") {
        return startGameIn(dir_.path(), seed, scriptName);
    }
    // The game with `home` as its home and data folder, its output in `home`/game.out.
    pid_t startGameIn(const std::filesystem::path& home, std::uint64_t seed,
                      const char* scriptName) {
        const std::string bin = CASEROLL_BIN;
        const std::string script = (dir_.path() / scriptName).string();
        const std::string backend = "http://127.0.0.1:" + std::to_string(server().port());
        const std::string seedText = std::to_string(seed);
        std::vector<std::string> args = {bin,      "--script", script,      "--offscreen",
                                         "--seed", seedText,   "--backend", backend};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> envText = {"XDG_DATA_HOME=" + home.string(),
                                            "HOME=" + home.string(), "SDL_AUDIODRIVER=dummy"};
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
        const std::string out = (home / "game.out").string();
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

    // Every opening paid for is kept as one item, sold or still on offer; no item came twice.
    // The history lists each finished opening once, as paid, and every sale with what it
    // brought; an opening on offer is listed once its strip has stopped.
    void expectWhole(const Effective& e, const std::string& when) {
        long long opens = 0, sales = 0, sold = 0;
        for (const auto& [id, a] : listedHistory(server(), player_->id, gameDir_)) {
            if (a.kind == "open") {
                ++opens;
                EXPECT_EQ(a.paid, kPrice) << when << ": opening " << id << " listed as paid";
            } else if (a.kind == "sale") {
                ++sales;
                sold += a.value;
            } else {
                ADD_FAILURE() << when << ": " << a.kind << " " << id;
            }
        }
        const int items = static_cast<int>(e.record.shopList.size());
        EXPECT_LE(items, e.record.cases) << when;
        EXPECT_EQ(sales, e.record.cases - items) << when << ": every sale listed once";
        EXPECT_EQ(e.record.money + kPrice * (e.record.cases + (e.opening ? 1 : 0)) - sold,
                  kStartCoins)
            << when << ": coins " << e.record.money << ", cases " << e.record.cases << ", sold for "
            << sold << (e.opening ? ", one on offer" : "");
        EXPECT_GE(opens, e.record.cases) << when << ": every opening listed";
        EXPECT_LE(opens, e.record.cases + (e.opening ? 1 : 0)) << when << ": none listed twice";
    }

    server::test::TempDir dir_;
    std::filesystem::path gameDir_;
    std::optional<server::test::Player> player_;
};

TEST_P(GameKill, KilledAtRandomMomentsTheGameLosesNothing) {
    std::mt19937 pick(20261224);
    // Kill moments up to `latest` ms after the start. A round that saw no progress (a slow
    // build still starting up) doubles the range and does not count, so every build gets to
    // play its rounds however loaded the machine; only a game that never gets anywhere fails.
    int latest = 3000;
    int lastCases = 0;
    long long lastRevision = 0;
    const int n = rounds();
    for (int round = 0, counted = 0; counted < n && round < 3 * n + 12; ++round) {
        // Rounds that keep and rounds that sell, in turn.
        const pid_t pid = startGame(static_cast<std::uint64_t>(round + 1),
                                    round % 2 == 0 ? "kill.txt" : "kill-sell.txt");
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
        if (e.serverRevision == lastRevision)
            latest = std::min(latest * 2, 60000);
        else
            ++counted;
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
    std::cout << "kill test: " << n << " rounds, " << e.record.cases << " openings, "
              << e.record.shopList.size() << " drops kept, "
              << e.record.cases - static_cast<int>(e.record.shopList.size()) << " sold\n";
    EXPECT_GE(e.record.cases, lastCases);
    EXPECT_GT(e.record.cases, 0) << "the runs got to open cases at all";
}

using Drops = std::vector<std::tuple<std::string, int, bool>>;

// One record a later launch or the player may still come back to.
struct Source {
    std::string what;
    SaveData record;
    Drops drops() const {
        Drops d;
        for (const InvWeapon& w : record.shopList)
            d.emplace_back(w.SpriteName, w.knifePrice, w.stattrack);
        std::sort(d.begin(), d.end());
        return d;
    }
};

// Two devices on one account, each with its own data folder, started and killed in turn: a
// choice met is answered with this device's record or the server's. After every kill each
// record is whole, and the drops of every record seen before are all in one record now: the
// server's, an outbox's or a copy the player was asked about.
TEST_P(GameKill, TwoDevicesKilledInTurnKeepEveryDropOnTheServerOrInACopyTheyNamed) {
    const std::filesystem::path homes[] = {dir_.path(), dir_.path() / "b"};
    const std::filesystem::path folders[] = {gameDir_, homes[1] / "caseroll"};
    std::filesystem::create_directories(folders[1]);
    std::filesystem::copy_file(gameDir_ / "device-credential", folders[1] / "device-credential");
    std::ofstream(dir_.path() / "device-a.txt") << deviceScript(true);
    std::ofstream(dir_.path() / "device-b.txt") << deviceScript(false);
    std::ofstream(dir_.path() / "last-a.txt")
        << deviceSignIn("press-if-shown keepmine\nframes 3\n") << "quit\n";
    std::ofstream(dir_.path() / "last-b.txt")
        << deviceSignIn("press-if-shown keeptheirs\nframes 3\n") << "quit\n";

    // Every record a later launch or the player may come back to, and how many openings an
    // outbox holds paid and not kept in the records: on offer, or kept in a newer record there.
    // A line of saves carries the payments of the line it was built on, so such an opening may
    // be paid in any record.
    struct Seen {
        std::vector<Source> records;
        int onOffer = 0;
    };
    const auto sources = [&] {
        Seen out;
        auto stored = server().store().fetchRecord(player_->id);
        EXPECT_TRUE(stored && stored.value()) << "the server holds the record";
        if (stored && stored.value()) {
            auto r = fromJson(stored.value()->saveFile);
            EXPECT_TRUE(r) << "the server's record reads";
            if (r) out.records.push_back({"the server's record", *r});
        }
        for (const auto& folder : folders) {
            const auto text = fileText(folder / "outbox.json");
            if (!text) continue;
            auto kept = decodeOutbox(*text);
            EXPECT_TRUE(kept) << folder << ": a damaged outbox: " << kept.error();
            if (!kept) continue;
            out.onOffer += kept->opening.has_value();
            if (!kept->record) continue;
            out.onOffer += stored && stored.value() && kept->revision > stored.value()->revision;
            auto r = fromJson(*kept->record);
            EXPECT_TRUE(r) << r.error();
            if (r) out.records.push_back({"the outbox in " + folder.string(), *r});
        }
        for (const auto& folder : folders)
            for (const auto& f : std::filesystem::directory_iterator(folder))
                if (f.path().filename().string().starts_with("kept-save-")) {
                    auto r = fromJson(fileText(f.path()).value_or(""));
                    EXPECT_TRUE(r) << f.path() << " reads";
                    if (r) out.records.push_back({f.path().string(), *r});
                }
        return out;
    };
    // A record built by saves: one item a case, each for a whole payment. A record may hold
    // payments whose drops are elsewhere (on offer in an outbox, or kept on the other side of
    // a choice), and an opening paid on one line and offered at a launch on the other
    // device's may land there unpaid.
    const auto expectPaid = [](const Seen& seen, const std::string& when) {
        for (const Source& src : seen.records) {
            EXPECT_EQ(static_cast<int>(src.record.shopList.size()), src.record.cases)
                << when << ": " << src.what;
            const int unpaid = kStartCoins - src.record.money - kPrice * src.record.cases;
            EXPECT_TRUE(unpaid % kPrice == 0)
                << when << ": " << src.what << " has coins " << src.record.money << " for "
                << src.record.cases << " cases, " << seen.onOffer << " openings in outboxes";
        }
    };
    const auto expectKeptSince = [](const std::vector<Source>& before,
                                    const std::vector<Source>& now, const std::string& when) {
        for (const Source& b : before) {
            const Drops drops = b.drops();
            bool found = false;
            for (const Source& n : now) {
                const Drops d = n.drops();
                found = found || std::includes(d.begin(), d.end(), drops.begin(), drops.end());
            }
            EXPECT_TRUE(found) << when << ": the " << drops.size() << " drops of " << b.what
                               << " are in no record now";
        }
    };

    std::mt19937 pick(20261225);
    int latest = 3000;
    std::vector<Source> seen = sources().records;
    std::size_t lastDrops = 0;
    const int n = rounds();
    // As above: a pair of rounds in which no drop was kept doubles the range and does not count.
    for (int round = 0, counted = 0; counted < n && round < 3 * n + 12; ++round) {
        const int d = round % 2;
        const pid_t pid = startGameIn(homes[d], static_cast<std::uint64_t>(round + 1),
                                      d == 0 ? "device-a.txt" : "device-b.txt");
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<int>(300, latest)(pick)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        const std::string when =
            "after kill " + std::to_string(round + 1) + " of device " + (d == 0 ? "A" : "B");
        const Seen found = sources();
        const std::vector<Source>& now = found.records;
        expectPaid(found, when);
        expectKeptSince(seen, now, when);
        std::size_t drops = 0;
        for (const Source& src : now) drops = std::max(drops, src.record.shopList.size());
        // Both devices get to play however slowly this build starts.
        if (d == 1 && drops == lastDrops)
            latest = std::min(latest * 2, 60000);
        else if (d == 1)
            counted += 2;
        if (d == 1) lastDrops = drops;
        seen.insert(seen.end(), now.begin(), now.end());
        if (HasFailure()) {
            ADD_FAILURE() << fileText(homes[d] / "game.out").value_or("");
            return;
        }
    }
    // Each device's last run quits: what the outboxes held reaches the server or a copy. A
    // choice that comes after the script looked for it holds the sign-in, and that script
    // ends unfinished; its outbox keeps the record, which counts as kept.
    for (int d = 0; d < 2; ++d) {
        const pid_t pid = startGameIn(homes[d], 900 + d, d == 0 ? "last-a.txt" : "last-b.txt");
        ASSERT_GT(pid, 0);
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status)) << fileText(homes[d] / "game.out").value_or("");
    }
    const Seen found = sources();
    const std::vector<Source>& now = found.records;
    expectPaid(found, "after the last runs");
    expectKeptSince(seen, now, "after the last runs");
    std::size_t copies = 0, most = 0;
    for (const Source& src : now) {
        copies += src.what.find("kept-save-") != std::string::npos;
        most = std::max(most, src.record.shopList.size());
    }
    std::cout << "two-device kill test: " << n << " rounds, " << copies
              << " copies set aside, at most " << most << " drops in one record\n";
    EXPECT_GT(most, 0u) << "the runs got to keep drops at all";
}

INSTANTIATE_TEST_SUITE_P(Backends, GameKill, server::test::allBackends(),
                         server::test::backendParamName);

}  // namespace
}  // namespace caseroll::test
