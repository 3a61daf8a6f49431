/*
 * Plays Open x10 in a whole game against a fake server that hands out roll seeds. The fixture
 * fixes the server seed, the client seed and the first nonce, so that every drop can be worked out
 * again through the verify output and compared. Pressing only asks for the seeds: frames must be
 * stepped until the wait is over before drops or coins are looked at. The second test keeps the
 * seeds away in three ways and expects ten local drops without a fairness mark.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "cases/case_choose.hpp"
#include "cases/case_script.hpp"
#include "cases/quick_open.hpp"
#include "rules/prices.hpp"
#include "rules/roll_seed.hpp"
#include "state/pref_keys.hpp"
#include "support/fair_server_fake.hpp"
#include "support/test_game.hpp"

namespace caseroll {
namespace {

using nlohmann::json;

// A signed-in game whose server hands out roll seeds of a known server seed.
struct FairTen {
    test::TestGame t;
    test::FairServerFake server;

    // The wait for seeds is part of the game's data, so it has to be given before the game starts.
    // The server seed must be readable hex, as its parsed value is used directly.
    FairTen(const std::string& serverSeed, const std::string& clientSeed, std::uint64_t firstNonce,
            double waitSeconds = 30, bool signIn = true)
        : t(test::startedGame(5, test::dataWithFairWait(*test::realData(), waitSeconds))) {
        server.serverSeed = *fair::fromHex(serverSeed);
        server.clientSeed = clientSeed;
        server.nextNonce = firstNonce;
        // Attached before the sign-in, so that the requests the sign-in makes find the server.
        server.serve(*t.http);
        if (signIn) {
            EXPECT_TRUE(t->press("podklbut").ok());
            t.frames(5);
        }
        // Set last, so that the tests start from 60,000 whatever the sign-in did to the coins.
        t.prefs->setInt(keys::Coins, 60000);
    }
    QuickOpen& quick() { return *t->controller<QuickOpen>(); }
    // False for a name the scene does not have, and also for an element that is hidden only
    // through a parent.
    bool shown(const std::string& name) {
        Element* e = t->scene().findByName(name);
        return e && e->shownInHierarchy();
    }
    // Confirms Open x10 of case k from the case list.
    void pressOpenTen(int k) {
        // A failed ASSERT returns from this helper only; the test that called it goes on.
        ASSERT_TRUE(t->press("casetab").ok());
        ASSERT_TRUE(t->press("casecard" + std::to_string(k)).ok());
        t.frames(1);
        ASSERT_TRUE(t->press("open10_" + std::to_string(k)).ok());
        ASSERT_TRUE(t->press("Yea").ok());
    }
    // Steps frames until the ten are rolled, at most `realSeconds` of real time.
    void untilRolled(double realSeconds = 10) {
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        // Ends on the deadline as well as on the roll, so a caller has to look at waitingForSeeds
        // or the drops to know which it was.
        while (quick().waitingForSeeds() && std::chrono::steady_clock::now() < until) {
            t.frames(1);
            // Lets real time pass between frames, so that the loop does not run through frames as
            // fast as it can.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    bool logged(const std::string& part) {
        for (const auto& l : t->log().lines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

struct Row {
    std::string serverSeed, clientSeed;
    std::uint64_t firstNonce;
    int caseNumber;
};

// Each of the ten drops is what --verify gives for its own nonce, the nonces follow one
// another, and each opening's history entry names the seed it came from.
TEST(FairQuickOpen, EachOfTheTenDropsIsWhatVerifyGivesForItsNonce) {
    // The starts give nonces 0 to 9, 41 to 50 and 999990 to 999999, so a count that began at zero
    // would fail in the later rows. The client seeds with spaces and punctuation must come through
    // unchanged.
    const Row rows[] = {
        {std::string(64, 'a'), "myseed", 0, 1},
        {"7f3c9e1b2d4a6f8e0c1b3d5f7a9e2c4b6d8f0a1c3e5b7d9f2a4c6e8b0d1f3a5c", "Lucky Day #7", 41, 2},
        {"ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100", "~!@ {}|", 999990, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.clientSeed);
        FairTen f(row.serverSeed, row.clientSeed, row.firstNonce);
        // Read before the press, for two comparisons: unchanged while waiting, and less by ten
        // case prices after the roll.
        const int coins = f.t.prefs->getInt(keys::Coins);
        f.pressOpenTen(row.caseNumber);
        // Asked, not yet answered: nothing paid, counted or rolled, and no control to open with.
        ASSERT_TRUE(f.quick().waitingForSeeds());
        EXPECT_EQ(f.t.prefs->getInt(keys::Coins), coins);
        EXPECT_EQ(f.t.prefs->getInt(keys::CaseCount), 0);
        EXPECT_TRUE(f.quick().drops.empty());
        const std::string k = std::to_string(row.caseNumber);
        EXPECT_FALSE(f.shown("open" + k));
        EXPECT_FALSE(f.shown("open10_" + k));
        EXPECT_TRUE(f.shown("fairwaittext")) << "the player is told what the ten wait for";

        f.untilRolled();
        // Fatal, because it tells a roll from a deadline that ran out; the checks below need the
        // drops.
        ASSERT_FALSE(f.quick().waitingForSeeds());
        EXPECT_FALSE(f.shown("fairwaittext"));
        EXPECT_EQ(f.server.rollRequests, 1) << "one request for the ten";
        EXPECT_EQ(f.t.prefs->getInt(keys::Coins),
                  coins - 10 * casePrice(f.t->data().cases, row.caseNumber));
        // A copy, as it is compared with the history entries after twenty more frames.
        const auto drops = f.quick().drops;
        ASSERT_EQ(drops.size(), 10u);
        for (std::size_t i = 0; i < drops.size(); ++i) {
            SCOPED_TRACE(i);
            // The i-th drop uses the i-th nonce from the start: from 41, the last of the ten has
            // 50.
            const std::uint64_t nonce = row.firstNonce + i;
            // Fatal, since the nonce is read through it on the next line.
            ASSERT_TRUE(drops[i].fair);
            EXPECT_EQ(drops[i].fair->nonce, nonce);
            // The single quotes keep a client seed such as "Lucky Day #7" together as one
            // argument, so a row's seed may not hold a single quote itself.
            const std::string line = test::verifyOutput(row.serverSeed + " '" + row.clientSeed +
                                                        "' " + std::to_string(nonce) + " " + k);
            // Without exceptions, text that is not JSON becomes a discarded value, and the check
            // after it can show the line.
            const json v = json::parse(line, nullptr, false);
            ASSERT_FALSE(v.is_discarded()) << line;
            const PendingOpening& o = drops[i].opening;
            EXPECT_EQ(v["sprite"], o.sprite);
            EXPECT_EQ(v["rarity"], o.rarity);
            EXPECT_EQ(v["stattrack"], o.stattrack);
            EXPECT_EQ(v["name"], o.name);
            EXPECT_EQ(v["sellcost"], o.sellcost);
        }

        // The history entries reach the server in the frames after the roll, so these are needed
        // before counting them.
        f.t.frames(20);
        const auto opens = f.server.entries("open");
        ASSERT_EQ(opens.size(), 10u);
        // An entry names the hash of the commitment to the server seed, not the seed.
        const std::string hash = fair::toHex(fair::commitment(f.server.serverSeed));
        for (std::size_t i = 0; i < opens.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(opens[i].contains("fair")) << opens[i].dump();
            EXPECT_EQ(opens[i]["fair"]["nonce"], row.firstNonce + i);
            EXPECT_EQ(opens[i]["fair"]["client_seed"], row.clientSeed);
            EXPECT_EQ(opens[i]["fair"]["seed_hash"], hash);
            EXPECT_EQ(opens[i]["sprite"], drops[i].opening.sprite);
        }
    }
}

// Without a roll seed in time the ten still open, on the local generator, unmarked.
TEST(FairQuickOpen, WithoutRollSeedsTheTenRollLocallyAndAreNotVerifiable) {
    struct Case {
        const char* what;
        bool signIn;
        bool refuse;  // the roll request ends with an error
        bool hold;    // the roll request never ends
    };
    const std::string seed(64, '3');
    for (const Case& c :
         {Case{"not signed in", false, false, false}, Case{"the request fails", true, true, false},
          Case{"no answer within the wait", true, false, true}}) {
        SCOPED_TRACE(c.what);
        // The short wait of 0.05 seconds lets the row without an answer fall back soon.
        FairTen f(seed, "local", 0, 0.05, c.signIn);
        // Only the roll request fails. All others still go to the fake server, so the history can
        // be checked afterwards.
        if (c.refuse)
            f.t.http->handler = [&f](const FakeHttp::Sent& s, HttpRequest& r) {
                if (s.url.ends_with("/services/fair/roll"))
                    r.error = "Couldn't connect to server";
                else
                    f.server.answer(s, r);
            };
        f.pressOpenTen(1);
        // Held only now, when the sign-in is over, and released after the roll so that the history
        // entries can get through.
        if (c.hold) f.t.http->hold = true;
        f.untilRolled();
        f.t.http->hold = false;
        ASSERT_EQ(f.quick().drops.size(), 10u);
        // The price is still paid in full: ten openings of case 1 at 200 leave 58,000.
        EXPECT_EQ(f.t.prefs->getInt(keys::Coins), 60000 - 10 * 200);
        for (const auto& d : f.quick().drops) EXPECT_FALSE(d.fair);
        // The note is expected only from a signed-in player; without a sign-in it must not be
        // logged.
        EXPECT_EQ(f.logged("these ten openings roll locally and are not verifiable"), c.signIn);
        f.t.frames(20);
        // Without a sign-in the server's entries are not looked at.
        if (!c.signIn) continue;
        const auto opens = f.server.entries("open");
        EXPECT_EQ(opens.size(), 10u);
        for (const auto& e : opens) EXPECT_FALSE(e.contains("fair")) << e.dump();
    }
}

}  // namespace
}  // namespace caseroll
