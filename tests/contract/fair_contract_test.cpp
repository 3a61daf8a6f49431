#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "contract/contract_cards.hpp"
#include "contract/contract_manager.hpp"
#include "inventory/inventory_fixture.hpp"
#include "rules/contract_table.hpp"
#include "rules/fair_check.hpp"
#include "rules/roll_seed.hpp"
#include "support/fair_server_fake.hpp"

namespace caseroll {
namespace {

using nlohmann::json;

// A signed-in game (or not) whose server hands out roll seeds of a known server seed, with
// ten items of one kind picked for the contract.
struct FairContract : test::Inventory {
    test::FairServerFake server;

    FairContract(const std::string& kind, const std::string& serverSeed, std::uint64_t nonce,
                 bool signIn = true)
        : Inventory(test::startedGame(1, test::dataWithFairWait(*test::realData(), 30))) {
        server.serverSeed = *fair::fromHex(serverSeed);
        server.clientSeed = "contract seed";
        server.nextNonce = nonce;
        server.serve(*t.http);
        if (signIn) {
            EXPECT_TRUE(t->press("podklbut").ok());
            t.frames(5);
        }
        const auto parsed = parseContractColumn(kind);
        EXPECT_TRUE(parsed);
        const Knifes& k = entry(parsed->first);
        SaveData r;
        r.rank = 18;
        EXPECT_TRUE(load(std::vector<InvWeapon>(10, item(k, -1, parsed->second)), r));
        EXPECT_TRUE(t->press("invtab").ok());
        EXPECT_TRUE(t->press("contrsubtab").ok());
        for (std::size_t i = 0; i < 10; ++i) EXPECT_TRUE(test::pressContractCard(*this, i).ok());
    }
    ContractManager& contract() { return *t->slot<ContractManager>().get(); }
    // The item the exchange gave: the last one of the saved record.
    InvWeapon result() {
        auto r = fromJson(t.prefs->getString(keys::SaveDataKey));
        EXPECT_TRUE(r.ok());
        return r.ok() && !r->shopList.empty() ? r->shopList.back() : InvWeapon{};
    }
};

// The exchange waits for its roll seed with nothing traded, then gives what --verify
// contract:KIND gives for the nonce, and its history entry names the seed and the kind.
TEST(FairContract, TheResultIsWhatVerifyGivesForTheNonce) {
    struct Case {
        std::string kind, serverSeed;
        std::uint64_t nonce;
    };
    for (const Case& c :
         {Case{"blue", std::string(64, 'b'), 7},
          Case{"pink*", "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff",
               123456}}) {
        SCOPED_TRACE(c.kind);
        FairContract f(c.kind, c.serverSeed, c.nonce);
        ASSERT_TRUE(f.find("obmen")->shown());
        ASSERT_TRUE(f.t->press("obmen").ok());
        ASSERT_TRUE(f.contract().waitingForSeed());
        EXPECT_FALSE(f.find("obmen")->shown()) << "no second exchange while waiting";
        EXPECT_TRUE(f.find("contractwaittext")->shown()) << "the player is told of the wait";
        EXPECT_EQ(f.contract().contractCount(), 10u);
        EXPECT_EQ(f.items().size(), 10u) << "nothing traded yet";

        f.t.frames(1);
        ASSERT_FALSE(f.contract().waitingForSeed());
        EXPECT_FALSE(f.find("contractwaittext")->shown());
        EXPECT_EQ(f.server.rollRequests, 1);
        ASSERT_EQ(f.items().size(), 1u);
        const std::string line =
            test::verifyOutput(c.serverSeed + " 'contract seed' " + std::to_string(c.nonce) +
                               " 'contract:" + c.kind + "'");
        const json v = json::parse(line, nullptr, false);
        ASSERT_FALSE(v.is_discarded()) << line;
        const InvWeapon got = f.result();
        EXPECT_EQ(v["contract"], c.kind);
        EXPECT_EQ(v["sprite"], got.SpriteName);
        EXPECT_EQ(v["name"], got.weapName);
        EXPECT_EQ(v["rarity"], got.type);
        EXPECT_EQ(v["stattrack"], got.stattrack);
        EXPECT_EQ(v["value"], got.knifePrice);
        EXPECT_EQ(f.text("contractdropname"), got.weapName);

        f.t.frames(20);
        const auto entries = f.server.entries("contract");
        ASSERT_EQ(entries.size(), 1u);
        ASSERT_TRUE(entries[0].contains("fair")) << entries[0].dump();
        EXPECT_EQ(entries[0]["fair"]["nonce"], c.nonce);
        EXPECT_EQ(entries[0]["fair"]["column"], c.kind);
        EXPECT_EQ(entries[0]["fair"]["client_seed"], "contract seed");
        EXPECT_EQ(entries[0]["sprite"], got.SpriteName);

        // The history panel's own check gives the same item from the entry's fields.
        const auto again = recomputeDraw(
            f.t->data(), "contract", -1, entries[0]["fair"]["column"].get<std::string>(),
            c.serverSeed, entries[0]["fair"]["seed_hash"].get<std::string>(), "contract seed",
            c.nonce);
        ASSERT_TRUE(again);
        EXPECT_TRUE(again->commitmentHolds);
        EXPECT_EQ(again->sprite, got.SpriteName);
    }
}

// Through the seeded stream every row of a column stays equally likely: 70,000 StatTrack pink
// contracts, each of the 7 rows within a 99.9 % interval of 10,000 (3.29 standard deviations
// of binomial(70000, 1/7), 92.6).
TEST(FairContract, EveryRowStaysEquallyLikelyThroughTheStream) {
    const fair::Bytes32 server = *fair::fromHex(std::string(64, 'e'));
    std::map<int, int> counts;
    for (std::uint64_t nonce = 0; nonce < 70000; ++nonce) {
        const auto r = drawContract(test::realData()->contract, "pink", true,
                                    fair::rollSeed(server, "rows", nonce));
        ASSERT_TRUE(r);
        ++counts[r->catalogueId];
    }
    ASSERT_EQ(counts.size(), 7u);
    for (const auto& [id, n] : counts) EXPECT_NEAR(n, 10000, 305) << id;
}

// Without a roll seed the draw is the local generator's, and the entry carries no seed.
TEST(FairContract, WithoutARollSeedTheDrawIsLocalAndNotVerifiable) {
    struct Case {
        const char* what;
        bool signIn, refuse;
    };
    for (const Case& c :
         {Case{"not signed in", false, false}, Case{"the request fails", true, true}}) {
        SCOPED_TRACE(c.what);
        FairContract f("purple", std::string(64, 'c'), 0, c.signIn);
        if (c.refuse)
            f.t.http->handler = [&f](const FakeHttp::Sent& s, HttpRequest& r) {
                if (s.url.ends_with("/services/fair/roll"))
                    r.error = "Couldn't connect to server";
                else
                    f.server.answer(s, r);
            };
        f.t.random->pushInt(4);
        ASSERT_TRUE(f.t->press("obmen").ok());
        f.t.frames(1);
        EXPECT_EQ(f.result().SpriteName,
                  f.t->data()
                      .catalogue
                      .at(contractRow(test::realData()->contract, "purple", false, 4)->catalogueId)
                      .SpriteName);
        f.t.frames(20);
        if (!c.signIn) continue;
        const auto entries = f.server.entries("contract");
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_FALSE(entries[0].contains("fair"));
    }
}

// Leaving the panel while the seed is on its way returns the ten; the late answer trades
// nothing.
TEST(FairContract, LeavingDuringTheWaitTradesNothing) {
    FairContract f("aqua", std::string(64, 'd'), 0);
    ASSERT_TRUE(f.t->press("obmen").ok());
    ASSERT_TRUE(f.t->press("profiletab").ok());
    f.t.frames(2);
    EXPECT_FALSE(f.contract().waitingForSeed());
    EXPECT_EQ(f.items().size(), 10u);
    EXPECT_EQ(f.result().type, "aqua");
    EXPECT_TRUE(f.server.entries("contract").empty());
}

}  // namespace
}  // namespace caseroll
