/*
 * Plays the real game against a live test server and checks that openings, sales and purchases
 * reach the account's stored history. Each test seeds an account, launches and signs in a game,
 * drives it by button presses and frames, then waits for the history queue to drain before it
 * reads the server's store directly. The stored entries come newest first, so comparisons with the
 * order of play run backwards. The later tests interrupt that path, with a server outage, a lost
 * answer or a game that ends with actions still queued.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "cases/case_script.hpp"
#include "cases/quick_open.hpp"
#include "net/history_recorder.hpp"
#include "shop/item_holder.hpp"
#include "shop/knifeshop.hpp"
#include "state/game_data.hpp"
#include "state/pref_keys.hpp"
#include "state/save_data.hpp"
#include "support/backend_test.hpp"
#include "support/play.hpp"
#include "support/seeded_account.hpp"
#include "support/temp_dir.hpp"

namespace caseroll::test {
namespace {

using server::test::BackendTest;

// One action as the server should hold it.
struct Expected {
    // A sale has paid 0 and its proceeds in value; an opening or a purchase has the coins spent in
    // paid and the item's full price in value.
    std::string kind, sprite;
    long long paid, value;
    bool operator==(const Expected&) const = default;
};
// Lets a failed comparison print readably: an opening paid 200 for an item worth 350 shows as
// "open", the sprite, then "-200 +350".
std::ostream& operator<<(std::ostream& out, const Expected& e) {
    return out << e.kind << " " << e.sprite << " -" << e.paid << " +" << e.value;
}

// The balance must cover whole runs: the outage test alone spends 5000 + 200 coins.
SaveData startRecord() {
    SaveData r;
    r.money = 20000;
    r.rank = 3;
    return r;
}

class History : public BackendTest {
protected:
    // A failed read also returns an empty list, which would satisfy the checks for zero entries,
    // so the expectation here is what makes the test fail then.
    std::vector<server::HistoryEntry> stored(const std::string& account) {
        auto page = server().store().history(account, 0, 100);
        EXPECT_TRUE(page);
        return page ? page->entries : std::vector<server::HistoryEntry>{};
    }
};

// A stat drop counts double: a catalogue price of 150 gives 300. A sprite that is not in the
// catalogue gives 0.
long long keptValue(const GameData& data, const std::string& sprite, bool stat) {
    const Knifes* k = catalogueBySprite(data.catalogue, sprite);
    return k ? (stat ? 2LL : 1LL) * k->knifePrice : 0;
}

// A scripted run: the history lists exactly its actions, newest first, and the statistics
// the panel shows add up.
TEST_P(History, AScriptedRunIsListedExactlyAndItsStatisticsAddUp) {
    auto player = seededAccount(server(), "e2e-history-credential-1", startRecord());
    ASSERT_TRUE(player);
    LiveGame g = launch(server().port(), *player, 3);
    ASSERT_TRUE(g.game);
    ASSERT_TRUE(g.signIn());
    const GameData& data = g->data();
    std::vector<Expected> done;  // oldest first
    CaseScript& cs = *g->slot<CaseScript>().get();

    // The last argument keeps the drop when true and sells it when false, so the second opening
    // below adds two actions and this one adds one.
    openCase(g, 1, true);
    {
        const Element* cell = cs.hit2.get();
        ASSERT_TRUE(cell);
        const std::string sprite = cell->image->picture.name;
        // A child element on the winning cell is read as the mark of a stat drop, which doubles
        // the expected value.
        done.push_back({"open", sprite, 200, keptValue(data, sprite, cell->childCount() > 0)});
    }
    ASSERT_TRUE(g.settle());
    openCase(g, 2, false);
    {
        const Element* cell = cs.hit2.get();
        const std::string sprite = cell->image->picture.name;
        done.push_back({"open", sprite, 400, keptValue(data, sprite, cell->childCount() > 0)});
        done.push_back({"sale", sprite, 0, cs.sellcost});
    }
    ASSERT_TRUE(g.settle());
    ASSERT_TRUE(g.press("casetab").ok());
    ASSERT_TRUE(g.press("casecard1").ok());
    g->frame(0.01f);
    ASSERT_TRUE(g.press("open10_1").ok());
    ASSERT_TRUE(g.press("Yea").ok());
    // A copy, so the figures are still there for the sale entries after "sellall" has acted on the
    // controller's own list.
    const auto drops = g->controller<QuickOpen>()->drops;
    ASSERT_EQ(drops.size(), 10u);
    for (const auto& d : drops) done.push_back({"open", d.opening.sprite, 200, d.value});
    ASSERT_TRUE(g.press("sellall").ok());
    // All ten openings come before all ten sales, because the entries are later compared by
    // position.
    for (const auto& d : drops) done.push_back({"sale", d.opening.sprite, 0, d.opening.sellcost});
    ASSERT_TRUE(g.settle());
    // Everything else has been sold by now, so index 0 is the drop kept from the first opening. It
    // is copied before the sale removes it.
    const auto kept = progressOf(g).items.at(0);
    sellItem(g, 0);
    done.push_back({"sale", std::get<0>(kept), 0, std::get<1>(kept) / 2});
    // One purchase in the shop: its coins count as spent, its item as received.
    ASSERT_TRUE(g.press("casetab").ok());
    ASSERT_TRUE(g.press("shopsubtab").ok());
    {
        ItemHolder* card = g->slot<Knifeshop>()->cardById(8);
        ASSERT_TRUE(card);
        // The price paid is measured from the balance, so the test needs no fixed shop price.
        const int before = progressOf(g).coins;
        const Button b = *card->element().button;
        ASSERT_TRUE(g->invoke(b.op, b.arg, &card->element()).ok());
        ASSERT_TRUE(g.pressShown("butbuy").ok());
        const Knifes& k = data.catalogue.at(8);
        done.push_back({"buy", k.SpriteName, before - progressOf(g).coins, k.knifePrice});
        ASSERT_GT(done.back().paid, 0);
    }
    ASSERT_TRUE(historyDrained(g));

    const auto entries = stored(player->id);
    // 25 actions in all: 1 + 2 + 10 + 10 + 1 + 1. The assertion also guards the indexing in the
    // loop below.
    ASSERT_EQ(entries.size(), done.size());
    long long spent = 0, value = 0, sold = 0, openingValue = 0;
    for (std::size_t i = 0; i < done.size(); ++i) {
        // Reverses the order: with 25 entries, done[0] is compared with entries[24].
        const auto& e = entries[done.size() - 1 - i];
        EXPECT_EQ((Expected{e.kind, e.sprite, e.paid, e.value}), done[i]) << i;
        spent += done[i].paid;
        // Received items count at half their value, halved one by one: two items worth 101 add 50
        // each, 100 in all, not 101. Sales count in full.
        if (done[i].kind == "sale")
            sold += done[i].value;
        else
            value += done[i].value / 2;
        if (done[i].kind == "open") openingValue += done[i].value / 2;
    }
    // Relies on the purchase being the last action pushed; an action added after it would break
    // the split between cases and shop.
    const long long shop = done.back().paid;
    EXPECT_EQ(spent, 200 + 400 + 10 * 200 + shop);

    ASSERT_TRUE(g.press("profiletab").ok());
    ASSERT_TRUE(g.press("historybut").ok());
    ASSERT_TRUE(g.settle());
    auto label = [&](const char* name) { return ElementRef(g->scene().findByName(name)).text(); };
    EXPECT_TRUE(g.shown("historypan"));
    // rfind from position 0 tests for a prefix only. The 12 openings are two single ones and the
    // batch of ten.
    EXPECT_EQ(label("historystat0").rfind("Openings: 12", 0), 0u) << label("historystat0");
    EXPECT_EQ(label("historystat1"), "Coins spent: " + std::to_string(spent) + " (cases " +
                                         std::to_string(spent - shop) + ", shop " +
                                         std::to_string(shop) + ", contracts 0)");
    EXPECT_EQ(label("historystat2"), "Value received (sale value): " + std::to_string(value) +
                                         " (cases " + std::to_string(openingValue) + ", shop " +
                                         std::to_string(value - openingValue) + ", contracts 0)");
    // Only a gain needs an explicit plus sign, since to_string writes the minus itself and zero
    // has no sign.
    EXPECT_EQ(label("historystat3"),
              "Net coins: " + std::string(sold > spent ? "+" : "") + std::to_string(sold - spent) +
                  " (sales " + std::to_string(sold) + " - spent " + std::to_string(spent) + ")");
    EXPECT_NE(label("historyrow1").find("Sold: "), std::string::npos) << label("historyrow1");
    EXPECT_EQ(label("historypage"), "Page 1 / 3");
    ASSERT_TRUE(g.press("historynext").ok());
    ASSERT_TRUE(g.settle());
    EXPECT_EQ(label("historypage"), "Page 2 / 3");
    EXPECT_TRUE(g.shown("historyprev"));
}

// Actions made while the server is down wait in the queue and arrive once it is back; a
// batch whose answer was lost is sent again and still stored once.
TEST_P(History, PostsQueuedDuringAnOutageArriveOnceItIsBackNoneTwice) {
    auto player = seededAccount(server(), "e2e-history-credential-2", startRecord());
    ASSERT_TRUE(player);
    LiveGame g = launch(server().port(), *player, 4);
    ASSERT_TRUE(g.game);
    ASSERT_TRUE(g.signIn());

    // Stopped only after the sign-in, so the game already has its session when the posts start to
    // fail. The store can still be read directly.
    server().stopListening();
    openCase(g, 3, false);
    openCase(g, 1, true);
    for (int i = 0; i < 100; ++i) g->frame(0.05f);
    const HistoryRecorder& rec = *g->slot<HistoryRecorder>().get();
    EXPECT_EQ(rec.queued(), 3u) << "two openings and a sale wait";
    EXPECT_EQ(stored(player->id).size(), 0u);

    // The first post that gets through loses its answer on the way back.
    bool lost = false;
    // Acts only on a post the server has already answered with success, so the batch is stored
    // while the game sees an error. The flag limits this to one post, and the resend gets through.
    g.http->answer = [&lost](const WatchedHttp::Sent& s, HttpRequest& r) {
        if (s.url.ends_with("/services/history") && s.method == "POST" && r.ok() && !lost) {
            lost = true;
            r.error = "connection reset";
            r.body.clear();
        }
    };
    ASSERT_TRUE(server().listenAgain());
    ASSERT_TRUE(g.press("reconnect").ok());
    ASSERT_TRUE(historyDrained(g));
    EXPECT_TRUE(lost);
    EXPECT_GE(g.http->sentTo("/services/history"), 2u);
    const auto entries = stored(player->id);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].kind, "open");
    EXPECT_EQ(entries[0].caseNumber, 1);
    EXPECT_EQ(entries[1].kind, "sale");
    EXPECT_EQ(entries[2].caseNumber, 3);
    EXPECT_EQ(entries[2].paid, 5000);
    // The tallies are checked as well as the entries, since a resent batch could be counted twice
    // there even if its entries were stored once.
    auto tallies = server().store().historyTallies(player->id);
    ASSERT_TRUE(tallies);
    long long openings = 0;
    for (const auto& t : tallies->tallies)
        if (t.kind == "open") openings += t.count;
    EXPECT_EQ(openings, 2) << "the resent batch counted once";
}

// Actions still queued when the game ends are kept in the data folder: the next launch posts
// them for the account that made them, never for another one signed in on the same device.
TEST_P(History, ActionsQueuedAtTheEndArePostedAfterTheNextLaunchForTheirOwnAccount) {
    auto player = seededAccount(server(), "e2e-history-credential-3", startRecord());
    auto other = seededAccount(server(), "e2e-history-credential-4", startRecord());
    ASSERT_TRUE(player && other);
    // Declared ahead of the games so that the folder outlives each of them.
    server::test::TempDir dir;
    const std::string outbox = (dir.path() / "outbox.json").string();
    {
        // The inner scope ends this game with its action still queued, leaving the data folder as
        // the only link to the next launch.
        LiveGame g = launch(server().port(), *player, 4, outbox);
        ASSERT_TRUE(g.game && g.signIn());
        server().stopListening();
        openCase(g, 1, true);
        for (int i = 0; i < 20; ++i) g->frame(0.05f);
        EXPECT_EQ(g->slot<HistoryRecorder>().get()->queued(), 1u);
    }
    ASSERT_TRUE(server().listenAgain());
    {
        LiveGame g = launch(server().port(), *other, 5, outbox);
        ASSERT_TRUE(g.game && g.signIn());
        // The queue may drain or still hold the first account's entry; either is accepted, as long
        // as nothing is stored for the other account.
        ASSERT_TRUE(historyDrained(g) || g->slot<HistoryRecorder>().get()->queued() == 1u);
        EXPECT_EQ(stored(other->id).size(), 0u) << "not posted for another account";
    }
    // Signs in again with the first credential instead of seeding, so the entries are looked up
    // under the same account as before.
    auto session = server().signIn("e2e-history-credential-3");
    ASSERT_TRUE(session);
    LiveGame g = launch(server().port(), *session, 6, outbox);
    ASSERT_TRUE(g.game && g.signIn());
    ASSERT_TRUE(historyDrained(g));
    const auto entries = stored(player->id);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].kind, "open");
    EXPECT_EQ(entries[0].paid, 200);
    while (!g->historyQueue()->durable()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The wait above lets pending writes of the queue finish, so the check sees the final state of
    // the folder.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "history-queue.json")) << "all posted";
}

INSTANTIATE_TEST_SUITE_P(Backends, History, server::test::allBackends(),
                         server::test::backendParamName);

}  // namespace
}  // namespace caseroll::test
