/*
 * Drives a whole test game through saves that fail and checks what the player reads, what is sent
 * and what is kept. The game runs on a fake HTTP layer whose handler sets the answer to a save,
 * and on an outbox that can be swapped for one whose writes fail. Both tests sign in first, then
 * set the coins in the preferences and trigger the save through the game's own slots or controls.
 * Frames are run between steps so that requests and answers are worked through before the checks.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cases/case_script.hpp"
#include "core/save_load.hpp"
#include "menu/main_menu.hpp"
#include "net/history_recorder.hpp"
#include "net/record_sync.hpp"
#include "online/record_screen.hpp"
#include "platform/store/durable_file.hpp"
#include "state/pref_keys.hpp"
#include "support/test_game.hpp"

namespace caseroll {
namespace {

// An outbox on a disk that takes nothing.
class FullDisk final : public DurableFile {
public:
    // An empty optional inside a good result means nothing is stored, which is not a read error,
    // so the trouble begins at the first write.
    Result<std::optional<std::string>> read() const override {
        return std::optional<std::string>();
    }
    Status write(const std::string&) override { return Error{failure()}; }
    Status remove() override { return Ok{}; }
    bool durable() const override { return false; }
    std::string failure() const override { return "write outbox.json: No space left on device"; }
    std::string where() const override { return "outbox.json"; }
};

// A save that fails tells the player what failed: the connection only when it was the
// connection, and the record stays for the retry whatever it was.
TEST(SaveAnswers, AFailedSaveSaysWhatFailed) {
    // Each row gives the server's answer and the start of the message expected. Status 0 stands
    // for no HTTP answer at all. The full disk row answers 200, so the disk is the one thing that
    // can fail there.
    const struct {
        const char* what;
        long status;
        const char* error;
        bool fullDisk;
        std::string shown;
    } cases[] = {
        {"no connection", 0, "Couldn't connect to server", false,
         "Could not reach the server: The server does not answer"},
        {"a newer record on the server", 409, "HTTP 409", false,
         "The server holds a newer save than this device: HTTP 409"},
        {"a record the server refuses", 400, "HTTP 400", false,
         "The server refused this save: HTTP 400"},
        {"a full disk", 200, "", true,
         "Could not save on this device: write outbox.json: No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestGame t = test::makeGameWith([&c](Services& s) {
            if (c.fullDisk) s.outbox = std::make_unique<FullDisk>();
        });
        ASSERT_TRUE(t.game);
        t.frames(1);
        int saves = 0;
        t.http->handler = [&](const FakeHttp::Sent& s, HttpRequest& r) {
            // Other requests keep the fake's own answer, so sign-in succeeds and the failure lands
            // on the save alone.
            if (!s.url.ends_with("/vault/db/getdata5.php")) return;
            ++saves;
            r.status = c.status;
            r.error = c.error;
            if (c.status == 409) r.headers.emplace_back("X-Record-Revision", "7");
        };
        ASSERT_TRUE(t->press("podklbut").ok());
        t.frames(5);
        DBManager& db = *t->slot<DBManager>().get();
        ASSERT_TRUE(recordSync(*t.game).accountLoaded());
        t.prefs->setInt(keys::Coins, 4321);
        t->slot<SaveLoad>().get()->Saving();
        t.frames(3);
        EXPECT_TRUE(db.errorpan.shown());
        const std::string line = db.errorreason.text();
        // Compared by prefix, so the message may go on after the expected text; a shorter one
        // fails and is printed whole.
        EXPECT_EQ(line.substr(0, std::min(line.size(), c.shown.size())), c.shown) << line;
        EXPECT_TRUE(recordSync(*t.game).unacknowledged()) << "the record waits for the next try";
        EXPECT_EQ(saves, c.fullDisk ? 0 : 1) << "nothing goes out that the outbox lacks";
    }
}

// Paid openings on a disk that takes nothing: neither one nor ten roll, every coin comes back,
// nothing is counted or recorded, and the player reads why.
TEST(SaveAnswers, PaidOpeningsTheOutboxCannotHoldAreGivenBack) {
    const struct {
        const char* what;
        const char* control;
    } openings[] = {{"one", "open1"}, {"ten", "open10_1"}};
    for (const auto& o : openings) {
        SCOPED_TRACE(o.what);
        test::TestGame t =
            test::makeGameWith([](Services& s) { s.outbox = std::make_unique<FullDisk>(); });
        ASSERT_TRUE(t.game);
        t.frames(1);
        ASSERT_TRUE(t->press("podklbut").ok());
        t.frames(5);
        t.prefs->setInt(keys::Coins, 5000);
        // Taken after sign-in, so the later checks measure the opening and not what loading the
        // record set.
        const int cases = t.prefs->getInt(keys::CaseCount), exp = t.prefs->getInt(keys::Exp);
        ASSERT_TRUE(t->press("casetab").ok());
        ASSERT_TRUE(t->press("casecard1").ok());
        t.frames(1);
        ASSERT_TRUE(t->press(o.control).ok());
        ASSERT_TRUE(t->press("Yea").ok());
        t.frames(10);
        EXPECT_EQ(t.prefs->getInt(keys::Coins), 5000) << "nothing paid";
        EXPECT_EQ(t.prefs->getInt(keys::CaseCount), cases);
        EXPECT_EQ(t.prefs->getInt(keys::Exp), exp);
        EXPECT_FALSE(t->slot<CaseScript>().get()->opencase);
        // The panel may be absent or hidden; both count as no drops offered.
        Element* ten = t->scene().findByName("tenpan");
        EXPECT_FALSE(ten && ten->shownInHierarchy()) << "no drops offered";
        EXPECT_EQ(t->slot<HistoryRecorder>().get()->queued(), 0u) << "no opening recorded";
        EXPECT_EQ(t->slot<MainMenu>().get()->notetxt.text(),
                  "This device could not save the opening, so nothing was paid.");
        // The list covers the run from launch on, sign-in included, so a payment sent at an
        // earlier step would be found too.
        for (const auto& s : t.http->sent)
            EXPECT_FALSE(s.url.ends_with("/vault/db/getdata5.php")) << "no payment went out";
        bool givenBack = false;
        for (const auto& line : t->log().lines())
            givenBack |= line.find("given back") != std::string::npos;
        EXPECT_TRUE(givenBack);
    }
}

}  // namespace
}  // namespace caseroll
