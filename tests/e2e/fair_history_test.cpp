/*
 * Plays paid openings against a live test server and reads the History panel's labels to check
 * what the player is told about the seed behind an opening. An entry goes from "seed not yet
 * revealed" to "verifiable" once the seeds are rotated, then to a verdict when Verify is pressed;
 * an opening rolled without the server reads "not verifiable". Before rows are read, the history
 * queue has to drain to the server and the panel has to be opened after that. Rows run newest
 * first, so row 0 is the last opening made.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "app/quit_wait.hpp"
#include "cases/case_script.hpp"
#include "net/history_recorder.hpp"
#include "state/save_data.hpp"
#include "support/backend_test.hpp"
#include "support/play.hpp"
#include "support/seeded_account.hpp"
#include "support/temp_dir.hpp"

namespace caseroll::test {
namespace {

using nlohmann::json;
using server::test::BackendTest;

SaveData startRecord() {
    SaveData r;
    r.money = 20000;
    r.rank = 3;
    return r;
}

class FairHistory : public BackendTest {
protected:
    // Reads the text whether or not the element is on screen; a test that cares about visibility
    // asks g.shown as well.
    static std::string label(LiveGame& g, const std::string& name) {
        return ElementRef(g->scene().findByName(name)).text();
    }
    // The && chain stops at the first press that fails. The settle comes last because the rows can
    // be read only once the fetched page has arrived.
    static bool openHistory(LiveGame& g) {
        return g.press("profiletab").ok() && g.press("historybut").ok() && g.settle();
    }
};

// Openings under the current seed say their seed is not revealed; after "New seeds" each can
// be verified, and Verify recomputes the item the history recorded. A server that alters the
// item or reveals another seed than it committed to is caught.
TEST_P(FairHistory, VerifyRecomputesEachOpeningOnceItsSeedIsRevealed) {
    auto player = seededAccount(server(), "e2e-fair-history-1", startRecord());
    ASSERT_TRUE(player);
    LiveGame g = launch(server().port(), *player, 5, {}, 1.5);
    ASSERT_TRUE(g.game);
    ASSERT_TRUE(g.signIn());
    std::vector<std::string> names;  // oldest first
    // The openings take nonces 0 and 1 in this order, so names[k] belongs to nonce k.
    for (int k : {1, 2}) {
        openCase(g, k, true);
        ASSERT_TRUE(g->slot<CaseScript>().get()->fairRoll);
        // Taken before the next opening puts its own name there.
        names.push_back(g->slot<CaseScript>().get()->nametemp);
        ASSERT_TRUE(g.settle());
    }
    ASSERT_TRUE(historyDrained(g));
    ASSERT_TRUE(openHistory(g));
    for (const char* row : {"historymark0", "historymark1"})
        EXPECT_EQ(label(g, row), "seed not yet revealed") << row;
    EXPECT_FALSE(g.shown("historyverify0"));
    // Nonces 0 and 1 went to the two openings, so the next one is 2.
    EXPECT_NE(label(g, "historyseeds").find("Next nonce 2"), std::string::npos)
        << label(g, "historyseeds");
    // The whole commitment is shown under the list; the seeds row shows its start.
    std::smatch hash;
    // Kept in a variable because the match results point into the searched string, which must
    // outlive them.
    const std::string shown = label(g, "historycheck");
    ASSERT_TRUE(std::regex_search(shown, hash, std::regex("[0-9a-f]{64}"))) << shown;
    EXPECT_NE(label(g, "historyseeds").find(hash.str().substr(0, 16) + "..."), std::string::npos);

    ASSERT_TRUE(g.press("historyrotate").ok());
    ASSERT_TRUE(g.settle());
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // label begins with this text.
    EXPECT_EQ(label(g, "historycheck").rfind("The old server seed is revealed", 0), 0u)
        << label(g, "historycheck");
    for (std::size_t row = 0; row < 2; ++row) {
        const std::string n = std::to_string(row);
        EXPECT_EQ(label(g, "historymark" + n), "verifiable");
        ASSERT_TRUE(g.press("historyverify" + n).ok());
        // Row 0 is the second opening, with nonce 1 and names[1]; row 1 is the first, with nonce 0
        // and names[0].
        const std::string nonce = std::to_string(1 - row);  // newest first
        EXPECT_EQ(label(g, "historycheck").rfind("Nonce " + nonce + " recomputed", 0), 0u);
        EXPECT_NE(label(g, "historycheck").find(names[1 - row]), std::string::npos)
            << label(g, "historycheck");
        EXPECT_NE(label(g, "historycheck").find("The same item."), std::string::npos);
        EXPECT_EQ(label(g, "historymark" + n), "checked: same");
    }

    // The same page from a server that lies.
    struct Lie {
        const char* what;
        std::function<void(json& entry)> change;
        const char* verdict;
    };
    // The first lie leaves the seed alone, so only the recomputed item can expose it. The second
    // swaps in 64 valid hex digits, so the seed still reads as one and it is the comparison with
    // the committed hash that fails.
    const Lie lies[] = {
        {"another item", [](json& e) { e["sprite"] = "not-the-drop"; }, "NOT the item recorded"},
        {"another seed", [](json& e) { e["fair"]["server_seed"] = std::string(64, '7'); },
         "does not match the hash"},
    };
    for (const Lie& lie : lies) {
        // Each pass replaces the hook of the one before, so a page carries one lie at a time.
        g.http->answer = [&](const WatchedHttp::Sent& s, HttpRequest& r) {
            // Only fetched history pages are altered; other requests keep the server's real
            // answer.
            if (s.method != "GET" || s.url.find("/services/history?") == std::string::npos) return;
            json page = json::parse(r.body);
            lie.change(page["entries"][0]);
            r.body = page.dump();
        };
        // Closing and reopening the panel fetches the page again, this time through the hook. The
        // profile tab is still open, so openHistory is not needed.
        ASSERT_TRUE(g.press("historyclose").ok());
        ASSERT_TRUE(g.press("historybut").ok());
        ASSERT_TRUE(g.settle());
        ASSERT_TRUE(g.press("historyverify0").ok()) << lie.what;
        EXPECT_NE(label(g, "historycheck").find(lie.verdict), std::string::npos)
            << lie.what << ": " << label(g, "historycheck");
        EXPECT_EQ(label(g, "historymark0"), "DOES NOT MATCH") << lie.what;
    }
}

// The player's own seed: a bad one is refused with a reason, a good one is shown and used by
// the next opening; an opening made while the server was down is marked not verifiable.
TEST_P(FairHistory, ThePlayersSeedIsUsedAndAnOfflineOpeningIsNotVerifiable) {
    auto player = seededAccount(server(), "e2e-fair-history-2", startRecord());
    ASSERT_TRUE(player);
    LiveGame g = launch(server().port(), *player, 6, {}, 1.5);
    ASSERT_TRUE(g.game);
    ASSERT_TRUE(g.signIn());
    ASSERT_TRUE(openHistory(g));
    Element* field = g->scene().findByName("historyseedfield");
    ASSERT_TRUE(field && field->input);
    // A tab is a control character and "é" lies outside plain ASCII. Spaces are allowed, as the
    // accepted seed below shows. The refusal is read with no settle in between, so it has to
    // appear without waiting for the server.
    for (const char* bad : {"", "spaces are fine but not\ttabs", "é"}) {
        field->input->text = bad;
        ASSERT_TRUE(g.press("historyseedset").ok());
        EXPECT_EQ(label(g, "historycheck"), "A seed is 1 to 64 plain letters, digits or signs.")
            << bad;
    }
    field->input->text = "my lucky seed";
    ASSERT_TRUE(g.press("historyseedset").ok());
    ASSERT_TRUE(g.settle());
    EXPECT_NE(label(g, "historyseeds").find("Your seed my lucky seed"), std::string::npos)
        << label(g, "historyseeds");
    ASSERT_TRUE(g.press("historyclose").ok());

    openCase(g, 1, true);
    ASSERT_TRUE(g->slot<CaseScript>().get()->fairRoll);
    EXPECT_EQ(g->slot<CaseScript>().get()->fairRoll->clientSeed, "my lucky seed");
    // Lets the first opening's traffic finish before the server stops listening.
    ASSERT_TRUE(g.settle());
    server().stopListening();
    openCase(g, 2, true);
    // The first opening did set fairRoll, so this also checks that its seed does not linger into
    // the next one.
    EXPECT_FALSE(g->slot<CaseScript>().get()->fairRoll);
    ASSERT_TRUE(server().listenAgain());
    // The offline opening's entry can reach the server only after the game has reconnected, so
    // this comes before the drain.
    ASSERT_TRUE(g.press("reconnect").ok());
    ASSERT_TRUE(historyDrained(g));
    ASSERT_TRUE(openHistory(g));
    EXPECT_EQ(label(g, "historymark0"), "not verifiable");
    EXPECT_EQ(label(g, "historymark1"), "seed not yet revealed");
}

// An opening the game ended in the middle of is offered again after the relaunch with its
// nonce, and its history entry stays checkable.
TEST_P(FairHistory, AnInterruptedSeededOpeningKeepsItsNonce) {
    const char* credential = "e2e-fair-history-3";
    ASSERT_TRUE(seededAccount(server(), credential, startRecord()));
    server::test::TempDir dir;
    // Both launches use this path, which is how the second finds what the first left behind.
    const std::string outbox = (dir.path() / "outbox.json").string();
    // Signs in to the same account anew for each launch. The checks are EXPECT because ASSERT
    // returns without a value and cannot be used in a lambda that returns a game.
    auto launchAgain = [&](std::uint64_t seed) {
        auto session = server().signIn(credential);
        EXPECT_TRUE(session);
        LiveGame g = session ? launch(server().port(), *session, seed, outbox, 1.5) : LiveGame{};
        EXPECT_TRUE(g.game && g.signIn());
        return g;
    };
    std::uint64_t nonce = 0;
    {
        LiveGame g = launchAgain(7);
        // Pressed step by step because the game has to end while the strip is still rolling.
        ASSERT_TRUE(g.press("casetab").ok());
        ASSERT_TRUE(g.press("casecard1").ok());
        ASSERT_TRUE(g.press("open1").ok());
        ASSERT_TRUE(g.press("Yea").ok());
        while (g->slot<CaseScript>().get()->waitingForSeed()) g->advance(0.01f);
        g->advance(0.5f);
        ASSERT_TRUE(g->slot<CaseScript>().get()->fairRoll);
        // Copied out because this game is destroyed at the end of the block, which is the
        // interruption being tested.
        nonce = g->slot<CaseScript>().get()->fairRoll->nonce;
        ASSERT_FALSE(g->slot<CaseScript>().get()->wasPlayedDrop) << "still rolling";
        // The opening has to be saved before the game goes away, or the relaunch would have
        // nothing to offer. The callback keeps frames running during the wait.
        ASSERT_TRUE(waitForSaves(*g.game, [&g] {
            g->advance(0.01f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }));
    }
    LiveGame back = launchAgain(8);
    back->advance(0.02f);
    // After only 0.02 s the drop panel is up: the interrupted opening comes back as a finished
    // drop, without rolling the strip again.
    ASSERT_TRUE(back.shown("dropPan"));
    EXPECT_NE(label(back, "dropfair").find("(opening no. " + std::to_string(nonce) + ")"),
              std::string::npos)
        << label(back, "dropfair");
    ASSERT_TRUE(back.press("savebttn").ok());
    ASSERT_TRUE(historyDrained(back));
    ASSERT_TRUE(openHistory(back));
    // "not verifiable" here would mean that the entry had lost its seed in the relaunch.
    EXPECT_EQ(label(back, "historymark0"), "seed not yet revealed");
}

INSTANTIATE_TEST_SUITE_P(Backends, FairHistory, server::test::allBackends(),
                         server::test::backendParamName);

}  // namespace
}  // namespace caseroll::test
