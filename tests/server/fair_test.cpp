/*
 * Plays the seed commitment scheme over HTTP and recomputes with OpenSSL what the server claims: a
 * revealed seed must hash to the commitment shown earlier, and each roll seed must follow from
 * server seed, client seed and nonce. The helpers at the top turn hex into bytes and back and do
 * that arithmetic apart from the server's code. The tests share one order of events: a commitment
 * is read, nonces are rolled under it, and only a new client seed or a rotation reveals the seed
 * behind it. The last test runs two servers on one database to show that nonces stay unique and
 * without gaps between them.
 */
#include <gtest/gtest.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>
#include <vector>

#include "support/backend_test.hpp"

namespace caseroll::server::test {
namespace {

using nlohmann::json;
using FairTest = BackendTest;

// With exceptions turned off, a body that is not JSON becomes a discarded value, so the status
// checks can still report the raw body.
json parsed(const Result<ClientReply>& r) {
    return json::parse(bodyOf(r), nullptr, false);
}

// Writes the high four bits of each byte first, in lower case: 0x4f becomes "4f". The bytes are
// unsigned, so the shift stays within 0 to 15 and indexes the digit table.
std::string hex(const unsigned char* p, std::size_t n) {
    static const char* d = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) (out += d[p[i] >> 4]) += d[p[i] & 15];
    return out;
}

// Reads two hex digits at a time, and a last digit without a partner is dropped. stoi throws when
// a pair does not begin with a hex digit, which ends the test that called it.
std::string bytes(const std::string& h) {
    std::string out;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2)
        out += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
    return out;
}

// The commitment is the hash of the decoded seed bytes. Hashing the hex text itself would give
// another digest and match nothing the server shows.
std::string sha256Hex(const std::string& seedHex) {
    const std::string raw = bytes(seedHex);
    unsigned char out[32];
    SHA256(reinterpret_cast<const unsigned char*>(raw.data()), raw.size(), out);
    return hex(out, 32);
}

// HMAC-SHA256 with the decoded server seed as key and client seed, colon and decimal nonce as
// message. For client seed "my own seed!" and nonce 12 the message is "my own seed!:12".
std::string rollSeedHex(const std::string& seedHex, const std::string& client, long long nonce) {
    const std::string key = bytes(seedHex), msg = client + ":" + std::to_string(nonce);
    unsigned char out[32];
    unsigned int n = 0;
    // HMAC writes the digest length to n, 32 for SHA-256, so the result has 64 hex digits.
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(msg.data()), msg.size(), out, &n);
    return hex(out, n);
}

Result<ClientReply> post(LoopbackClient& c, const std::string& token, const std::string& path,
                         const json& body) {
    return c.request("POST", path, body.dump(), bearer(token), "application/json");
}

// An opening as the game records it, with the draw it came from.
json opening(long long nonce, const std::string& client, const std::string& hash) {
    // Id and time come from the nonce, so nonce 10 gives "n10" at 110. Different nonces therefore
    // never count as a repeated entry, and a higher nonce is also the later action.
    return {{"id", "n" + std::to_string(nonce)},
            {"kind", "open"},
            {"at", 100 + nonce},
            {"case", 1},
            {"sprite", "fang"},
            {"name", "Fang"},
            {"rarity", "purple"},
            {"stattrack", false},
            {"paid", 200},
            {"value", 180},
            {"fair", {{"nonce", nonce}, {"client_seed", client}, {"seed_hash", hash}}}};
}

// The fair objects of the history page by nonce.
std::map<long long, json> fairByNonce(const json& page) {
    // Each entry must have a fair object with a nonce, since looking up a missing key in a const
    // json is undefined. Two entries of one nonce would fall together here, so the size of the map
    // counts distinct nonces.
    std::map<long long, json> out;
    for (const auto& e : page["entries"]) out[e["fair"]["nonce"].get<long long>()] = e["fair"];
    return out;
}

