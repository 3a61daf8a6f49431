#include <gtest/gtest.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/headless.hpp"
#include "cases/case_script.hpp"
#include "rules/cell_odds.hpp"
#include "rules/roll_seed.hpp"
#include "state/pref_keys.hpp"
#include "support/fair_server_fake.hpp"
#include "support/test_game.hpp"

namespace caseroll {
namespace {

// The derivation again, written from the README's description alone: if the game or the
// command line drift from what the README says, these tests say so.
namespace byHand {

std::string unhex(const std::string& h) {
    std::string out;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2)
        out += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
    return out;
}

struct Words {
    std::array<unsigned char, 32> seed{};
    std::vector<std::uint32_t> words;
    std::size_t at = 0;
    std::uint64_t block = 0;

    std::uint32_t next() {
        if (at == words.size()) {
            unsigned char in[40], out[32];
            std::copy(seed.begin(), seed.end(), in);
            for (int i = 0; i < 8; ++i)
                in[32 + i] = static_cast<unsigned char>(block >> (56 - 8 * i));
            ++block;
            SHA256(in, sizeof in, out);
            for (int i = 0; i < 8; ++i)
                words.push_back(std::uint32_t{out[4 * i]} << 24 |
                                std::uint32_t{out[4 * i + 1]} << 16 |
                                std::uint32_t{out[4 * i + 2]} << 8 | out[4 * i + 3]);
        }
        return words[at++];
    }
    int below(std::uint32_t n) {
        const std::uint64_t limit = (std::uint64_t{1} << 32) - (std::uint64_t{1} << 32) % n;
        for (;;)
            if (const std::uint32_t w = next(); w < limit) return static_cast<int>(w % n);
    }
};

struct Drop {
    std::string rarity, sprite;
};

Drop drop(const std::string& serverSeedHex, const std::string& clientSeed, long long nonce,
          int caseNumber, const GameData& data) {
    const std::string key = unhex(serverSeedHex), msg = clientSeed + ":" + std::to_string(nonce);
    Words w;
    unsigned int n = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(msg.data()), msg.size(), w.seed.data(), &n);
    const int a = w.below(1000);
    const int cls = a <= 900 ? 0 : (a <= 998 ? 1 : 2);
    static const int kPictures[4][3] = {{5, 3, 2}, {4, 3, 2}, {4, 4, 2}, {4, 2, 2}};
    const int k = w.below(static_cast<std::uint32_t>(kPictures[caseNumber][cls]));
    const WScript& pools = data.cases[static_cast<std::size_t>(caseNumber)].pools;
    const auto& pool = cls == 0 ? pools.fioletW : (cls == 1 ? pools.pinkW : pools.redW);
    static const char* kRarity[] = {"purple", "pink", "red"};
    return {kRarity[cls], pool.at(static_cast<std::size_t>(k))};
}

}  // namespace byHand

struct Row {
    std::string serverSeed, clientSeed;
    long long nonce;
    int caseNumber;
};

// The first nonce whose drop is of the rarity, so the table also covers the rarer classes.
Row rowOf(const GameData& data, const std::string& rarity, int caseNumber) {
    const std::string seed = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
    for (long long n = 0;; ++n)
        if (byHand::drop(seed, "rare?", n, caseNumber, data).rarity == rarity)
            return {seed, "rare?", n, caseNumber};
}

// The drop the game shows for a seeded paid opening equals --verify's and the README's.
TEST(FairRoll, TheGameTheVerifierAndTheReadmeAgreeOnEveryDrop) {
    const auto data = test::realData();
    const std::vector<Row> rows = {
        {std::string(64, 'a'), "myseed", 0, 0},
        {std::string(64, '0'), "a", 1, 1},
        {"7f3c9e1b2d4a6f8e0c1b3d5f7a9e2c4b6d8f0a1c3e5b7d9f2a4c6e8b0d1f3a5c", "Lucky Day #7", 41, 2},
        {"ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100", "~!@ {}|", 999999, 3},
        rowOf(*data, "pink", 3),
        rowOf(*data, "red", 0),
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.serverSeed + " " + row.clientSeed + " " + std::to_string(row.nonce));
        const byHand::Drop expected =
            byHand::drop(row.serverSeed, row.clientSeed, row.nonce, row.caseNumber, *data);

        auto t = test::startedGame(5);
        CaseScript* cs = t->slot<CaseScript>().get();
        ASSERT_TRUE(cs);
        const auto seed = fair::fromHex(row.serverSeed);
        ASSERT_TRUE(seed);
        cs->nextFair = CaseScript::FairRoll{
            fair::rollSeed(*seed, row.clientSeed, static_cast<std::uint64_t>(row.nonce)),
            static_cast<std::uint64_t>(row.nonce), row.clientSeed, ""};
        const int expBefore = t->prefs().getInt(keys::Exp);
        cs->caseBttn(row.caseNumber);
        ASSERT_TRUE(cs->fairRoll) << "the opening took the seed";
        for (int i = 0; i < 20000 && !cs->wasPlayedDrop; ++i) t->frame(kLogicStep);
        const auto shown = dropOnDisplay(*t.game, expBefore);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->sprite, expected.sprite);
        EXPECT_EQ(shown->rarity, expected.rarity);
        const Element* name = cs->dropPan->findChild("dropname");
        ASSERT_TRUE(name && name->label);
        EXPECT_EQ(name->label->text, shown->name) << "the drop panel names the same item";

        // The command line quotes its arguments through the shell.
        std::string quoted = "'" + row.clientSeed + "'";
        const std::string line =
            test::verifyOutput(row.serverSeed + " " + quoted + " " + std::to_string(row.nonce) +
                               " " + std::to_string(row.caseNumber));
        const auto j = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << line;
        EXPECT_EQ(j["sprite"], expected.sprite);
        EXPECT_EQ(j["rarity"], expected.rarity);
        EXPECT_EQ(line, dropJson(*shown) + "\n") << "the verifier prints what the game showed";

        // The draw and the rules alone decide the drop: computed with no scene, it is the one
        // shown.
        const auto drawn = drawSeeded(*data, row.caseNumber, *seed, row.clientSeed,
                                      static_cast<std::uint64_t>(row.nonce));
        ASSERT_TRUE(drawn);
        EXPECT_EQ(dropJson(*drawn), dropJson(*shown));
    }
}

