#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "cases/case_script.hpp"
#include "online/history_recorder.hpp"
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
            CaseScript& cs = *g->slots.cs.get();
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
        CaseScript& cs = *g->slots.cs.get();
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

INSTANTIATE_TEST_SUITE_P(Backends, HistoryAfterACrash, server::test::allBackends(),
                         server::test::backendParamName);

}  // namespace
}  // namespace caseroll::test
