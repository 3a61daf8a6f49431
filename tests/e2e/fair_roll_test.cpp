/*
 * Checks that paid openings take their roll seeds from the server and can be recomputed
 * afterwards, and that an opening still goes ahead when the server is gone or too slow. The
 * recomputing tests copy the drops with their seed data, rotate the seeds through the server's own
 * service, then roll again from the revealed seed, client seed and nonce in a separate game.
 * Rotation has to come after the openings, since it ends the seed they were made under. The slow
 * server is produced by holding a database lock from a second connection.
 */
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/headless.hpp"
#include "cases/case_script.hpp"
#include "cases/quick_open.hpp"
#include "net/history_recorder.hpp"
#include "rules/roll_seed.hpp"
#include "state/pref_keys.hpp"
#include "state/save_data.hpp"
#include "support/backend_test.hpp"
#include "support/play.hpp"
#include "support/seeded_account.hpp"
#include "support/test_game.hpp"

namespace caseroll::test {
namespace {

using nlohmann::json;
using server::test::Backend;
using server::test::BackendTest;
class FairRolls : public BackendTest {
protected:
    // Asks for new seeds as the player's History panel does; what the server revealed.
    json rotate(const std::string& token) {
        // Goes through a client of its own with the player's token, so the running game takes no
        // part in the rotation.
        auto c = server().client();
        auto r = c.request("POST", "/services/fair/rotate", "{}", server::test::bearer(token),
                           "application/json");
        EXPECT_EQ(server::test::statusOf(r), 200) << server::test::bodyOf(r);
        // With exceptions turned off, a body that is not JSON gives a discarded value, which is
        // not an object, and the caller gets an empty object instead of a throw.
        const json answer = json::parse(server::test::bodyOf(r), nullptr, false);
        return answer.is_object() ? answer.value("revealed", json::object()) : json::object();
    }
};

SaveData startRecord() {
    SaveData r;
    // The tests spend from this: one opening of case 1 takes 200 coins.
    r.money = 20000;
    r.rank = 3;
    return r;
}

// Paid openings against the real server take their roll seeds from it; once the seed is
// rotated out, each drop is recomputed from the revealed seed, the client seed and the nonce.
TEST_P(FairRolls, EveryPaidOpeningIsRecomputedFromTheRevealedSeed) {
    auto player = seededAccount(server(), "e2e-fair-credential-1", startRecord());
    ASSERT_TRUE(player);
    LiveGame g = launch(server().port(), *player, 3, {}, 1.5);
    ASSERT_TRUE(g.game);
    ASSERT_TRUE(g.signIn());
    CaseScript& cs = *g->slot<CaseScript>().get();
    struct Opened {
        int caseNumber;
        CaseScript::FairRoll fair;
        std::string sprite;
    };
    std::vector<Opened> opened;
    // Case 1 comes twice with case 2 between, which shows that nonces count across cases: the
    // three openings get 0, 1 and 2, not a count for each case.
    for (int k : {1, 2, 1}) {
        openCase(g, k, true);
        ASSERT_TRUE(cs.fairRoll) << "opening " << opened.size() << " had no roll seed";
        // Copied at once, because the next opening replaces both the roll seed and the picture
        // under hit2.
        opened.push_back({k, *cs.fairRoll, cs.hit2.get()->image->picture.name});
        ASSERT_TRUE(g.settle());
    }
    const json revealed = rotate(player->token);
    const auto seed = fair::fromHex(revealed.value("server_seed", std::string()));
    ASSERT_TRUE(seed) << revealed;
    for (std::size_t i = 0; i < opened.size(); ++i) {
        const Opened& o = opened[i];
        EXPECT_EQ(o.fair.nonce, i) << "nonces count the openings";
        // The hash was handed out at the opening, before the seed was known; matching it now shows
        // that the server revealed the seed it had committed to.
        EXPECT_EQ(o.fair.seedHash, revealed["seed_hash"]);
        EXPECT_EQ(o.fair.clientSeed, revealed["client_seed"]);
        // A separate game does the recomputing, so nothing left in the live game can influence the
        // result.
        auto check = startedGame(11);
        const auto drop =
            rollSeeded(*check.game, o.caseNumber, *seed, o.fair.clientSeed, o.fair.nonce);
        ASSERT_TRUE(drop);
        EXPECT_EQ(drop->sprite, o.sprite) << "opening " << i;
    }
}

// Open x10 takes the ten nonces after the single opening before it, one per opening in order;
// once the seed is rotated out each of the ten drops is recomputed from the revealed seed.
TEST_P(FairRolls, OpenTenTakesTenConsecutiveNoncesEachRecomputedAfterARotate) {
    auto player = seededAccount(server(), "e2e-fair-credential-3", startRecord());
    ASSERT_TRUE(player);
    LiveGame g = launch(server().port(), *player, 3, {}, 1.5);
    ASSERT_TRUE(g.game);
    ASSERT_TRUE(g.signIn());
    // Uses up nonce 0, so the ten that follow must carry on at 1 and cannot pass by starting from
    // zero.
    openCase(g, 2, true);
    ASSERT_TRUE(g.settle());
    ASSERT_TRUE(g.press("casetab").ok());
    ASSERT_TRUE(g.press("casecard1").ok());
    g->frame(0.01f);
    ASSERT_TRUE(g.press("open10_1").ok());
    ASSERT_TRUE(g.press("Yea").ok());
    QuickOpen& quick = *g->controller<QuickOpen>();
    // Gives up after 3000 rounds, which is 30 s of game time. The short sleep leaves the server
    // real time to answer.
    for (int i = 0; i < 3000 && quick.waitingForSeeds(); ++i) {
        g->frame(0.01f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A copy, since the drops are compared only after they have been kept and the seeds rotated.
    const std::vector<QuickOpen::Drop> drops = quick.drops;
    ASSERT_EQ(drops.size(), 10u);
    ASSERT_TRUE(g.press("keepall").ok());
    ASSERT_TRUE(g.settle());

    const json revealed = rotate(player->token);
    const auto seed = fair::fromHex(revealed.value("server_seed", std::string()));
    ASSERT_TRUE(seed) << revealed;
    for (std::size_t i = 0; i < drops.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(drops[i].fair) << "every one of the ten had its roll seed";
        const CaseScript::FairRoll& f = *drops[i].fair;
        // The first of the ten has nonce 1 and the last, with i = 9, has nonce 10.
        EXPECT_EQ(f.nonce, 1 + i) << "nonce 0 went to the single opening";
        EXPECT_EQ(f.seedHash, revealed["seed_hash"]);
        EXPECT_EQ(f.clientSeed, revealed["client_seed"]);
        auto check = startedGame(11);
        // Case 1 is the one opened ten times; the single opening of case 2 is not among the drops.
        const auto drop = rollSeeded(*check.game, 1, *seed, f.clientSeed, f.nonce);
        ASSERT_TRUE(drop);
        EXPECT_EQ(drop->sprite, drops[i].opening.sprite);
        // The seeded roll decides this flag as well as the item, so both have to come out the
        // same.
        EXPECT_EQ(drop->stattrack, drops[i].opening.stattrack);
    }
}

// With the server gone the opening still rolls, on the local generator, after the short
// wait, and is not verifiable.
TEST_P(FairRolls, WithoutTheServerAnOpeningRollsLocallyAndIsNotVerifiable) {
    auto player = seededAccount(server(), "e2e-fair-credential-2", startRecord());
    ASSERT_TRUE(player);
    LiveGame g = launch(server().port(), *player, 3, {}, 1.5);
    ASSERT_TRUE(g.game);
    ASSERT_TRUE(g.signIn());
    // Finishes the sign-in traffic first, so that the opening is what meets the missing server.
    ASSERT_TRUE(g.settle());
    server().stopListening();
    openCase(g, 1, true);
    EXPECT_FALSE(g->slot<CaseScript>().get()->fairRoll);
}

// Holds the lock that handing out nonces needs, from a connection of its own, so the server
// takes a roll request but answers it only once the lock is released: a server stuck on its
// database.
class StalledRolls {
public:
    // For SQLite db is the path of the database file, for PostgreSQL a connection string. A
    // failure does not throw; it leaves holding() false, which the test has to check before
    // relying on the stall.
    StalledRolls(Backend backend, const std::string& db) {
        if (backend == Backend::Sqlite) {
            // Without the create flag, a wrong path fails instead of making a new, empty database.
            if (sqlite3_open_v2(db.c_str(), &sqlite_, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
                sqlite3_busy_timeout(sqlite_, 5000);
            // IMMEDIATE takes the write lock now, where a plain BEGIN would wait until the first
            // write and block nobody. The busy timeout allows up to 5 s for a write already under
            // way to finish.
            holding_ =
                sqlite3_exec(sqlite_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        } else {
            pg_ = PQconnectdb(db.c_str());
            // LOCK TABLE works only inside a transaction and lasts until its end, hence the BEGIN
            // before it. This mode conflicts with the lock that inserts and updates take, while
            // plain reads still pass.
            holding_ = PQstatus(pg_) == CONNECTION_OK && pgExec("BEGIN") &&
                       pgExec("LOCK TABLE fair_seeds IN SHARE ROW EXCLUSIVE MODE");
        }
    }
    // Leaving the scope frees the server even when a failed ASSERT returns early.
    ~StalledRolls() { release(); }
    // Two copies would close the same connection twice.
    StalledRolls(const StalledRolls&) = delete;
    StalledRolls& operator=(const StalledRolls&) = delete;

    bool holding() const { return holding_; }
    // Can be called more than once: each handle is nulled after closing, so a second call, such as
    // the destructor's, does nothing.
    void release() {
        if (sqlite_) {
            sqlite3_exec(sqlite_, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(sqlite_);
            sqlite_ = nullptr;
        }
        if (pg_) {
            pgExec("ROLLBACK");
            PQfinish(pg_);
            pg_ = nullptr;
        }
        holding_ = false;
    }

private:
    bool pgExec(const char* sql) {
        PGresult* r = PQexec(pg_, sql);
        // This status is for commands that return no rows, such as BEGIN, LOCK TABLE and ROLLBACK.
        // A SELECT would count as failed here.
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        return ok;
    }

    // At most one of the two handles is set, depending on the backend.
    sqlite3* sqlite_ = nullptr;
    PGconn* pg_ = nullptr;
    bool holding_ = false;
};

// A server that takes the roll request but does not answer within fairWaitSeconds: the
// opening waits that long, paying nothing, then rolls on the local generator and says so, and
// its history entry has no seed; the next opening, once the server answers again, has one.
TEST_P(FairRolls, AServerThatDoesNotAnswerInTimeLetsTheOpeningRollLocallyAfterTheWait) {
    constexpr double kWait = 1.5;
    auto player = seededAccount(server(), "e2e-fair-credential-3", startRecord());
    ASSERT_TRUE(player);
    LiveGame g = launch(server().port(), *player, 3, {}, kWait);
    ASSERT_TRUE(g.game);
    ASSERT_TRUE(g.signIn());
    ASSERT_TRUE(g.settle());
    // This test looks at the wait itself.
    g.runsOutSeedWaits = false;
    CaseScript& cs = *g->slot<CaseScript>().get();
    const int coins = g.prefs->getInt(keys::Coins);
    const int cases = g.prefs->getInt(keys::CaseCount);
    {
        // Taken before the opening is confirmed, since the roll request goes out with that press.
        // The end of this block releases the lock.
        StalledRolls stall(GetParam(), server().settings().db);
        ASSERT_TRUE(stall.holding());
        ASSERT_TRUE(g.press("casetab").ok());
        ASSERT_TRUE(g.press("casecard1").ok());
        ASSERT_TRUE(g.press("open1").ok());
        // Read before the press, so the measured time can be longer than the real wait but not
        // shorter, and the lower bound below holds.
        const auto pressed = std::chrono::steady_clock::now();
        ASSERT_TRUE(g.press("Yea").ok());
        const auto waited = [&] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed)
                .count();
        };
        ASSERT_TRUE(cs.waitingForSeed());
        EXPECT_EQ(g.http->sentTo("/services/fair/roll"), 1u);
        g->frame(0.01f);
        EXPECT_TRUE(g.shown("fairwaittext")) << "the player is told what the game waits for";
        EXPECT_EQ(ElementRef(g->scene().findByName("fairwaittext")).text(),
                  "Asking the server for this roll's seed…");
        // The cap of 6.5 s ends the loop if the wait never does. Coins, case count and roll are
        // checked before each frame, so an early payment is caught when it happens.
        while (cs.waitingForSeed() && waited() < kWait + 5) {
            ASSERT_EQ(g.prefs->getInt(keys::Coins), coins) << "paid during the wait";
            ASSERT_EQ(g.prefs->getInt(keys::CaseCount), cases);
            ASSERT_FALSE(cs.opencase) << "rolled during the wait";
            g->frame(0.01f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const double took = waited();
        EXPECT_FALSE(cs.waitingForSeed());
        // Each pass adds 0.01 s of game time but may take little more than 1 ms, so a wait counted
        // in frame time could be over after 150 passes, well short of 1.5 s. The bound holds the
        // game to real time.
        EXPECT_GE(took, kWait);
        EXPECT_LT(took, kWait + 1.0) << "the wait ends at about fairWaitSeconds";
        EXPECT_TRUE(cs.opencase) << "the roll started";
        EXPECT_FALSE(cs.fairRoll) << "on the local generator";
        EXPECT_EQ(g.prefs->getInt(keys::Coins), coins - 200) << "paid once it started";
        EXPECT_EQ(g.prefs->getInt(keys::CaseCount), cases + 1);
        EXPECT_TRUE(g->log().contains("not verifiable"));
    }
    // Runs the strip to its stop, with a limit of 20000 frames or 200 s of game time.
    for (int i = 0; i < 20000 && !cs.wasPlayedDrop; ++i) g->frame(0.01f);
    ASSERT_TRUE(cs.wasPlayedDrop);
    EXPECT_FALSE(g.shown("fairwaittext"));
    const auto label = [&](const char* name) {
        return ElementRef(g->scene().findByName(name)).text();
    };
    EXPECT_EQ(label("dropfair"), "Rolled on this device without the server: not verifiable");
    const std::string sprite = cs.hit2.get()->image->picture.name;
    ASSERT_TRUE(g.press("savebttn").ok());
    // The lock is gone by now, so the server can answer the old roll request; settling lets that
    // answer arrive before the progress is read.
    ASSERT_TRUE(g.settle());
    // The answer that came too late changes nothing.
    const Progress kept = progressOf(g);
    ASSERT_EQ(kept.items.size(), 1u);
    EXPECT_EQ(std::get<0>(kept.items[0]), sprite);
    EXPECT_EQ(kept.coins, coins - 200);
    EXPECT_EQ(kept.cases, cases + 1);

    g.runsOutSeedWaits = true;
    openCase(g, 1, true);
    ASSERT_TRUE(cs.fairRoll) << "the server answers again";
    // Compared with the stored entry later and not with a fixed number, because the request that
    // was answered late may have used a nonce too.
    const std::uint64_t nonce = cs.fairRoll->nonce;
    const HistoryRecorder* rec = g->slot<HistoryRecorder>().get();
    ASSERT_TRUE(rec);
    // The entries are on the server only when the queue is empty and no post is in flight. Each
    // round adds 1 s of game time, so that a post waiting on the game's clock gets its turn.
    for (int i = 0; i < 100 && (rec->queued() > 0 || rec->posting()); ++i) {
        ASSERT_TRUE(g.settle());
        for (int s = 0; s < 10; ++s) g->frame(0.1f);
    }
    ASSERT_TRUE(g.settle());
    // Read from the store itself, newest first: entry 0 is the seeded opening and entry 1 the late
    // one.
    auto page = server().store().history(player->id, 0, 10);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->entries.size(), 2u);
    const auto& late = page->entries[1];
    EXPECT_EQ(late.sprite, sprite);
    EXPECT_FALSE(late.fair) << "the late opening is not verifiable";
    ASSERT_TRUE(page->entries[0].fair);
    // The store keeps nonces signed and the game unsigned, hence the cast.
    EXPECT_EQ(page->entries[0].fair->nonce, static_cast<std::int64_t>(nonce));

    ASSERT_TRUE(g.press("profiletab").ok());
    ASSERT_TRUE(g.press("historybut").ok());
    ASSERT_TRUE(g.settle());
    // The panel has to tell the player the same as the store, in the same order.
    EXPECT_EQ(label("historymark0"), "seed not yet revealed");
    EXPECT_EQ(label("historymark1"), "not verifiable");
}

INSTANTIATE_TEST_SUITE_P(Backends, FairRolls, server::test::allBackends(),
                         server::test::backendParamName);

}  // namespace
}  // namespace caseroll::test
