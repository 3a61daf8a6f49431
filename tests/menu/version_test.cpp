/*
 * Plays whole games over a fake HTTP layer to check two separate version checks: the one made at
 * launch against the game's backend, and the CheckVersion component that layout data can place.
 * Each test installs a handler that answers or fails a request by its address, runs a few frames
 * so the request is sent and answered, then reads the panels, the log and the links the fake
 * device was asked to open. Handler, answer and device version must be set before those frames
 * run, or the check finishes without them.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/test_game.hpp"

namespace caseroll {
namespace {

// The size test comes first because the sizes are unsigned: for an s shorter than tail the
// subtraction would wrap and compare would throw. An empty tail matches any string.
bool endsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// One launch: the server's text, the device's own version and what becomes of the panel. Unchanged
// means the panel keeps the state it had before the answer.
struct VersionCase {
    const char* answer;  // nullptr: the request fails
    const char* build;
    enum { Shown, Hidden, Unchanged } panel;
};

TEST(Version, TheLaunchAsksTheBackendAndShowsThePanelOnlyForAnOlderBuild) {
    // The two texts are compared as numbers and only a greater answer shows the panel: 26 against
    // 25 shows it, 25 against 26 or 25 hides it. If either side is not wholly a number ("25 " with
    // its space, an empty answer, "1.0.0"), the panel is left alone, as it is when the request
    // fails.
    const VersionCase cases[] = {
        {"26", "25", VersionCase::Shown},        {"25", "26", VersionCase::Hidden},
        {"25", "25", VersionCase::Hidden},       {"0", "1", VersionCase::Hidden},
        {"25 ", "25", VersionCase::Unchanged},   {"", "25", VersionCase::Unchanged},
        {"26", "1.0.0", VersionCase::Unchanged}, {nullptr, "25", VersionCase::Unchanged},
    };
    for (const auto& c : cases) {
        // Both starting states are needed: Unchanged differs from Hidden only when the panel was
        // shown before, and from Shown only when it was not.
        for (bool shownBefore : {false, true}) {
            SCOPED_TRACE(std::string(c.answer ? c.answer : "<error>") + " / " + c.build +
                         (shownBefore ? " / shown before" : ""));
            auto t = test::makeGame();
            ASSERT_TRUE(t.game);
            t.device->version = c.build;
            t.http->handler = [&c](const FakeHttp::Sent& s, HttpRequest& r) {
                // The launch may send other requests too; those keep the fake's default answer.
                if (!endsWith(s.url, "/vault/db/version4.php")) return;
                if (c.answer)
                    r.body = c.answer;
                else
                    r.error = "Could not resolve host";
            };
            ElementRef panel(t->scene().findByName("noverspan"));
            ASSERT_TRUE(panel);
            EXPECT_FALSE(panel.shown()) << "the layout starts it hidden";
            // Set after the layout's own state was checked and before the frames in which the
            // answer arrives.
            panel.setShown(shownBefore);
            t.frames(3);

            int asked = 0;
            for (const auto& s : t.http->sent)
                if (endsWith(s.url, "/vault/db/version4.php")) {
                    ++asked;
                    EXPECT_EQ(s.url, t->data().settings.backend + "/vault/db/version4.php");
                    EXPECT_EQ(s.method, "POST");
                    EXPECT_TRUE(s.fields.empty());
                }
            EXPECT_EQ(asked, 1);
            // For the answer "25 " to build "25" this is true only in the pass that showed the
            // panel beforehand.
            const bool expected =
                c.panel == VersionCase::Shown || (c.panel == VersionCase::Unchanged && shownBefore);
            EXPECT_EQ(panel.shown(), expected);
            // The answer is logged as received, even when it is no number; an error follows its
            // heading with no space between.
            if (c.answer)
                EXPECT_TRUE(t->log().contains(std::string("Login5 Сервер ответил: ") + c.answer));
            else
                EXPECT_TRUE(t->log().contains("ОшибкаCould not resolve host"));
        }
    }
}

// An outdated build's panel: with a store page Update opens it; without one there is no
// control that would do nothing, and the panel says where to update instead.
TEST(Version, TheUpdateControlOpensTheStorePageOrThePanelSaysWhereToUpdate) {
    for (const std::string link : {"https://store.example/caseroll", ""}) {
        SCOPED_TRACE(link);
        // A copy, so the changed link stays within this pass and the shared data keeps its own.
        auto data = std::make_shared<GameData>(*test::realData());
        data->settings.storeLink = link;
        auto t = test::makeGame(1, data);
        // 3 against an answer of 4 makes the build outdated in both passes, so only the link
        // differs.
        t.device->version = "3";
        t.http->handler = [](const FakeHttp::Sent& s, HttpRequest& r) {
            if (endsWith(s.url, "/vault/db/version4.php")) r.body = "4";
        };
        t.frames(3);
        auto shown = [&](const char* name) {
            const Element* e = t->scene().findByName(name);
            return e && e->shownInHierarchy();
        };
        ASSERT_TRUE(shown("noverspan"));
        EXPECT_TRUE(shown("noverstitle")) << "the title bar names the panel";
        EXPECT_EQ(shown("updatebutton"), !link.empty());
        EXPECT_EQ(shown("noverswhere"), link.empty());
        if (link.empty()) continue;
        ASSERT_TRUE(t->press("updatebutton").ok());
        EXPECT_EQ(t.device->openedLinks, std::vector<std::string>{link});
    }
}

// The launch check ignores a build that is not a plain number, as the "1.0.0" case above shows, so
// a shipped version with a dot or letter would never bring up the outdated panel.
TEST(Version, TheShippedBuildVersionIsABuildNumber) {
    const std::string v = test::realData()->settings.appVersion;
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v.find_first_not_of("0123456789"), std::string::npos) << v;
}

// A CheckVersion placed by layout data, with its events bound to controls' operations.
class CheckVersionComponent : public ::testing::Test {
protected:
    // Builds the component into a game that has already started, wakes it and runs the frames in
    // which it asks. Set body and error before the call, since the answer is given inside it. Each
    // call replaces the game, so the log, links and requests of an earlier call are gone.
    void place(nlohmann::json bind) {
        t = test::startedGame();
        ASSERT_TRUE(t.game);
        t.http->handler = [this](const FakeHttp::Sent& s, HttpRequest& r) {
            if (s.url != "http://versions.test/current.txt") return;
            if (!error.empty())
                r.error = error;
            else
                r.body = body;
        };
        nlohmann::json node = {{"name", "versioncheck"},
                               {"controllers", {{{"class", "CheckVersion"}, {"bind", bind}}}}};
        const ControllerFactory factory = makeControllerFactory();
        SceneBuilder builder(t->scene(), factory, t->data().layoutDir);
        ASSERT_TRUE(builder.build(node, t->scene().root()).ok());
        ASSERT_TRUE(t->awakeScene().ok());
        // Taken after the game's own launch requests, so asked() counts just what is sent in the
        // frames that follow.
        sentBefore = t.http->sent.size();
        t.frames(3);
    }
    // Ties each outcome to an effect the tests can see: outdated opens the store link, updated
    // shows the policy panel. CURRENT_VERSION is left out, so the component compares with its own
    // default text.
    nlohmann::json wired(std::string url) {
        return {{"URLVersionControl", url},
                {"URLStore", "http://store.test/caseroll"},
                {"onVersionOutdated", {{{"op", "CheckVersion.Store"}}}},
                {"onVersionUpdated", {{{"op", "MainMenu.PolicyOn"}}}}};
    }
    bool policyShown() { return ElementRef(t->scene().findByName("policy")).shown(); }
    std::size_t asked() const { return t.http->sent.size() - sentBefore; }

    test::TestGame t;
    std::string body, error;
    std::size_t sentBefore = 0;
};

// The texts are compared exactly, with no trimming or number parsing: against the default "0.1f",
// a trailing line break or an empty body already counts as outdated.
TEST_F(CheckVersionComponent, TheSameTextRaisesUpdatedAndAnyOtherOutdated) {
    const struct {
        const char* fetched;
        bool outdated;
    } cases[] = {{"0.1f", false}, {"0.1f\n", true}, {"0.2", true}, {"", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fetched);
        body = c.fetched;
        place(wired("http://versions.test/current.txt"));
        ASSERT_EQ(asked(), 1u);
        EXPECT_EQ(t.http->sent.back().method, "GET");
        if (c.outdated) {
            EXPECT_EQ(t.device->openedLinks,
                      std::vector<std::string>{"http://store.test/caseroll"});
            EXPECT_FALSE(policyShown());
            EXPECT_TRUE(t->log().contains(
                std::string("<color=red>There is an updated version.: </Color>") + c.fetched));
        } else {
            EXPECT_TRUE(t.device->openedLinks.empty());
            EXPECT_TRUE(policyShown());
            EXPECT_TRUE(
                t->log().contains("<color=yellow>You have the updated version!: </Color>0.1f"));
        }
    }
}

// Against the default text "7" would be outdated, so the updated outcome shows that the layout's
// value replaced it.
TEST_F(CheckVersionComponent, TheLayoutSetsItsVersionText) {
    body = "7";
    auto bind = wired("http://versions.test/current.txt");
    bind["CURRENT_VERSION"] = "7";
    place(bind);
    EXPECT_TRUE(policyShown());
}

// Neither event may be raised without an answer to compare: no link opens and the policy panel
// stays hidden.
TEST_F(CheckVersionComponent, AFailedOrMissingAddressOnlyLogs) {
    error = "HTTP 404";
    place(wired("http://versions.test/current.txt"));
    EXPECT_TRUE(t->log().contains("HTTP 404"));
    EXPECT_TRUE(t.device->openedLinks.empty());
    EXPECT_FALSE(policyShown());

    // With the error gone, the second half depends on the empty address alone, which must stop the
    // component before it sends a request.
    error.clear();
    place(wired(""));
    EXPECT_EQ(asked(), 0u);
    EXPECT_TRUE(t->log().contains("CheckVersion: no version address is set"));
    EXPECT_TRUE(t.device->openedLinks.empty());
    EXPECT_FALSE(policyShown());
}

TEST_F(CheckVersionComponent, StoreAndQuitAreOperationsForControls) {
    error = "offline";
    // Nothing is bound, so Store has no URLStore and falls back to the link in the game's
    // settings.
    place({});
    ASSERT_TRUE(t->invoke("CheckVersion.Store", "").ok());
    EXPECT_EQ(t.device->openedLinks, std::vector<std::string>{t->data().settings.storeLink})
        << "the store page unless the layout names another";
    ASSERT_TRUE(t->invoke("CheckVersion.QuitApplication", "").ok());
    EXPECT_TRUE(t.device->quitAsked);
}

}  // namespace
}  // namespace caseroll
