#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "cases/case_script.hpp"
#include "inventory/save_weapon.hpp"
#include "menu/main_menu.hpp"
#include "net/history_recorder.hpp"
#include "state/player_state.hpp"
#include "state/save_data.hpp"
#include "support/backend_test.hpp"
#include "support/play.hpp"
#include "support/seeded_account.hpp"
#include "support/temp_dir.hpp"

namespace caseroll::test {
namespace {

using server::test::BackendTest;

const char* kCredential = "e2e-history-crash-credential";

// Both files of the data folder on disk, as they are at the moment of a kill.
void onDisk(LiveGame& g) {
    while (!g->outbox()->durable() || !g->historyQueue()->durable())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class HistoryAfterACrash : public BackendTest {};

// The game ends at a moment of an opening; the next launch offers it again and it is kept.
// The history holds that opening once, with what was paid for it.
TEST_P(HistoryAfterACrash, AnOpeningEndedMidwayIsListedOnceAsPaid) {
    const struct {
        const char* what;
        bool stopped;  // the strip had stopped (and the opening was recorded) when it ended
    } moments[] = {
        {"while the strip rolls", false},
        {"between the stop and the keep", true},
    };
    for (const auto& m : moments) {
        SCOPED_TRACE(m.what);
        SaveData start;
        start.money = 20000;
        start.rank = 3;
        const std::string credential =
            std::string(kCredential) + (m.stopped ? "-stopped" : "-rolling");
        auto player = seededAccount(server(), credential, start);
        ASSERT_TRUE(player);
        server::test::TempDir dir;
        const std::string outbox = (dir.path() / "outbox.json").string();
        {
            LiveGame g = launch(server().port(), *player, 7, outbox);
            ASSERT_TRUE(g.game && g.signIn());
            ASSERT_TRUE(g.press("casetab").ok());
            ASSERT_TRUE(g.press("casecard1").ok());
            ASSERT_TRUE(g.press("open1").ok());
            if (g.shown("Yea")) {
                ASSERT_TRUE(g.press("Yea").ok());
            }
            CaseScript& cs = *g->slot<CaseScript>().get();
            for (int i = 0; i < 20; ++i) g->frame(0.01f);
            if (m.stopped)
                for (int i = 0; i < 20000 && !cs.wasPlayedDrop; ++i) g->frame(0.01f);
            ASSERT_EQ(cs.wasPlayedDrop, m.stopped);
            ASSERT_TRUE(g.settle());
            onDisk(g);
        }
        auto session = server().signIn(credential);
        ASSERT_TRUE(session);
        LiveGame g = launch(server().port(), *session, 8, outbox);
        ASSERT_TRUE(g.game && g.signIn());
        CaseScript& cs = *g->slot<CaseScript>().get();
        ASSERT_TRUE(cs.opencase) << "the opening is offered again";
        for (int i = 0; i < 20000 && !cs.wasPlayedDrop; ++i) g->frame(0.01f);
        ASSERT_TRUE(cs.wasPlayedDrop);
        ASSERT_TRUE(g.press("savebttn").ok());
        ASSERT_TRUE(historyDrained(g));

        auto page = server().store().history(player->id, 0, 100);
        ASSERT_TRUE(page);
        ASSERT_EQ(page->entries.size(), 1u);
        EXPECT_EQ(page->entries[0].kind, "open");
        EXPECT_EQ(page->entries[0].paid, 200);
    }
}

std::optional<std::string> fileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Puts a file back as it was; nothing for a file that was not there.
void putBack(const std::filesystem::path& p, const std::optional<std::string>& text) {
    if (text)
        std::ofstream(p, std::ios::binary) << *text;
    else
        std::filesystem::remove(p);
}

// A sale writes the record's outbox and the history's queue; the game ends right after it
// with only one of the two writes on disk, or later with both. Whichever it is, the history
// holds the sale exactly when the record no longer holds the item.
TEST_P(HistoryAfterACrash, ASaleIsListedExactlyWhenTheRecordShowsIt) {
    const struct {
        const char* what;
        bool outboxLands, queueLands;
        bool later;  // frames run after the sale before the end
    } moments[] = {
        {"the outbox on disk, the queue not", true, false, false},
        {"the queue on disk, the outbox not", false, true, false},
        {"both on disk", true, true, true},
    };
    int n = 0;
    for (const auto& m : moments) {
        SCOPED_TRACE(m.what);
        SaveData start;
        start.money = 20000;
        start.rank = 3;
        const std::string credential = std::string(kCredential) + "-sale-" + std::to_string(n++);
        auto player = seededAccount(server(), credential, start);
        ASSERT_TRUE(player);
        server::test::TempDir dir;
        const auto outbox = dir.path() / "outbox.json";
        const auto queue = dir.path() / "history-queue.json";
        std::size_t items = 0;
        {
            LiveGame g = launch(server().port(), *player, 7, outbox.string());
            ASSERT_TRUE(g.game && g.signIn());
            openCase(g, 1, true);
            ASSERT_TRUE(historyDrained(g));
            onDisk(g);
            const auto outboxBefore = fileText(outbox), queueBefore = fileText(queue);
            // Nothing reaches the server from here on: the sale lives in the two files only.
            server().stopListening();
            ASSERT_TRUE(g.press("invtab").ok());
            SaveWeapon& inv = *g->slot<SaveWeapon>().get();
            ASSERT_EQ(inv.itemHolderList.size(), 1u);
            Element* card = inv.itemHolderList[0].get();
            ASSERT_TRUE(card && card->button);
            const Button b = *card->button;
            ASSERT_TRUE(g->invoke(b.op, b.arg, card).ok());
            ASSERT_TRUE(g.pressShown("sellbtn").ok());
            if (m.later)
                for (int i = 0; i < 10; ++i) {
                    onDisk(g);
                    g->frame(0.01f);
                }
            onDisk(g);
            g.game.reset();
            if (!m.outboxLands) putBack(outbox, outboxBefore);
            if (!m.queueLands) putBack(queue, queueBefore);
            items = m.outboxLands ? 0 : 1;
        }
        ASSERT_TRUE(server().listenAgain());
        auto session = server().signIn(credential);
        ASSERT_TRUE(session);
        LiveGame g = launch(server().port(), *session, 8, outbox.string());
        ASSERT_TRUE(g.game && g.signIn());
        ASSERT_TRUE(historyDrained(g));
        EXPECT_EQ(playerState(*g.game).items().size(), items);
        auto page = server().store().history(player->id, 0, 100);
        ASSERT_TRUE(page);
        std::size_t sales = 0, openings = 0;
        for (const auto& e : page->entries) {
            sales += e.kind == "sale";
            openings += e.kind == "open";
        }
        EXPECT_EQ(openings, 1u);
        EXPECT_EQ(sales, 1 - items) << "the history lists the sale once exactly when it was made";
    }
}

// A history queue the last run left damaged: the file is set aside whole, the player reads
// that and where it is kept, and every action in it that still reads is posted.
TEST_P(HistoryAfterACrash, ADamagedQueueIsSetAsideAndThePlayerIsTold) {
    SaveData start;
    start.money = 20000;
    start.rank = 3;
    auto player = seededAccount(server(), std::string(kCredential) + "-damaged", start);
    ASSERT_TRUE(player);
    const auto entry = [&](const std::string& id) {
        return "{\"account\":\"" + player->id + "\",\"entry\":{\"id\":\"" + id +
               "\",\"kind\":\"sale\",\"at\":1700000000,\"case\":-1,\"sprite\":\"k1\","
               "\"name\":\"K\",\"rarity\":\"Common\",\"stattrack\":false,\"paid\":0,"
               "\"value\":5}}";
    };
    const std::string whole = "{\"format\":1,\"entries\":[" + entry("q-1") + "]}";
    const struct {
        const char* what;
        std::string text;
        std::string why;
        std::size_t posted;
    } files[] = {
        {"truncated", whole.substr(0, whole.size() / 2), "not a readable history queue", 0},
        {"garbled", std::string("\x00\xff{\"format\":1,\"ent", 18), "not a readable history queue",
         0},
        {"one action among two that does not read",
         "{\"format\":1,\"entries\":[" + entry("q-2") + ",42]}", "1 of its actions do not read", 1},
    };
    std::size_t posted = 0;
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        server::test::TempDir dir;
        const auto queue = dir.path() / "history-queue.json";
        std::ofstream(queue, std::ios::binary) << f.text;
        auto session = server().signIn(std::string(kCredential) + "-damaged");
        ASSERT_TRUE(session);
        LiveGame g = launch(server().port(), *session, 9, (dir.path() / "outbox.json").string());
        ASSERT_TRUE(g.game && g.signIn());
        ASSERT_TRUE(historyDrained(g));
        const std::string aside = queue.string() + ".damaged";
        EXPECT_EQ(fileText(aside), f.text) << "set aside whole";
        EXPECT_EQ(g->slot<MainMenu>().get()->notetxt.text(),
                  "The history waiting to be sent from this device was damaged, so some actions "
                  "may be missing from your history: " +
                      f.why + ". The file is kept as " + aside + ".");
        posted += f.posted;
        auto page = server().store().history(player->id, 0, 100);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->entries.size(), posted);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, HistoryAfterACrash, server::test::allBackends(),
                         server::test::backendParamName);

}  // namespace
}  // namespace caseroll::test