// The StatTrack rule of each class is what the strip's cell templates mark: the verifier
// reads the rule, the strip shows the marks.
TEST(FairRoll, TheStatTrackRuleIsWhatTheStripsCellsMark) {
    auto t = test::startedGame(5);
    const CaseScript* cs = t->slot<CaseScript>().get();
    ASSERT_TRUE(cs);
    const StatTrackClasses marked = cs->statTrackClasses();
    for (std::size_t c = 0; c < cellodds::kClasses.size(); ++c)
        EXPECT_EQ(marked[c], cellodds::kClasses[c].statTrack) << cellodds::kClasses[c].rarity;
}

// Without a seed nothing changes: the local generator rolls, and the opening is marked as
// not verifiable.
TEST(FairRoll, AnOpeningWithoutASeedRollsLocallyAndIsNotVerifiable) {
    auto t = test::startedGame(5);
    CaseScript* cs = t->slot<CaseScript>().get();
    ASSERT_TRUE(cs);
    cs->caseBttn(1);
    EXPECT_FALSE(cs->fairRoll);
    for (int i = 0; i < 20000 && !cs->wasPlayedDrop; ++i) t->frame(kLogicStep);
    EXPECT_TRUE(cs->wasPlayedDrop);
}

TEST(FairRoll, VerifyRefusesBadArguments) {
    struct Case {
        std::string args, says;
    };
    const std::string seed(64, 'a');
    for (const Case& c : {Case{"", "needs SERVER_SEED"}, Case{"abc x 1 1", "64 hex digits"},
                          Case{std::string(63, 'a') + "g x 1 1", "64 hex digits"},
                          Case{seed + " '' 1 1", "client seed"}, Case{seed + " x -1 1", "nonce"},
                          Case{seed + " x 1 4", "case number from 0 to 3"},
                          Case{seed + " x 1 contract:red", "contract:RARITY"},
                          Case{seed + " x 1 contract:", "contract:RARITY"},
                          Case{seed + " x 1 'contract:blue**'", "contract:RARITY"}})
        EXPECT_NE(test::verifyOutput(c.args).find(c.says), std::string::npos) << c.args;
}

// Each cell's class drawn through the seeded stream, a million times: within a 99.9 % interval
// of the chances the odds panel shows.
TEST(FairRoll, CellRatesThroughTheStreamMatchTheOdds) {
    const fair::Bytes32 server = *fair::fromHex(std::string(64, '5'));
    std::array<long long, 3> counts{};
    long long cells = 0;
    for (std::uint64_t nonce = 0; cells < 1000000; ++nonce) {
        fair::Stream s(fair::rollSeed(server, "rates", nonce));
        for (int i = 0; i < 130 && cells < 1000000; ++i, ++cells) {
            const int cls = cellodds::classOfDraw(s.below(cellodds::kDraws));
            ++counts[static_cast<std::size_t>(cls)];
            (void)s.below(cellodds::kPoolDraw[1][cls]);
            if (i == 0) (void)s.rate();
        }
    }
    const double z = 3.2905;  // two-sided 99.9 %
    for (int c = 0; c < 3; ++c) {
        const double p = cellodds::classChance(c);
        const double half = z * std::sqrt(p * (1 - p) / static_cast<double>(cells));
        EXPECT_NEAR(static_cast<double>(counts[static_cast<std::size_t>(c)]) / cells, p, half)
            << cellodds::kClasses[static_cast<std::size_t>(c)].rarity;
    }
}

TEST(FairRoll, SlowdownRatesStayInTheirRange) {
    const fair::Bytes32 server = *fair::fromHex(std::string(64, '7'));
    float lo = 10, hi = 0;
    for (std::uint64_t nonce = 0; nonce < 2000; ++nonce) {
        fair::Stream s(fair::rollSeed(server, "rates", nonce));
        const float r = s.rate();
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    EXPECT_GE(lo, 3.0f);
    EXPECT_LT(hi, 3.5f);
    EXPECT_LT(lo, 3.01f);
    EXPECT_GT(hi, 3.49f);
}

}  // namespace
}  // namespace caseroll
