/*
 * Runs the services client against a live server on loopback, once against a scripted HTTP double,
 * and finally inside the whole game. A request is started by a call with a callback. The HTTP
 * object and then the services are stepped until that callback has filled an optional, or until
 * the time or number of passes allowed runs out. The live tests share a fixture that owns one
 * SQLite-backed server and one temporary home. The player's identity lives in a credential file in
 * the client's folder, so a second client on the same folder stands for a relaunch and one on
 * another folder for another device.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "platform/net/curl_http.hpp"
#include "platform/net/fake_http.hpp"
#include "net/server_game_services.hpp"
#include "state/game_data.hpp"
#include "state/pref_keys.hpp"
#include "support/test_game.hpp"
#include "support/test_server.hpp"

namespace caseroll {
namespace {

using server::test::Backend;
using server::test::TempDir;
using server::test::TestServer;

// The same id goes into the client's configuration, the reported scores and the direct reads of
// the store, so a score sent by one path can be looked up by another.
constexpr const char* kBoard = "CgkIcaserollLB0001";

std::string base(std::uint16_t port) {
    return "http://127.0.0.1:" + std::to_string(port);
}

// A failed creation is recorded as a test failure and gives a null pointer.
std::unique_ptr<Http> curl() {
    auto made = CurlHttp::create();
    EXPECT_TRUE(made.ok());
    return made.ok() ? std::unique_ptr<Http>(std::move(*made)) : nullptr;
}

// Binary mode keeps every byte as it is on disk, which the PNG signature and the damaged
// credentials need. A file that cannot be opened reads as an empty string.
std::string fileText(const std::string& path) {
    std::stringstream s;
    s << std::ifstream(path, std::ios::binary).rdbuf();
    return s.str();
}

// The client as the game holds it, stepped by hand the way the frame loop steps it.
struct Client {
    // Declared before the services because members are initialised in this order and destroyed in
    // reverse: the constructor passes *http to the services, and the HTTP object must outlive
    // them.
    std::unique_ptr<Http> http = curl();
    ServerGameServices services;

    Client(std::uint16_t port, const std::string& dir)
        : services(*http, ServerServicesConfig{base(port), dir, kBoard}) {}

    // Steps until `done` holds, for at most five seconds.
    template <typename Done>
    bool until(Done done) {
        // The condition is tested before the deadline and before any step, so one that already
        // holds returns true without stepping. The steady clock keeps the limit independent of
        // changes to the system time.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            http->step();
            services.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // There are three outcomes: true, false, and an empty optional when no answer came within the
    // limit. An empty optional equals neither true nor false, so a test that expects a refusal
    // still fails on a timeout.
    std::optional<bool> signIn() {
        std::optional<bool> result;
        services.signIn([&](bool ok) { result = ok; });
        until([&] { return result.has_value(); });
        return result;
    }
};

struct LiveServices : ::testing::Test {
    // The framework builds a fresh fixture for each test, so players and scores do not carry over.
    // The tests assert this pointer first, since all of them need the server's port.
    std::unique_ptr<TestServer> server = TestServer::start(Backend::Sqlite);
    TempDir home;
    // A subfolder that the fixture itself does not create; only its parent exists when a test
    // starts.
    std::string dir() const { return (home.path() / "caseroll").string(); }
};

TEST_F(LiveServices, TheDeviceCredentialSignsInAsTheSamePlayerOnEveryLaunch) {
    ASSERT_TRUE(server);
    Client first(server->port(), dir());
    ASSERT_EQ(first.signIn(), true);
    const std::string id = first.services.playerId();
    EXPECT_EQ(id.front(), 'g');
    // A reverse search limited to position 0 can match only at the start, so a result of 0 means
    // the name begins with this prefix.
    EXPECT_EQ(first.services.playerName().rfind("Player ", 0), 0u);
    EXPECT_FALSE(first.services.sessionToken().empty());
    EXPECT_TRUE(first.services.signedIn());

    // The secret is the owner's alone and the server never writes it down.
    struct stat info {};
    ASSERT_EQ(::stat(first.services.credentialPath().c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for the group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Trailing newlines are stripped first. With them left on, the searches below would look for
    // the secret plus a line end and would miss the secret standing alone in the log or the
    // database.
    std::string credential = fileText(first.services.credentialPath());
    while (!credential.empty() && credential.back() == '\n') credential.pop_back();
    // A minimum length gives the two searches weight: a very short credential could turn up in the
    // log or the database by chance.
    ASSERT_GE(credential.size(), 32u);
    EXPECT_EQ(server->logText().find(credential), std::string::npos);
    EXPECT_EQ(server->sqliteBytes().find(credential), std::string::npos);

    // A relaunch reads the same file: the same player with a new session.
    ::chmod(first.services.credentialPath().c_str(), 0644);
    Client again(server->port(), dir());
    ASSERT_EQ(again.signIn(), true);
    EXPECT_EQ(again.services.playerId(), id);
    EXPECT_EQ(again.services.playerName(), first.services.playerName());
    EXPECT_NE(again.services.sessionToken(), first.services.sessionToken());
    // The mode was loosened to 0644 just before the relaunch, so finding 0600 here shows that the
    // second client tightened an existing file and did not merely create a new one correctly.
    ASSERT_EQ(::stat(again.services.credentialPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // An empty home holds no credential, so the same server gives this client a different player.
    TempDir otherHome;
    Client other(server->port(), otherHome.path().string());
    ASSERT_EQ(other.signIn(), true);
    EXPECT_NE(other.services.playerId(), id);
}

// A credential file that holds no secret is set aside, never written over, and signs in to
// nothing: the old player is reached again once the file is back, and a new player is made
// only when asked for.
TEST_F(LiveServices, ADamagedCredentialIsSetAsideAndNoNewPlayerIsMadeUnasked) {
    ASSERT_TRUE(server);
    // Each function takes the original file text and returns the bytes to write in its place.
    // Garbling keeps the length and changes only the first two bytes. The last case passes its
    // length of 8 explicitly, because a plain C string would end at the embedded zero after one
    // byte.
    const struct {
        const char* what;
        std::function<std::string(const std::string&)> damage;
    } damages[] = {
        {"truncated", [](const std::string& s) { return s.substr(0, 10); }},
        {"garbled", [](const std::string& s) { return "\x01\xfe" + s.substr(2); }},
        {"zero bytes", [](const std::string&) { return std::string(); }},
        {"random bytes",
         [](const std::string&) { return std::string("\x8f\x00\x17\xd2 r\n\t", 8); }},
    };
    int round = 0;
    for (const auto& d : damages) {
        SCOPED_TRACE(d.what);
        // A folder for each round, device1 to device4, so that no round finds files set aside by
        // an earlier one and the numbering of the names starts afresh.
        const std::string folder = (home.path() / ("device" + std::to_string(++round))).string();
        Client first(server->port(), folder);
        ASSERT_EQ(first.signIn(), true);
        const std::string id = first.services.playerId();
        const std::string path = first.services.credentialPath();
        // Kept so that the undamaged file can be put back later in the round.
        const std::string secret = fileText(path);
        const std::string bad = d.damage(secret);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the next client reads the file.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bad;

        Client damaged(server->port(), folder);
        EXPECT_EQ(damaged.signIn(), false);
        EXPECT_TRUE(damaged.services.credentialSetAside());
        EXPECT_EQ(damaged.services.lastError(),
                  "the device credential is damaged; it is kept as device-credential.damaged");
        EXPECT_EQ(fileText(path + ".damaged"), bad) << "kept as it was";
        EXPECT_FALSE(std::filesystem::exists(path));

        // The credential path is now empty, as on a new device, where sign-in would make a player.
        // The difference is the file set aside in the folder, and it must keep blocking that on
        // later launches too.
        Client again(server->port(), folder);
        EXPECT_EQ(again.signIn(), false) << "trying again makes no new player";
        EXPECT_FALSE(std::filesystem::exists(path));

        std::ofstream(path, std::ios::binary) << secret;
        // The set-aside file still lies in the folder here. A readable credential takes precedence
        // over it, and credentialSetAside stays false for this client.
        Client restored(server->port(), folder);
        ASSERT_EQ(restored.signIn(), true);
        EXPECT_EQ(restored.services.playerId(), id) << "the file put back is the same player";
        EXPECT_FALSE(restored.services.credentialSetAside());

        std::ofstream(path, std::ios::binary | std::ios::trunc) << bad;
        // The name ending in .damaged is already taken by the first file, so the second damaged
        // file must get the suffix -2 and not replace it.
        Client twice(server->port(), folder);
        EXPECT_EQ(twice.signIn(), false);
        EXPECT_EQ(fileText(path + ".damaged"), bad) << "the first file set aside stays";
        EXPECT_EQ(fileText(path + ".damaged-2"), bad);
        std::optional<bool> fresh;
        // Called on the client whose ordinary sign-in has just been refused. It must succeed
        // without removing either file, so the old player can still be recovered.
        twice.services.signInAsNewPlayer([&](bool ok) { fresh = ok; });
        ASSERT_TRUE(twice.until([&] { return fresh.has_value(); }));
        EXPECT_EQ(fresh, true);
        EXPECT_NE(twice.services.playerId(), id) << "a new player, as chosen";
        EXPECT_TRUE(std::filesystem::exists(path + ".damaged"));
        EXPECT_TRUE(std::filesystem::exists(path + ".damaged-2"));
    }
}

// Places below 1 and scores below 0 are not shown: the rows that hold them are left out.
TEST(ServerServices, ALeaderboardRowWithANegativePlaceOrScoreIsLeftOut) {
    TempDir home;
    FakeHttp http;
    // Answers by URL. The rank 4294967297 is 2^32 + 1, which would turn into a believable 1 if it
    // were cut to 32 bits, so that row checks that the range is tested on the full value.
    http.handler = [](const FakeHttp::Sent& s, HttpRequest& r) {
        if (s.url.ends_with("/services/signin"))
            r.body = R"({"id":"g1","token":"t1","name":"Me"})";
        else if (s.url.find("/services/leaderboard") != std::string::npos)
            r.body =
                R"({"top":[{"rank":1,"name":"a","score":90},{"rank":-2,"name":"b","score":80},)"
                R"({"rank":3,"name":"c","score":-70},{"rank":4294967297,"name":"d","score":60},)"
                R"({"rank":5,"name":"e","score":50}],"me":{"rank":-1,"score":10}})";
    };
    ServerGameServices services(http,
                                ServerServicesConfig{"http://x", home.path().string(), kBoard});
    std::optional<LeaderboardScreen> shown;
    // The second callback, for achievements, stays empty because this test never shows them.
    services.setScreens({[&](const LeaderboardScreen& s) { shown = s; }, {}});
    std::optional<bool> in;
    services.signIn([&](bool ok) { in = ok; });
    // The double answers without a network, so a fixed number of passes replaces the deadline used
    // with the live server. Sign-in is finished and asserted before the leaderboard is requested.
    for (int i = 0; i < 5; ++i) {
        http.step();
        services.step();
    }
    ASSERT_EQ(in, true);
    services.showLeaderboard();
    for (int i = 0; i < 5; ++i) {
        http.step();
        services.step();
    }
    ASSERT_TRUE(shown);
    // Of the five rows, b falls to its rank, c to its score and d to its oversized rank, which
    // leaves a and e in their original order.
    ASSERT_EQ(shown->top.size(), 2u);
    EXPECT_EQ(shown->top[0].name, "a");
    EXPECT_EQ(shown->top[1].name, "e");
    EXPECT_FALSE(shown->own) << "a negative own place is no place";
}

TEST_F(LiveServices, TheAccountPictureArrivesAsADrawableFile) {
    ASSERT_TRUE(server);
    Client c(server->port(), dir());
    EXPECT_FALSE(c.services.playerPicture());
    ASSERT_EQ(c.signIn(), true);
    // Sign-in can report success before the picture is there, so the picture is awaited
    // separately.
    ASSERT_TRUE(c.until([&] { return c.services.playerPicture().has_value(); }));
    const Picture p = *c.services.playerPicture();
    // A leading slash marks an absolute path, unlike the relative keys of the bundled sprites. The
    // key carries no extension, so .png is added to reach the file.
    ASSERT_EQ(p.key.front(), '/');
    EXPECT_EQ(fileText(p.key + ".png").compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
}

TEST_F(LiveServices, ScoresAndAchievementsReachTheServerAndComeBackOnItsScreens) {
    ASSERT_TRUE(server);
    Client c(server->port(), dir());

    // Nothing is sent for a player who has not signed in.
    std::optional<bool> early;
    // The callback is still called, with false, so a caller is not left waiting for an answer.
    c.services.reportScore(kBoard, 5, [&](bool ok) { early = ok; });
    ASSERT_TRUE(c.until([&] { return early.has_value(); }));
    EXPECT_FALSE(*early);

    ASSERT_EQ(c.signIn(), true);
    const std::string id = c.services.playerId();
    std::optional<bool> scored, achieved;
    // Both reports are started before either is awaited, so neither may depend on the other having
    // finished.
    c.services.reportScore(kBoard, 1250, [&](bool ok) { scored = ok; });
    c.services.reportAchievement("CgkIcaseroll00001A", 100.0, [&](bool ok) { achieved = ok; });
    ASSERT_TRUE(c.until([&] { return scored && achieved; }));
    EXPECT_TRUE(*scored);
    EXPECT_TRUE(*achieved);

    // Reads the server's store directly, which proves that the values were kept there and not just
    // acknowledged to the client.
    auto board = server->store().leaderboard(kBoard, id, 10);
    ASSERT_TRUE(board.ok());
    ASSERT_TRUE(board.value().own);
    EXPECT_EQ(board.value().own->score, 1250);
    auto list = server->store().achievements(id);
    ASSERT_TRUE(list.ok());
    ASSERT_EQ(list.value().size(), 1u);
    EXPECT_EQ(list.value()[0].id, "CgkIcaseroll00001A");
    EXPECT_EQ(list.value()[0].percent, 100.0);

    std::optional<LeaderboardScreen> shownBoard;
    std::optional<std::vector<AchievementProgress>> shownProgress;
    // The screens are set before they are asked for, since their contents arrive only through
    // these callbacks.
    c.services.setScreens({[&](const LeaderboardScreen& s) { shownBoard = s; },
                           [&](const std::vector<AchievementProgress>& p) { shownProgress = p; }});
    c.services.showLeaderboard();
    c.services.showAchievements();
    ASSERT_TRUE(c.until([&] { return shownBoard && shownProgress; }));
    ASSERT_EQ(shownBoard->top.size(), 1u);
    EXPECT_EQ(shownBoard->top[0].name, c.services.playerName());
    EXPECT_EQ(shownBoard->top[0].score, 1250);
    ASSERT_TRUE(shownBoard->own);
    // This is the only player in a fresh database, hence first place.
    EXPECT_EQ(shownBoard->own->rank, 1);
    ASSERT_EQ(shownProgress->size(), 1u);
    EXPECT_EQ((*shownProgress)[0].percent, 100.0);
}

// The game itself on the real client: Connect signs in, or comes back when nobody answers.
test::TestGame gameOn(std::uint16_t port, const std::string& dir) {
    // A copy, so that changing the backend address does not alter the data that other tests load.
    auto data = std::make_shared<GameData>(*test::realData());
    data->settings.backend = base(port);
    return test::makeGameWith(
        [&](Services& s) {
            // The HTTP object is replaced first because the services built next are handed a
            // reference to it.
            s.http = curl();
            s.gameServices = std::make_unique<ServerGameServices>(
                *s.http, ServerServicesConfig{data->settings.backend, dir, kBoard});
        },
        1, data);
}

// The counterpart of Client::until for a whole game: running frames is what moves the requests on,
// so nothing is stepped by hand.
bool framesUntil(test::TestGame& t, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        t.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST_F(LiveServices, TheGameSignsInThroughTheServerAndShowsTheAccountPicture) {
    ASSERT_TRUE(server);
    auto t = gameOn(server->port(), dir());
    ASSERT_TRUE(t.game);
    t.frames(1);
    ASSERT_TRUE(t->press("podklbut").ok());
    Element* avatar = t->scene().findByName("avatar");
    // Both conditions are awaited together, because the sign-in panel can be hidden before the
    // picture has arrived. The leading slash tells the downloaded picture from a bundled one.
    ASSERT_TRUE(framesUntil(t, [&] {
        return !t->scene().findByName("autpan")->shown() &&
               avatar->image->picture.key.front() == '/';
    }));
    EXPECT_EQ(t.prefs->getString(keys::googleid), t->gameServices().playerId());
    EXPECT_EQ(t.prefs->getString(keys::username), t->gameServices().playerName());
}

TEST_F(LiveServices, AServerThatIsDownFailsTheSignInAndOffersConnectAgain) {
    ASSERT_TRUE(server);
    // The port is read before the server is destroyed; the clients below then call an address
    // where it no longer listens.
    const std::uint16_t port = server->port();
    server.reset();

    Client c(port, dir());
    // Expects a reported false, so the failure must reach the callback within the time limit.
    EXPECT_EQ(c.signIn(), false);
    EXPECT_FALSE(c.services.signedIn());
    EXPECT_TRUE(c.services.playerId().empty());

    auto t = gameOn(port, dir());
    ASSERT_TRUE(t.game);
    t.frames(1);
    ASSERT_TRUE(t->press("podklbut").ok());
    Element* connect = t->scene().findByName("podklbut");
    // The button must be hidden right after the press, otherwise the wait below would be satisfied
    // at once and would prove nothing about its return.
    EXPECT_FALSE(connect->shown());
    ASSERT_TRUE(framesUntil(t, [&] { return connect->shown(); }));
    EXPECT_TRUE(t->scene().findByName("autpan")->shown());
    EXPECT_FALSE(t->scene().findByName("signinspinner")->shown());
    EXPECT_TRUE(t.prefs->getString(keys::googleid).empty());
    const auto& lines = t->log().lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Fail login Play Games"), lines.end());
}

}  // namespace
}  // namespace caseroll
