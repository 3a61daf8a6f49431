/*
 * Plays the game against a running server and checks that progress outlives quits, server outages,
 * relaunches, damaged files and a disk that cannot be written. The fixture seeds one account, and
 * the launches of a test sign in to it and share one outbox file unless the test gives its own
 * path. The tests then compare three copies of the progress: the game's prefs, the record in the
 * outbox and the record the server stored. A relaunch needs the earlier game ended first, because
 * both would use the same file.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "app/quit_wait.hpp"
#include "cases/case_script.hpp"
#include "menu/main_menu.hpp"
#include "net/outbox.hpp"
#include "online/record_screen.hpp"
#include "state/pref_keys.hpp"
#include "state/save_data.hpp"
#include "support/backend_test.hpp"
#include "support/play.hpp"
#include "support/seeded_account.hpp"
#include "support/temp_dir.hpp"

namespace caseroll::test {
namespace {

using server::test::BackendTest;

// The seeding and the sign-ins use this same credential, so a relaunch gets a new session for the
// same account and player_->id stays the right key for the stored record.
const char* kCredential = "e2e-device-credential-outbox";

// The coin checks below rest on these 1000 coins: a refused outbox must leave exactly 1000, and
// one paid opening of the first case must leave 800.
SaveData startRecord() {
    SaveData r;
    r.money = 1000;
    r.rank = 1;
    return r;
}

// Returns nullopt for a file that cannot be opened, which keeps a missing file apart from an empty
// one. Binary mode keeps the bytes as they are, so the text can be compared with what was written.
std::optional<std::string> fileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole content. The stream is a temporary, so it is flushed and closed at the end of
// the statement, before a game launched next reads the file.
void writeText(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

class Outbox : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be checked here before the server is used.
        if (IsSkipped() || HasFatalFailure()) return;
        player_ = seededAccount(server(), kCredential, startRecord());
        // A fatal failure here keeps the test body from running, which is why the tests
        // dereference player_ without checking it.
        ASSERT_TRUE(player_);
    }
    std::string outboxPath() const { return (dir_.path() / "outbox.json").string(); }
    // A launch of the game in the same data folder, signed in with a new session.
    LiveGame launchSignedIn(std::uint64_t seed = 1) {
        auto session = server().signIn(kCredential);
        EXPECT_TRUE(session);
        // An ASSERT cannot be used in a function that returns a value, so a failed sign-in gives
        // back an empty LiveGame. Callers check g.game before they play.
        if (!session) return {};
        LiveGame g = launch(server().port(), *session, seed, outboxPath());
        EXPECT_TRUE(g.signIn());
        return g;
    }
    // What closing the window does before the game ends.
    static bool quit(LiveGame& g) {
        // The callback drives the wait: each call moves game time by 10 ms and sleeps 1 ms of real
        // time, so that work outside the frame thread can finish. The result is true when the
        // saves reached the server and false when they could not.
        return waitForSaves(*g.game, [&g] {
            g->advance(0.01f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    }
    // The outbox file once the game's writes to it are on disk.
    std::optional<std::string> outboxOf(LiveGame& g) const {
        while (!g->outbox()->durable()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return fileText(outboxPath());
    }
    // Nothing the server has not acknowledged is left: no outbox, or one that carries only
    // history actions still on their way into the history queue.
    bool acknowledged(LiveGame& g) const {
        const auto text = outboxOf(g);
        if (!text) return true;
        auto entry = decodeOutbox(*text);
        // A file that does not decode counts as not acknowledged, as does one that still holds a
        // record or an unfinished opening.
        return entry && !entry->record && !entry->opening;
    }
    // Two different things end as nullopt: a failed fetch, which also fails the test, and an
    // account with no record.
    std::optional<server::StoredRecord> stored() {
        auto r = server().store().fetchRecord(player_->id);
        EXPECT_TRUE(r);
        return r ? r.value() : std::nullopt;
    }

    // The games are locals of the test bodies and the folder belongs to the fixture, so the folder
    // outlasts every launch in a test and a relaunch finds the file the last game left.
    server::test::TempDir dir_;
    std::optional<server::test::Player> player_;
};

TEST_P(Outbox, KeepAndQuitAtOnceKeepsTheItem) {
    LiveGame g = launchSignedIn();
    ASSERT_TRUE(g.game);
    openCase(g, 1, true);
    // The keep's post has not even left: quitting now waits for it.
    EXPECT_TRUE(quit(g));
    const Progress played = progressOf(g);
    ASSERT_EQ(played.items.size(), 1u);
    // Compares the JSON text itself, so the server must hold exactly what the game last wrote to
    // its prefs.
    EXPECT_EQ(storedRecord(server(), player_->id), g.prefs->getString(keys::SaveDataKey));
    EXPECT_TRUE(acknowledged(g)) << "acknowledged: nothing left in the outbox";
    // Ends the first game before the second starts on the same outbox file.
    g = {};
    LiveGame back = launchSignedIn(2);
    EXPECT_EQ(progressOf(back), played);
}

TEST_P(Outbox, OpeningsKeptWhileTheServerWasDownComeBackAndReachIt) {
    LiveGame g = launchSignedIn();
    ASSERT_TRUE(g.game);
    // From here on no save can arrive, so the three openings exist only in the game and its
    // outbox.
    server().stopListening();
    for (int i = 0; i < 3; ++i) {
        openCase(g, 1, true);
        ASSERT_TRUE(g.settle());
    }
    EXPECT_TRUE(g.shown("errorpan"));
    EXPECT_FALSE(quit(g)) << "nothing reached the server";
    const Progress played = progressOf(g);
    ASSERT_EQ(played.items.size(), 3u);
    auto kept = decodeOutbox(outboxOf(g).value_or(""));
    ASSERT_TRUE(kept) << kept.error();
    // The outbox carries one whole record, the newest, and not a list of openings: after three of
    // them it equals the prefs.
    EXPECT_EQ(kept->record, g.prefs->getString(keys::SaveDataKey));
    // Each opening ended with its item kept, so none is left to offer again.
    EXPECT_FALSE(kept->opening);
    g = {};

    // The relaunch signs in over the network, so the server has to answer again first.
    ASSERT_TRUE(server().listenAgain());
    LiveGame back = launchSignedIn(2);
    ASSERT_TRUE(back.game);
    // Checked before settle(): the server's record has none of the three items, so they can only
    // have come from the outbox.
    EXPECT_EQ(progressOf(back), played);
    ASSERT_TRUE(back.settle());
    EXPECT_EQ(storedRecord(server(), player_->id), back.prefs->getString(keys::SaveDataKey))
        << "the outbox's record was posted at once";
    // The record is posted under the revision the outbox gave it, not under a new one.
    EXPECT_EQ(stored()->revision, kept->revision);
    EXPECT_TRUE(acknowledged(back));
    EXPECT_FALSE(back.shown("errorpan"));
}

// An outbox whose record is large is decoded off the frame thread and comes back whole, and
// reaches the server, as a small one does.
TEST_P(Outbox, ALargeRecordKeptWhileTheServerWasDownComesBackWhole) {
    LiveGame g = launchSignedIn();
    ASSERT_TRUE(g.game);
    server().stopListening();
    openCase(g, 1, true);
    ASSERT_TRUE(g.settle());
    EXPECT_FALSE(quit(g)) << "nothing reached the server";
    // The file is edited by hand below, so the game that writes it has to be gone.
    g = {};
    auto kept = decodeOutbox(fileText(outboxPath()).value_or(""));
    ASSERT_TRUE(kept) << kept.error();
    ASSERT_TRUE(kept->record);
    auto record = fromJson(*kept->record);
    ASSERT_TRUE(record.ok()) << record.error();
    ASSERT_EQ(record->shopList.size(), 1u);
    // The one kept item is copied 3000 times, which gives the 3001 items expected after the
    // relaunch.
    for (int i = 0; i < 3000; ++i) record->shopList.push_back(record->shopList.front());
    // Only the record changes. The account and revision stay as the game wrote them, so the entry
    // still belongs to this player and is still ahead of the server.
    kept->record = toJson(record.value());
    writeText(outboxPath(), encodeOutbox(kept.value()));

    ASSERT_TRUE(server().listenAgain());
    LiveGame back = launchSignedIn(2);
    ASSERT_TRUE(back.game);
    EXPECT_EQ(progressOf(back).items.size(), 3001u);
    ASSERT_TRUE(back.settle());
    // Compared with the very text put into the file, so an item lost, changed or moved on the way
    // would show.
    EXPECT_EQ(storedRecord(server(), player_->id), *kept->record);
    EXPECT_TRUE(acknowledged(back));
    EXPECT_FALSE(back.shown("errorpan"));
}

TEST_P(Outbox, ASaveThatFailsTwiceRetriesByItselfAndClosesTheErrorPanel) {
    LiveGame g = launchSignedIn();
    ASSERT_TRUE(g.game);
    openCase(g, 1, true);
    ASSERT_TRUE(g.settle());
    int failures = 0;
    // The answers are lost, as on a connection that drops: the server has the record, the
    // game does not know it.
    g.http->answer = [&failures](const WatchedHttp::Sent& s, HttpRequest& r) {
        // Spoils the answers to the first two posts of the save and lets the third through, so the
        // save needs exactly two retries.
        if (s.url.ends_with("/vault/db/getdata5.php") && failures < 2) {
            ++failures;
            r.status = 0;
            r.error = "Couldn't connect to server";
        }
    };
    sellItem(g, 0);
    // A frame at a time, to see the panel come and go; game time is what the pauses count.
    bool panelSeen = false;
    double secondsShown = 0;
    // Runs until the panel has been seen and has closed again, or for at most 2000 frames of 0.01
    // s, which is 20 s of game time.
    for (int i = 0; i < 2000 && (!panelSeen || g.shown("errorpan")); ++i) {
        g->advance(0.01f);
        if (g.shown("errorpan")) {
            panelSeen = true;
            secondsShown += 0.01;
        }
        // Real time for the request to go on between frames. It does not count towards the retry
        // pauses.
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    EXPECT_TRUE(panelSeen);
    EXPECT_FALSE(g.shown("errorpan")) << "closed without a press";
    EXPECT_EQ(failures, 2);
    // Pauses of 1 s and then 2 s before the retries.
    EXPECT_GE(secondsShown, 3.0);
    ASSERT_TRUE(g.settle());
    EXPECT_EQ(storedRecord(server(), player_->id), g.prefs->getString(keys::SaveDataKey));
    EXPECT_TRUE(progressOf(g).items.empty());
}

TEST_P(Outbox, AnOpeningInterruptedByAQuitIsOfferedAgainAndSavedOnceKept) {
    LiveGame g = launchSignedIn();
    ASSERT_TRUE(g.game);
    // The steps of an opening are pressed one by one so that the test can stop in the middle of
    // the roll.
    ASSERT_TRUE(g.press("casetab").ok());
    ASSERT_TRUE(g.press("casecard1").ok());
    ASSERT_TRUE(g.press("open1").ok());
    ASSERT_TRUE(g.press("Yea").ok());
    g.game->advance(0.5f);
    // Noted before the quit, to compare with the drop that the relaunch offers.
    const auto planned = g->slot<CaseScript>().get()->plannedOpening();
    ASSERT_TRUE(planned);
    EXPECT_FALSE(g->slot<CaseScript>().get()->wasPlayedDrop) << "still rolling";
    // The quit succeeds although the roll has not ended: the payment is what has to be saved, and
    // the choice to keep or sell waits for the next launch.
    EXPECT_TRUE(quit(g)) << "the payment reached the server";
    const int paidCoins = g.prefs->getInt(keys::Coins);
    // 1000 coins less the 200 that the case costs.
    EXPECT_EQ(paidCoins, 800);
    g = {};

    LiveGame back = launchSignedIn(2);
    ASSERT_TRUE(back.game);
    // 0.02 s leaves no time for a new roll, so the panel shown must be the restored opening.
    back->advance(0.02f);
    ASSERT_TRUE(back.shown("dropPan")) << "the same drop, to keep or sell";
    const CaseScript& cs = *back->slot<CaseScript>().get();
    ASSERT_TRUE(cs.hit2);
    EXPECT_EQ(cs.hit2->image->picture.name, planned->sprite);
    // A stattrack drop is shown by a child under the hit object, so having a child must agree with
    // the planned flag.
    EXPECT_EQ(cs.hit2->childCount() > 0, planned->stattrack);
    EXPECT_EQ(cs.sellcost, planned->sellcost);
    EXPECT_EQ(back.prefs->getInt(keys::Coins), paidCoins) << "paid once";
    ASSERT_TRUE(back.press("savebttn").ok());
    ASSERT_TRUE(back.settle());
    const Progress kept = progressOf(back);
    ASSERT_EQ(kept.items.size(), 1u);
    EXPECT_EQ(std::get<0>(kept.items[0]), planned->sprite);
    // The opening spans two launches and still counts as one case.
    EXPECT_EQ(kept.cases, 1);
    EXPECT_EQ(storedRecord(server(), player_->id), back.prefs->getString(keys::SaveDataKey));
    EXPECT_TRUE(acknowledged(back)) << "kept and acknowledged";
    back = {};

    LiveGame third = launchSignedIn(3);
    EXPECT_EQ(progressOf(third), kept) << "offered once, kept once";
    EXPECT_FALSE(third.shown("dropPan"));
}

TEST_P(Outbox, OutboxesOfOtherAccountsOlderRevisionsOrDamagedFilesAreIgnored) {
    // Every file below carries a record unlike the server's, so one wrongly accepted would change
    // the coins from 1000 or raise the stored revision above 1.
    SaveData rich = startRecord();
    rich.money = 999999;
    // Revision 50 is well ahead of the server's 1, so the account alone is the reason to ignore
    // this one.
    OutboxEntry other{"someone-else", 50, toJson(rich), std::nullopt, {}, std::nullopt, 0, {}, {}};
    // The right account, but revision 0 is behind the server's 1.
    OutboxEntry older{player_->id, 0, toJson(rich), std::nullopt, {}, std::nullopt, 0, {}, {}};
    const std::string whole =
        encodeOutbox(OutboxEntry{player_->id, 50, toJson(rich), {}, {}, std::nullopt, 0, {}, {}});
    // Revision 2 directly follows the server's 1, as the next real save would, so what is left to
    // refuse is the content of the record.
    const auto ahead = [this](std::string record) {
        return encodeOutbox(
            OutboxEntry{player_->id, 2, std::move(record), {}, {}, std::nullopt, 0, {}, {}});
    };
    SaveData negative = rich;
    negative.money = -500000;
    std::string past53 = whole;
    // The replaced text, "revision":50 with its quotes, is 13 characters long. The new number is
    // 2^53, the first whole number past the limit of 2^53 - 1.
    past53.replace(past53.find("\"revision\":50"), 13, "\"revision\":9007199254740992");
    std::string fraction = whole;
    fraction.replace(fraction.find("\"revision\":50"), 13, "\"revision\":2.5");
    // One row per file. The garbled row passes its length, 18 bytes, because it begins with a zero
    // byte that would otherwise end the string at once.
    const struct {
        const char* what;
        std::string text;
        bool told;  // damaged, not merely another's or older: the player reads why
    } files[] = {
        {"another account", encodeOutbox(other), false},
        {"older than the server's", encodeOutbox(older), false},
        {"truncated", whole.substr(0, whole.size() / 2), true},
        {"garbled", std::string("\x00\xff{\"format\":1,\"acc", 18), true},
        {"a record that does not read",
         encodeOutbox(OutboxEntry{
             player_->id, 50, std::string("{\"money\":"), {}, {}, std::nullopt, 0, {}, {}}),
         true},
        {"empty", "", true},
        {"an empty record one revision ahead", ahead("{}"), true},
        {"only an emptied item list", ahead("{\"shopList\":[]}"), true},
        {"negative coins", ahead(toJson(negative)), true},
        {"a revision past 2^53 - 1", past53, true},
        {"a revision that is not whole", fraction, true},
    };
    const std::string aside = outboxPath() + ".damaged";
    for (const auto& f : files) {
        // Removes what the previous row set aside, so a file found there afterwards comes from
        // this row.
        std::filesystem::remove(aside);
        writeText(outboxPath(), f.text);
        LiveGame g = launchSignedIn();
        ASSERT_TRUE(g.game) << f.what;
        EXPECT_EQ(g.prefs->getInt(keys::Coins), 1000) << f.what;
        EXPECT_FALSE(g.shown("errorpan")) << f.what;
        bool logged = false;
        // rfind with position 0 matches only at the start of the line.
        for (const auto& line : g->log().lines()) logged |= line.rfind("outbox ignored", 0) == 0;
        EXPECT_TRUE(logged) << f.what;
        EXPECT_EQ(stored()->revision, 1) << f.what << ": nothing was posted";
        // The comparison with told works both ways: a damaged file must bring the note, and
        // another account's or an older one must not.
        EXPECT_EQ(g->slot<MainMenu>().get()->notetxt.text().starts_with(
                      "A damaged save was refused and not used: "),
                  f.told)
            << f.what << ": " << g->slot<MainMenu>().get()->notetxt.text();
        // A damaged file is set aside whole, never written over, and named to the player.
        EXPECT_EQ(fileText(aside), f.told ? std::optional(f.text) : std::nullopt) << f.what;
        EXPECT_EQ(g->slot<MainMenu>().get()->notetxt.text().ends_with(". The file is kept as " +
                                                                      aside + "."),
                  f.told)
            << f.what << ": " << g->slot<MainMenu>().get()->notetxt.text();
    }
}

// A data folder where the outbox cannot be written, as a full disk or a folder gone read-only
// leaves it: the paid opening never rolls, its coins come back, the player reads why, and the
// server never sees the payment. Once the folder is back the retry saves by itself.
TEST_P(Outbox, AnOpeningWhoseOutboxWriteFailsPaysNothingAndSaysSo) {
    namespace fs = std::filesystem;
    // Each fault comes with the step that undoes it, so the same launch can be seen failing and
    // then recovering.
    const struct {
        const char* what;
        std::function<void(const fs::path&)> breakIt, mendIt;
    } faults[] = {
        {"the folder is gone, a file in its place",
         [](const fs::path& folder) {
             // The folder is moved, not deleted, so its content is there again once it is mended.
             // With a plain file in its place, no path below it can be opened.
             fs::rename(folder, folder.string() + "-away");
             writeText(folder, "not a folder");
         },
         [](const fs::path& folder) {
             fs::remove(folder);
             fs::rename(folder.string() + "-away", folder);
         }},
        {"a folder where the outbox goes",
         [](const fs::path& folder) {
             fs::create_directory(folder / "outbox.json");
             // The file inside keeps the folder from being empty, so a plain remove or rename
             // cannot clear it out of the way.
             writeText(folder / "outbox.json" / "in the way", "");
         },
         [](const fs::path& folder) { fs::remove_all(folder / "outbox.json"); }},
    };
    int round = 0;
    for (const auto& f : faults) {
        SCOPED_TRACE(f.what);
        // Each round has its own folder, so the second does not start with the outbox of the
        // first. launchSignedIn() always uses the fixture's path and cannot serve here.
        const fs::path folder = dir_.path() / ("data" + std::to_string(++round));
        fs::create_directories(folder);
        auto session = server().signIn(kCredential);
        ASSERT_TRUE(session);
        LiveGame g = launch(server().port(), *session, 1, (folder / "outbox.json").string());
        ASSERT_TRUE(g.signIn());
        // Read in each round, since the second starts with the item the first one ended with.
        const Progress before = progressOf(g);
        const std::string storedBefore = storedRecord(server(), player_->id);

        f.breakIt(folder);
        ASSERT_TRUE(g.press("casetab").ok());
        ASSERT_TRUE(g.press("casecard1").ok());
        ASSERT_TRUE(g.press("open1").ok());
        ASSERT_TRUE(g.press("Yea").ok());
        CaseScript& cs = *g->slot<CaseScript>().get();
        // Waits for the opening to be called off, for at most 20000 frames of 0.01 s. The sleep
        // gives the failing write real time to report back.
        for (int i = 0; i < 20000 && cs.opencase; ++i) {
            g->frame(0.01f);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        EXPECT_FALSE(cs.opencase) << "the roll never starts";
        EXPECT_FALSE(cs.wasPlayedDrop);
        EXPECT_EQ(progressOf(g), before) << "nothing paid, nothing counted";
        EXPECT_EQ(g->slot<MainMenu>().get()->notetxt.text(),
                  "This device could not save the opening, so nothing was paid.");
        ASSERT_TRUE(g.settle());
        EXPECT_TRUE(g.shown("errorpan"));
        EXPECT_TRUE(g->slot<DBManager>().get()->errorreason.text().starts_with(
            "Could not save on this device: "))
            << g->slot<DBManager>().get()->errorreason.text();
        EXPECT_EQ(storedRecord(server(), player_->id), storedBefore) << "no payment went out";

        f.mendIt(folder);
        // A quit does not wait for the retry's pause: it writes the outbox again and saves.
        if (round == 2) {
            // Only the second round quits early. The first leaves the saving to the timed retry,
            // so both ways out are covered.
            EXPECT_TRUE(quit(g)) << "the record reached the server at the quit";
        }
        for (int i = 0; i < 2000 && g.shown("errorpan"); ++i) {
            g->frame(0.1f);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_TRUE(g.settle());
        EXPECT_FALSE(g.shown("errorpan")) << "the retry wrote the outbox and saved";
        EXPECT_EQ(progressOf(g), before);
        EXPECT_EQ(storedRecord(server(), player_->id), g.prefs->getString(keys::SaveDataKey));
        openCase(g, 1, true);
        ASSERT_TRUE(g.settle());
        EXPECT_EQ(progressOf(g).items.size(), before.items.size() + 1)
            << "and openings are paid again";
        EXPECT_EQ(storedRecord(server(), player_->id), g.prefs->getString(keys::SaveDataKey));
        // The next round starts from this one's record.
        ASSERT_TRUE(quit(g));
    }
}

// Runs each test once for every backend, with the backend in the test's name.
INSTANTIATE_TEST_SUITE_P(Backends, Outbox, server::test::allBackends(),
                         server::test::backendParamName);

}  // namespace
}  // namespace caseroll::test
