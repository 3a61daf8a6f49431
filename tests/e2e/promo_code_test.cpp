/*
 * Checks promo codes from the game's entry field to the server and back. The server is set up with
 * codes in two slots; a test seeds an account, signs in, redeems a code and then reads the note
 * shown, the coins and the number of requests sent. The account must be seeded before signedIn(),
 * which signs in with the same credential.
 */
#include <gtest/gtest.h>

#include "state/pref_keys.hpp"
#include "support/backend_test.hpp"
#include "support/live_game.hpp"
#include "support/seeded_account.hpp"

namespace caseroll::test {
namespace {

const char* kCredential = "e2e-device-credential-promo";
// The server's settings and the tests share these constants, so the text typed in the game is the
// text the server holds.
const char* kFirstSlotCode = "SPRING-FIRST";
const char* kLastSlotCode = "WINTER-LAST";

// The server's first slot ("4", 5,000 coins) and last slot ("25", 30,000 coins) hold codes.
class PromoCodes : public server::test::BackendTest {
protected:
    void configure(server::Settings& s) override {
        s.promo["4"] = kFirstSlotCode;
        s.promo["25"] = kLastSlotCode;
    }
    LiveGame signedIn() {
        auto p = server().signIn(kCredential);
        EXPECT_TRUE(p);
        // Hands back an empty LiveGame after a failed sign-in; the tests stop on a null g.game.
        if (!p) return {};
        LiveGame g = launch(server().port(), *p);
        EXPECT_TRUE(g.game && g.signIn());
        return g;
    }
    // Opens the code entry, types the code and sends it, then waits for the chain to end.
    static std::string redeem(LiveGame& g, const std::string& code) {
        EXPECT_TRUE(g.press("promobut").ok());
        ElementRef(g->scene().findByName("inputpromooj")).setText(code);
        EXPECT_TRUE(g.press("sendpromo").ok());
        EXPECT_TRUE(g.settle());
        // Read only after settle(), when the last answer of the chain has set the note.
        return ElementRef(g->scene().findByName("notetxt")).text();
    }
    static std::string okNote(int coins) {
        return "Congratulations! You have successfully used your promotional code! + " +
               std::to_string(coins);
    }
};

TEST_P(PromoCodes, ACodeInTheLastSlotTakesFifteenRequests) {
    SaveData start;
    start.money = 100;
    ASSERT_TRUE(seededAccount(server(), kCredential, start));
    LiveGame g = signedIn();
    ASSERT_TRUE(g.game);
    EXPECT_EQ(redeem(g, kLastSlotCode), okNote(30000));
    // The game asks slot by slot, one request each, so a match in the last slot costs 15 requests
    // and one in the first slot costs 1.
    EXPECT_EQ(g.http->sentTo("/vault/db/getdata6.php"), 15u);
    // The 100 seeded coins plus the 30,000 of the last slot.
    EXPECT_EQ(g.prefs->getInt(keys::Coins), 30100);
}

TEST_P(PromoCodes, ACodeRedeemedTwiceIsRefusedAlsoAfterARelaunch) {
    SaveData start;
    start.money = 100;
    ASSERT_TRUE(seededAccount(server(), kCredential, start));
    const std::string used = "You have already used this promotional code.";
    {
        // The block ends this game before the relaunch, so the second part sees only what was
        // saved.
        LiveGame g = signedIn();
        ASSERT_TRUE(g.game);
        EXPECT_EQ(redeem(g, kFirstSlotCode), okNote(5000));
        EXPECT_EQ(g.http->sentTo("/vault/db/getdata6.php"), 1u);
        EXPECT_EQ(g.prefs->getInt(keys::Coins), 5100);
        EXPECT_EQ(redeem(g, kFirstSlotCode), used);
        // Still 100 + 5,000: the refused second try adds nothing.
        EXPECT_EQ(g.prefs->getInt(keys::Coins), 5100);
        EXPECT_FALSE(g.shown("errorpan"));
    }
    LiveGame back = signedIn();
    ASSERT_TRUE(back.game);
    EXPECT_EQ(back.prefs->getInt(keys::Coins), 5100) << "the reward was saved";
    EXPECT_EQ(redeem(back, kFirstSlotCode), used);
    EXPECT_EQ(back.prefs->getInt(keys::Coins), 5100);
    EXPECT_EQ(redeem(back, kLastSlotCode), okNote(30000)) << "another code still pays";
}

INSTANTIATE_TEST_SUITE_P(Backends, PromoCodes, server::test::allBackends(),
                         server::test::backendParamName);

}  // namespace
}  // namespace caseroll::test
