/*
 * Drives a launched game through its own controls and reads back the resulting progress. The
 * helpers share the LiveGame: openCase and sellItem change its state, progressOf takes a snapshot
 * to compare across launches, and historyDrained waits for the history to be posted. A failed
 * ASSERT ends only the helper it is in, so the calling test runs on unless it checks for a fatal
 * failure itself.
 */
#include "support/play.hpp"
#include "state/player_state.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include "cases/case_script.hpp"
#include "inventory/save_weapon.hpp"
#include "net/history_recorder.hpp"
#include "state/pref_keys.hpp"

namespace caseroll::test {

std::ostream& operator<<(std::ostream& out, const Progress& p) {
    out << "coins " << p.coins << ", rank " << p.rank << ", exp " << p.exp << ", cases " << p.cases
        << ", items [";
    for (const auto& [sprite, value, stat] : p.items)
        out << " " << sprite << ":" << value << (stat ? "*" : "");
    return out << " ]";
}

Progress progressOf(LiveGame& g) {
    Progress p;
    p.coins = g.prefs->getInt(keys::Coins);
    p.rank = g.prefs->getInt(keys::Rank);
    p.exp = g.prefs->getInt(keys::Exp);
    p.cases = g.prefs->getInt(keys::CaseCount);
    // Items keep the inventory's order, and Progress compares them as a vector, so the same items
    // in another order count as different.
    for (const InvWeapon& w : playerState(*g.game).items().all())
        p.items.emplace_back(w.SpriteName, w.knifePrice, w.stattrack);
    return p;
}

void openCase(LiveGame& g, int k, bool keep) {
    const std::string n = std::to_string(k);
    ASSERT_TRUE(g.press("casetab").ok());
    ASSERT_TRUE(g.press("casecard" + n).ok());
    ASSERT_TRUE(g.press("open" + n).ok());
    // With the pass the roll starts at once; otherwise the price is confirmed first.
    if (g.shown("Yea")) {
        ASSERT_TRUE(g.press("Yea").ok());
    }
    CaseScript& cs = *g->slot<CaseScript>().get();
    // At most 20000 frames of 0.01 s, about 200 s of game time; the assertion after the loop tells
    // a finished roll from a spent cap.
    for (int i = 0; i < 20000 && !cs.wasPlayedDrop; ++i) g->frame(0.01f);
    ASSERT_TRUE(cs.wasPlayedDrop);
    ASSERT_TRUE(g.press(keep ? "savebttn" : "sellbttn").ok());
}

void sellItem(LiveGame& g, std::size_t i) {
    ASSERT_TRUE(g.press("invtab").ok());
    SaveWeapon& inv = *g->slot<SaveWeapon>().get();
    ASSERT_LT(i, inv.itemHolderList.size());
    Element* card = inv.itemHolderList[i].get();
    ASSERT_TRUE(card && card->button);
    // Copied so that op and arg stay usable whatever the press does to the card.
    const Button b = *card->button;
    ASSERT_TRUE(g->invoke(b.op, b.arg, card).ok());
    ASSERT_TRUE(g.pressShown("sellbtn").ok());
    g->frame(0.01f);
}

bool historyDrained(LiveGame& g) {
    const HistoryRecorder* rec = g->slot<HistoryRecorder>().get();
    // Each round adds 1 s of game time after settling, so 100 rounds outlast several retry waits.
    // Without a recorder the loop is skipped and the result is false.
    for (int i = 0; i < 100 && rec; ++i) {
        if (!g.settle()) return false;
        if (rec->queued() == 0 && !rec->posting()) return true;
        // A failed post waits up to half a minute of game time before its next try.
        for (int s = 0; s < 10; ++s) g->frame(0.1f);
    }
    return false;
}

}  // namespace caseroll::test
