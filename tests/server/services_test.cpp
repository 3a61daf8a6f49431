/*
 * Drives the JSON services over HTTP: sign-in, achievements, scores with their leaderboard, and
 * avatar pictures. Most tests run once per storage backend through the shared fixture; a test
 * signs in, posts with the returned token and reads the result back with a GET. Besides the
 * results they check the refusals, 400 for bad input and 401 for a missing token, and that a
 * refused report leaves no trace in the list. Sign-in is also checked for what it leaves in the
 * log and in the database file.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "support/backend_test.hpp"

namespace caseroll::server::test {
namespace {

using nlohmann::json;
using ServicesTest = BackendTest;

// Parses without exceptions: a body that is not JSON gives a discarded value, which then fails the
// comparison in the test.
json parsed(const Result<ClientReply>& r) {
    return json::parse(bodyOf(r), nullptr, false);
}

// An empty token sends no authorization header at all, which is how the tests ask for a 401.
Result<ClientReply> postJson(LoopbackClient& c, const char* path, const json& body,
                             const std::string& token) {
    return c.request("POST", path, body.dump(), token.empty() ? HeaderList{} : bearer(token),
                     "application/json");
}

TEST_P(ServicesTest, SameCredentialSignsInAsSameAccount) {
    const std::string credential = "device-credential-0123456789";
    auto first = server().signIn(credential);
    auto second = server().signIn(credential);
    auto stranger = server().signIn("another-device-credential-42");
    ASSERT_TRUE(first && second && stranger);

    // The id is the letter g and 16 hex digits, and the name ends in four digits. Both must be the
    // same at the second sign-in, while the token must be a new one.
    EXPECT_TRUE(std::regex_match(first->id, std::regex("g[0-9a-f]{16}"))) << first->id;
    EXPECT_TRUE(std::regex_match(first->name, std::regex("Player [0-9]{4}"))) << first->name;
    EXPECT_EQ(first->id, second->id);
    EXPECT_EQ(first->name, second->name);
    EXPECT_NE(first->token, second->token);
    EXPECT_NE(first->id, stranger->id);

    // Both sessions of the account work.
    auto c = server().client();
    for (const std::string& token : {first->token, second->token})
        EXPECT_EQ(statusOf(c.postForm("/vault/db/regcase3.php",
                                      {{"Id", first->id}, {"SaveFile", ""}}, bearer(token))),
                  200);
}

TEST_P(ServicesTest, SecretsAreNeitherStoredNorLogged) {
    const std::string credential = "secret-device-credential-xyz";
    auto p = server().signIn(credential);
    ASSERT_TRUE(p);
    const std::string record = "private-record-body-text";
    auto c = server().client();
    ASSERT_EQ(statusOf(c.postForm("/vault/db/getdata5.php", saveFields(p->id, record),
                                  saveHeaders(p->token, 1))),
              200);

    const std::string log = server().logText();
    // The log must mention the account first; otherwise the searches below would also pass on an
    // empty log.
    EXPECT_NE(log.find("account=" + p->id), std::string::npos) << log;
    for (const std::string& secret : {p->token, credential, record})
        EXPECT_EQ(log.find(secret), std::string::npos);
    // Only SQLite offers its raw bytes to search. The record is left out of this search because
    // the database is where it belongs, and finding the id shows that the bytes hold this
    // account's data.
    if (GetParam() == Backend::Sqlite) {
        const std::string db = server().sqliteBytes();
        EXPECT_NE(db.find(p->id), std::string::npos);
        EXPECT_EQ(db.find(p->token), std::string::npos);
        EXPECT_EQ(db.find(credential), std::string::npos);
    }
}

TEST_P(ServicesTest, BadSignInsAreRefused) {
    // Each body breaks one condition: valid JSON, an object, a credential present, a credential
    // that is text, and one that is long enough.
    const std::pair<const char*, std::string> cases[] = {
        {"not_json", "credential=abc"},
        {"not_an_object", "[\"device-credential-0123456789\"]"},
        {"no_credential", "{}"},
        {"credential_not_text", R"({"credential":1234567890123456789})"},
        {"credential_too_short", R"({"credential":"short"})"},
    };
    auto c = server().client();
    for (const auto& [name, body] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(statusOf(c.request("POST", "/services/signin", body, {}, "application/json")),
                  400);
    }
}

TEST_P(ServicesTest, AchievementsKeepTheirHighestPercent) {
    auto p = server().signIn("achievement-device-credential");
    ASSERT_TRUE(p);
    auto c = server().client();
    // The second report lowers the first achievement from 50 to 30 and is still answered with 200,
    // but the list must go on showing 50. A percent of 101 and an id with a space and an
    // exclamation mark are refused.
    const std::tuple<const char*, double, int> reports[] = {
        {"CgkIcaseroll00001A", 50, 200},
        {"CgkIcaseroll00001A", 30, 200},
        {"CgkIcaseroll00002A", 100, 200},
        {"CgkIcaseroll00003A", 101, 400},
        {"bad id!", 10, 400},
    };
    for (const auto& [id, percent, status] : reports)
        EXPECT_EQ(statusOf(postJson(c, "/services/achievement", {{"id", id}, {"percent", percent}},
                                    p->token)),
                  status)
            << id << " " << percent;
    EXPECT_EQ(statusOf(postJson(c, "/services/achievement",
                                {{"id", "CgkIcaseroll00004A"}, {"percent", 1}}, "")),
              401);

    const json list = parsed(c.get("/services/achievements", bearer(p->token)));
    // The whole list is compared, so an entry left behind by a refused report or by the call
    // without a token would fail here.
    EXPECT_EQ(list, json::parse(R"({"achievements":[{"id":"CgkIcaseroll00001A","percent":50.0},
                                                    {"id":"CgkIcaseroll00002A","percent":100.0}]})"));
    EXPECT_EQ(statusOf(c.get("/services/achievements")), 401);
}

TEST_P(ServicesTest, LeaderboardRanksBestScoresAndPlacesTheCaller) {
    std::vector<Player> players;
    for (int i = 0; i < 4; ++i) {
        auto p = server().signIn("leaderboard-device-credential-" + std::to_string(i));
        ASSERT_TRUE(p);
        players.push_back(*p);
    }
    auto c = server().client();
    // Player 2's lower second score does not replace the first; 0 and 3 tie.
    const std::pair<int, long long> scores[] = {{0, 500}, {1, 900}, {2, 700}, {2, 100}, {3, 500}};
    for (const auto& [who, score] : scores)
        ASSERT_EQ(statusOf(postJson(c, "/services/score",
                                    {{"leaderboard", "CgkIcaserollLB0001"}, {"score", score}},
                                    players[who].token)),
                  200);
    // A score on another board, which must not change player 0's standing on the first one.
    ASSERT_EQ(statusOf(postJson(c, "/services/score",
                                {{"leaderboard", "other_board"}, {"score", 5}}, players[0].token)),
              200);

    // Asks for two places as player 3, who is not among them. Scores of 900 and 700 are ahead, so
    // the caller's own entry must read rank 3 with 500, and the tie with player 0 must not push it
    // to 4.
    const json board = parsed(
        c.get("/services/leaderboard?board=CgkIcaserollLB0001&top=2", bearer(players[3].token)));
    ASSERT_EQ(board["top"].size(), 2u) << board.dump();
    EXPECT_EQ(board["top"][0]["id"], players[1].id);
    EXPECT_EQ(board["top"][0]["rank"], 1);
    EXPECT_EQ(board["top"][0]["name"], players[1].name);
    EXPECT_EQ(board["top"][1]["id"], players[2].id);
    EXPECT_EQ(board["top"][1]["score"], 700);
    EXPECT_EQ(board["me"], json::parse(R"({"rank":3,"score":500})"));

    // A board without scores is not an error: the list is empty and the caller's entry is null.
    const json empty =
        parsed(c.get("/services/leaderboard?board=nobody_here", bearer(players[0].token)));
    EXPECT_EQ(empty["top"], json::array());
    EXPECT_TRUE(empty["me"].is_null());

    // The board name is required, and a top of 0, 101 or a non-number is refused rather than
    // adjusted.
    const char* bad[] = {"/services/leaderboard", "/services/leaderboard?board=b&top=0",
                         "/services/leaderboard?board=b&top=101",
                         "/services/leaderboard?board=b&top=x"};
    for (const char* target : bad)
        EXPECT_EQ(statusOf(c.get(target, bearer(players[0].token))), 400) << target;
    // Scores are whole numbers, so 1.5 is refused instead of being rounded.
    EXPECT_EQ(statusOf(postJson(c, "/services/score", {{"leaderboard", "b"}, {"score", 1.5}},
                                players[0].token)),
              400);
    EXPECT_EQ(statusOf(c.get("/services/leaderboard?board=b")), 401);
}

INSTANTIATE_TEST_SUITE_P(Backends, ServicesTest, allBackends(), backendParamName);

// The picture needs no storage, so it runs once.
TEST(AvatarTest, PictureIsADeterministicPngOfTheId) {
    auto s = TestServer::start(Backend::Sqlite);
    ASSERT_TRUE(s);
    auto c = s->client();
    auto a1 = c.get("/services/avatar/g0123456789abcdef.png");
    auto a2 = c.get("/services/avatar/g0123456789abcdef.png");
    auto b = c.get("/services/avatar/gfedcba9876543210.png");
    ASSERT_EQ(statusOf(a1), 200);
    EXPECT_EQ(a1->header("content-type"), "image/png");
    const std::string& png = a1->body;
    // A PNG starts with 8 signature bytes, followed by a 25-byte IHDR chunk: 4 for the length, 4
    // for the type, 13 of data and 4 for the checksum. A longer body means something follows the
    // header, and the substr calls below stay in range.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    // Width and height follow the chunk type as big-endian 32-bit numbers, and 0x78 is 120. The
    // explicit length of 8 is needed because the text begins with a zero byte, at which a plain C
    // string would end.
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\x78\0\0\0\x78", 8)) << "120 x 120";
    EXPECT_EQ(bodyOf(a2), png);
    EXPECT_NE(bodyOf(b), png);
    // An empty id, an id holding an encoded slash and dots, and an ending other than .png are each
    // answered as not found.
    for (const char* target :
         {"/services/avatar/.png", "/services/avatar/a%2F..png", "/services/avatar/abc.jpg"})
        EXPECT_EQ(statusOf(c.get(target)), 404) << target;
}

}  // namespace
}  // namespace caseroll::server::test