// A player's whole round: state, rolls, a new client seed, a rotation. No answer ever holds
// the seed that is current when it is sent; each revealed seed hashes to the commitment
// shown while it was current and gives the roll seeds that were handed out under it.
TEST_P(FairTest, CommitsRevealsAndNeverShowsTheCurrentSeed) {
    auto p = server().newPlayer();
    ASSERT_TRUE(p);
    auto c = server().client();
    // Reads the seed from the store because no answer may tell it, and reads it afresh on each
    // call because a new client seed and a rotation both replace it.
    auto current = [&] { return server().store().fairSeeds(p->id, {}).value().serverSeed; };
    std::vector<std::string> answers;
    auto check = [&](const Result<ClientReply>& r) {
        EXPECT_EQ(statusOf(r), 200) << bodyOf(r);
        // The seed is fetched after the answer has come. An answer that reveals the old seed
        // passes, as the old one is no longer current, while one that leaks its successor fails.
        const std::string seed = current();
        EXPECT_EQ(bodyOf(r).find(seed), std::string::npos) << "the current seed in " << bodyOf(r);
        return parsed(r);
    };

    json state = check(c.get("/services/fair/state", bearer(p->token)));
    EXPECT_EQ(state["next_nonce"], 0);
    EXPECT_EQ(state["revealed"], json::array());
    const std::string firstHash = state["seed_hash"], firstClient = state["client_seed"];
    // A SHA-256 digest in hex: 32 bytes, 64 digits.
    EXPECT_EQ(firstHash.size(), 64u);

    json one = check(post(c, p->token, "/services/fair/roll", {{"count", 1}}));
    json ten = check(post(c, p->token, "/services/fair/roll", {{"count", 10}}));
    ASSERT_EQ(one["rolls"].size(), 1u);
    ASSERT_EQ(ten["rolls"].size(), 10u);
    EXPECT_EQ(one["seed_hash"], firstHash);
    std::vector<json> handed{one["rolls"][0]};
    for (const auto& r : ten["rolls"]) handed.push_back(r);
    // Nonces run on from one request to the next: the single roll takes 0, the ten after it take 1
    // to 10.
    for (std::size_t i = 0; i < handed.size(); ++i) EXPECT_EQ(handed[i]["nonce"], i);
    auto history = [&] { return fairByNonce(check(c.get("/services/history", bearer(p->token)))); };
    // Nonces 0 and 10 are the first and the last served under the first seed, so a reveal that
    // misses either end of the range shows up in the history later.
    ASSERT_EQ(statusOf(post(c, p->token, "/services/history",
                            {{"entries", json::array({opening(0, firstClient, firstHash),
                                                      opening(10, firstClient, firstHash)})}})),
              200);
    for (const auto& [nonce, f] : history())
        EXPECT_FALSE(f.contains("server_seed") || f.contains("revealed_client_seed")) << nonce;

    // A new client seed reveals the pair that served the first eleven nonces.
    json changed =
        check(post(c, p->token, "/services/fair/client-seed", {{"client_seed", "my own seed!"}}));
    EXPECT_EQ(changed["client_seed"], "my own seed!");
    EXPECT_NE(changed["seed_hash"], firstHash);
    // The count goes on under the new seed instead of starting again: eleven rolls used 0 to 10,
    // so 11 is next.
    EXPECT_EQ(changed["next_nonce"], 11);
    const json& revealed = changed["revealed"];
    const std::string seed = revealed["server_seed"];
    EXPECT_EQ(sha256Hex(seed), firstHash);
    EXPECT_EQ(revealed["seed_hash"], firstHash);
    EXPECT_EQ(revealed["client_seed"], firstClient);
    EXPECT_EQ(revealed["first_nonce"], 0);
    // The end is exclusive: the range 0 to 11 covers the nonces 0 to 10.
    EXPECT_EQ(revealed["end_nonce"], 11);
    for (const auto& r : handed)
        EXPECT_EQ(r["roll_seed"], rollSeedHex(seed, firstClient, r["nonce"]));

    const std::string secondHash = changed["seed_hash"];
    json more = check(post(c, p->token, "/services/fair/roll", {{"count", 2}}));
    EXPECT_EQ(more["rolls"][0]["nonce"], 11);
    // The history shows the revealed seed beside each opening it served, and none beside
    // the opening under the current one.
    ASSERT_EQ(statusOf(post(c, p->token, "/services/history",
                            {{"entries", json::array({opening(11, "my own seed!", secondHash)})}})),
              200);
    auto fairs = history();
    // The openings 0, 10 and 11, each under a nonce of its own.
    ASSERT_EQ(fairs.size(), 3u);
    for (long long nonce : {0, 10}) {
        EXPECT_EQ(fairs[nonce]["server_seed"], seed) << nonce;
        EXPECT_EQ(sha256Hex(fairs[nonce]["server_seed"]), fairs[nonce]["seed_hash"]) << nonce;
        EXPECT_EQ(fairs[nonce]["revealed_client_seed"], firstClient) << nonce;
    }
    EXPECT_FALSE(fairs[11].contains("server_seed") || fairs[11].contains("revealed_client_seed"));
    json rotated = check(post(c, p->token, "/services/fair/rotate", json::object()));
    EXPECT_EQ(sha256Hex(rotated["revealed"]["server_seed"]), secondHash);
    EXPECT_EQ(rotated["client_seed"], "my own seed!") << "a rotation keeps the client seed";
    EXPECT_EQ(rotated["revealed"]["first_nonce"], 11);
    // The second pair served nonces 11 and 12, the two rolls of the last request, so its exclusive
    // end is 13.
    EXPECT_EQ(rotated["revealed"]["end_nonce"], 13);
    EXPECT_EQ(more["rolls"][1]["roll_seed"],
              rollSeedHex(rotated["revealed"]["server_seed"], "my own seed!", 12));
    fairs = history();
    EXPECT_EQ(sha256Hex(fairs[11]["server_seed"]), secondHash);
    EXPECT_EQ(fairs[11]["revealed_client_seed"], "my own seed!");

    state = check(c.get("/services/fair/state", bearer(p->token)));
    // Two pairs are retired by now, one by the new client seed and one by the rotation.
    ASSERT_EQ(state["revealed"].size(), 2u);
    EXPECT_EQ(state["revealed"][0]["seed_hash"], secondHash) << "newest first";
    EXPECT_EQ(state["revealed"][1]["server_seed"], seed);
    // The seed still in use must not reach the server's log either.
    EXPECT_EQ(server().logText().find(current()), std::string::npos);
}

