#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>
#include "app/headless.hpp"

#include "cases/case_script.hpp"
#include "cases/quick_open.hpp"
#include "core/save_data.hpp"
#include "fair/roll_seed.hpp"
#include "support/backend_test.hpp"
#include "support/play.hpp"
#include "support/seeded_account.hpp"
#include "support/test_game.hpp"

namespace caseroll::test {
namespace {

using nlohmann::json;
using server::test::BackendTest;
using FairRolls = BackendTest;

SaveData startRecord() {
    SaveData r;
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
    CaseScript& cs = *g->slots.cs.get();
    struct Opened {
        int caseNumber;
        CaseScript::FairRoll fair;
        std::string sprite;
    };
    std::vector<Opened> opened;
    for (int k : {1, 2, 1}) {
        openCase(g, k, true);
        ASSERT_TRUE(cs.fairRoll) << "opening " << opened.size() << " had no roll seed";
        opened.push_back({k, *cs.fairRoll, cs.hit2.get()->image->picture.name});
        ASSERT_TRUE(g.settle());
    }
    auto c = server().client();
    auto r = c.request("POST", "/services/fair/rotate", "{}", server::test::bearer(player->token),
                       "application/json");
    ASSERT_EQ(server::test::statusOf(r), 200) << server::test::bodyOf(r);
    const json revealed = json::parse(server::test::bodyOf(r))["revealed"];
    const auto seed = fair::fromHex(revealed["server_seed"].get<std::string>());
    ASSERT_TRUE(seed);
    for (std::size_t i = 0; i < opened.size(); ++i) {
        const Opened& o = opened[i];
        EXPECT_EQ(o.fair.nonce, i) << "nonces count the openings";
        EXPECT_EQ(o.fair.seedHash, revealed["seed_hash"]);
        EXPECT_EQ(o.fair.clientSeed, revealed["client_seed"]);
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
    openCase(g, 2, true);
    ASSERT_TRUE(g.settle());
    ASSERT_TRUE(g.press("casetab").ok());
    ASSERT_TRUE(g.press("casecard1").ok());
    g->frame(0.01f);
    ASSERT_TRUE(g.press("open10_1").ok());
    ASSERT_TRUE(g.press("Yea").ok());
    QuickOpen& quick = *g->controller<QuickOpen>();
    for (int i = 0; i < 3000 && quick.waitingForSeeds(); ++i) {
        g->frame(0.01f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::vector<QuickOpen::Drop> drops = quick.drops;
    ASSERT_EQ(drops.size(), 10u);
    ASSERT_TRUE(g.press("keepall").ok());
    ASSERT_TRUE(g.settle());

    auto c = server().client();
    auto r = c.request("POST", "/services/fair/rotate", "{}", server::test::bearer(player->token),
                       "application/json");
    ASSERT_EQ(server::test::statusOf(r), 200) << server::test::bodyOf(r);
    const json revealed = json::parse(server::test::bodyOf(r))["revealed"];
    const auto seed = fair::fromHex(revealed["server_seed"].get<std::string>());
    ASSERT_TRUE(seed);
    for (std::size_t i = 0; i < drops.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(drops[i].fair) << "every one of the ten had its roll seed";
        const CaseScript::FairRoll& f = *drops[i].fair;
        EXPECT_EQ(f.nonce, 1 + i) << "nonce 0 went to the single opening";
        EXPECT_EQ(f.seedHash, revealed["seed_hash"]);
        EXPECT_EQ(f.clientSeed, revealed["client_seed"]);
        auto check = startedGame(11);
        const auto drop = rollSeeded(*check.game, 1, *seed, f.clientSeed, f.nonce);
        ASSERT_TRUE(drop);
        EXPECT_EQ(drop->sprite, drops[i].opening.sprite);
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
    ASSERT_TRUE(g.settle());
    server().stopListening();
    openCase(g, 1, true);
    EXPECT_FALSE(g->slots.cs.get()->fairRoll);
}

INSTANTIATE_TEST_SUITE_P(Backends, FairRolls, server::test::allBackends(),
                         server::test::backendParamName);

}  // namespace
}  // namespace caseroll::test