TEST_P(FairTest, RefusesBadRequestsAndOtherPeoplesTokens) {
    auto p = server().newPlayer();
    ASSERT_TRUE(p);
    auto c = server().client();
    struct Case {
        const char* path;
        json body;
        const char* says;
    };
    // The counts 0 and 11 lie just outside the range, 1 and 10 being served above, and a count
    // sent as a string is not converted. A client seed is refused when empty, at 65 characters,
    // with a control character, or with a letter outside ASCII.
    const Case cases[] = {
        {"/services/fair/roll", {{"count", 0}}, "count must be"},
        {"/services/fair/roll", {{"count", 11}}, "count must be"},
        {"/services/fair/roll", {{"count", "1"}}, "count must be"},
        {"/services/fair/client-seed", {{"client_seed", ""}}, "client_seed must be"},
        {"/services/fair/client-seed",
         {{"client_seed", std::string(65, 'a')}},
         "client_seed must be"},
        {"/services/fair/client-seed", {{"client_seed", "tab\there"}}, "client_seed must be"},
        {"/services/fair/client-seed", {{"client_seed", "caf\xc3\xa9"}}, "client_seed must be"},
    };
    for (const Case& k : cases) {
        auto r = post(c, p->token, k.path, k.body);
        EXPECT_EQ(statusOf(r), 400) << k.path << " " << k.body.dump();
        EXPECT_NE(bodyOf(r).find(k.says), std::string::npos) << bodyOf(r);
    }
    EXPECT_EQ(statusOf(c.get("/services/fair/state", bearer("not-a-token"))), 401);
    EXPECT_EQ(statusOf(post(c, "not-a-token", "/services/fair/rotate", json::object())), 401);
    // Read after all the refusals, so a nonce taken before its request was checked would show
    // here.
    json state = parsed(c.get("/services/fair/state", bearer(p->token)));
    EXPECT_EQ(state["next_nonce"], 0) << "refused rolls take no nonce";
}

INSTANTIATE_TEST_SUITE_P(Backends, FairTest, allBackends(), backendParamName);

// Two instances on one PostgreSQL database hand out each nonce of an account once, however
// the requests interleave.
TEST(FairScaleOut, NoncesAreNeverHandedOutTwiceAcrossInstances) {
    // Both instances need one database server to share, so without its address there is nothing to
    // run.
    if (!testPostgresUrl()) GTEST_SKIP() << "CASEROLL_TEST_PG is not set";
    auto first = TestServer::start(Backend::Postgres);
    ASSERT_TRUE(first);
    // The second server takes over the first one's database setting; otherwise each might count
    // nonces in a database of its own.
    auto second = TestServer::start(Backend::Postgres,
                                    [db = first->settings().db](Settings& s) { s.db = db; });
    ASSERT_TRUE(second);
    auto p = first->newPlayer();
    ASSERT_TRUE(p);
    constexpr int kLanes = 4, kRequests = 15;
    // Each lane appends only to its own list, so the threads need no lock.
    std::vector<std::vector<long long>> got(kLanes);
    std::vector<std::thread> lanes;
    for (int lane = 0; lane < kLanes; ++lane)
        lanes.emplace_back([&, lane] {
            // Odd lanes talk to the second instance and even ones to the first, so both roll for
            // the same account at once.
            auto c = (lane % 2 ? second : first)->client();
            for (int i = 0; i < kRequests; ++i) {
                auto r = post(c, p->token, "/services/fair/roll", {{"count", 1 + i % 3}});
                EXPECT_EQ(statusOf(r), 200) << bodyOf(r);
                // The answer needs a name: a loop straight over the rolls of a temporary would
                // read it after its end.
                const json answer = parsed(r);
                for (const auto& roll : answer["rolls"]) got[lane].push_back(roll["nonce"]);
            }
        });
    for (auto& t : lanes) t.join();
    // The multiset keeps duplicates and the set drops them, so the sizes differ as soon as one
    // nonce was handed out twice.
    std::multiset<long long> all;
    for (const auto& g : got) all.insert(g.begin(), g.end());
    std::set<long long> unique(all.begin(), all.end());
    EXPECT_EQ(unique.size(), all.size()) << "a nonce handed out twice";
    // The 15 requests of a lane go through the counts 1, 2 and 3 five times, which makes 30 nonces
    // a lane and 120 in all.
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kLanes * (5 * (1 + 2 + 3))));
    // With 120 different nonces counted from 0, a highest one of 119 leaves no room for a gap.
    EXPECT_EQ(*unique.rbegin(), static_cast<long long>(all.size()) - 1) << "no gaps";
}

}  // namespace
}  // namespace caseroll::server::test
