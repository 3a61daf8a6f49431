/*
 * Redeems promotional codes through the main menu against a fake HTTP backend and checks what was
 * asked, paid, shown and saved. The fixture's handler answers slot requests from codes,
 * failingSlot and record; a test fills these, signs in, sends a code and runs frames so the chain
 * of requests can advance. Results are read from the sent requests, the coin preference, the note
 * and the player state. The record has to be filled before sign-in, while the other two may change
 * between attempts.
 */
#include <gtest/gtest.h>

#include <map>

#include "menu/main_menu.hpp"
#include "state/player_state.hpp"
#include "state/pref_keys.hpp"
#include "state/save_data.hpp"
#include "support/test_game.hpp"

namespace caseroll {
namespace {

// The slots in the order they must be asked. A prefix of this array is the expected request list:
// a match at index 2 means 4, 5 and 9 were asked and nothing after.
const char* kOrder[15] = {"4",  "5",   "9",   "10",  "14",  "15",  "19", "20",
                          "24", "015", "115", "125", "135", "145", "25"};

std::string field(const FakeHttp::Sent& s, std::string_view name) {
    for (const auto& [k, v] : s.fields)
        if (k == name) return v;
    return "<absent>";
}

// The size test must come first: for a text shorter than the tail the unsigned subtraction would
// wrap round and compare would throw out_of_range.
bool endsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A signed-in player with a backend whose slots hold `codes`; every other slot answers a text
// nobody types.
class Promo : public ::testing::Test {
protected:
    void SetUp() override {
        t = test::startedGame();
        ASSERT_TRUE(t.game);
        // The handler reads the fixture's members when a request arrives, not when it is
        // installed, so a test can swap codes or failingSlot between attempts.
        t.http->handler = [this](const FakeHttp::Sent& s, HttpRequest& r) {
            if (endsWith(s.url, "/vault/db/getdata6.php")) {
                const std::string slot = field(s, "Promo");
                // Failure is tested before the codes, so a failing slot reports an error even when
                // a code is set for it.
                if (slot == failingSlot) {
                    r.error = "Couldn't connect to server";
                    return;
                }
                auto it = codes.find(slot);
                r.body = it != codes.end() ? it->second : "unused-" + slot;
            } else if (endsWith(s.url, "/vault/db/lognew3.php")) {
                r.body = record;
            }
        };
    }

    void signIn() {
        ASSERT_TRUE(t->press("podklbut").ok());
        t.frames(5);
        ASSERT_TRUE(t->slot<MainMenu>());
    }
    ElementRef named(const char* name) { return ElementRef(t->scene().findByName(name)); }
    void type(const std::string& code) { named("inputpromooj").setText(code); }
    // Opens the entry, types the code and sends it, as the player does.
    void send(const std::string& code, int frames = 40) {
        // The default of 40 frames lets a chain through all fifteen slots finish; a small count
        // returns while requests are still under way.
        ASSERT_TRUE(t->press("promobut").ok());
        type(code);
        ASSERT_TRUE(t->press("sendpromo").ok());
        t.frames(frames);
    }
    std::vector<std::string> slotsAsked() const {
        std::vector<std::string> out;
        for (const auto& s : t.http->sent)
            if (endsWith(s.url, "/vault/db/getdata6.php")) out.push_back(field(s, "Promo"));
        return out;
    }
    std::vector<const FakeHttp::Sent*> saves() const {
        std::vector<const FakeHttp::Sent*> out;
        for (const auto& s : t.http->sent)
            if (endsWith(s.url, "/vault/db/getdata5.php")) out.push_back(&s);
        return out;
    }
    int coins() const { return t.prefs->getInt(keys::Coins); }
    std::string noteText() { return named("notetxt").text(); }
    void expectEntryClosed() {
        EXPECT_TRUE(named("promobut").shown());
        EXPECT_FALSE(named("progbar").shown());
        EXPECT_FALSE(named("inputpromooj").shown());
    }

    test::TestGame t;
    std::map<std::string, std::string> codes;
    std::string failingSlot;
    std::string record;
};

TEST_F(Promo, EachSlotIsAskedInOrderAndPaysItsOwnReward) {
    const int reward[15] = {5000,  5000,  5000,  5000,  10000, 10000, 10000, 10000,
                            20000, 15000, 15000, 15000, 15000, 15000, 30000};
    for (std::size_t k = 0; k < 15; ++k) {
        SCOPED_TRACE(kOrder[k]);
        // Builds a new game for each slot, so coins and the sent list start from nothing; the
        // first pass replaces the game made by the framework's own SetUp call.
        SetUp();
        codes = {{kOrder[k], "WINTER"}};
        signIn();
        send("WINTER");
        const std::vector<std::string> asked = slotsAsked();
        EXPECT_EQ(asked, std::vector<std::string>(kOrder, kOrder + k + 1));
        for (const auto& s : t.http->sent)
            if (endsWith(s.url, "/vault/db/getdata6.php")) {
                EXPECT_EQ(s.method, "POST");
                ASSERT_EQ(s.fields.size(), 2u);
                EXPECT_EQ(s.fields[0].first, "Promo");
                EXPECT_EQ(s.fields[1], (std::pair<std::string, std::string>{"Idpromo", "1"}));
                EXPECT_EQ(s.url, t->data().settings.backend + "/vault/db/getdata6.php");
            }
        EXPECT_EQ(coins(), reward[k]);
        EXPECT_EQ(named("moneytxt").text(), std::to_string(reward[k]));
        EXPECT_EQ(noteText(),
                  "Congratulations! You have successfully used your promotional code! + " +
                      std::to_string(reward[k]));
        EXPECT_TRUE(named("Note").shown());
        expectEntryClosed();
    }
}

TEST_F(Promo, TheFirstMatchingSlotWinsOverALaterRicherOne) {
    // Slot 10 is fourth in the order and slot 25 last. The chain stops at the fourth request and
    // pays 5000, not the 30000 of slot 25.
    codes = {{"10", "SAME"}, {"25", "SAME"}};
    signIn();
    send("SAME");
    EXPECT_EQ(slotsAsked().size(), 4u);
    EXPECT_EQ(coins(), 5000);
}

TEST_F(Promo, ARedeemedCodeIsSavedAndCannotBeUsedTwice) {
    codes = {{"015", "ONCE"}};
    signIn();
    send("ONCE");
    ASSERT_EQ(coins(), 15000);
    ASSERT_EQ(playerState(*t.game).promoCodes(), (std::vector<promolist>{{1, "ONCE"}}));
    // The redeem is posted to the backend with the new balance and the code in the record.
    ASSERT_EQ(saves().size(), 1u);
    // The balance travels twice, as a form field and inside the saved record, and both must
    // already include the reward.
    EXPECT_EQ(field(*saves()[0], "Coins"), "15000");
    auto saved = fromJson(field(*saves()[0], "SaveFile"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->promo, (std::vector<promolist>{{1, "ONCE"}}));
    EXPECT_EQ(saved->money, 15000);

    send("ONCE");
    EXPECT_EQ(noteText(), "You have already used this promotional code.");
    EXPECT_EQ(coins(), 15000);
    EXPECT_EQ(playerState(*t.game).promoCodes().size(), 1u);
    EXPECT_EQ(saves().size(), 1u) << "nothing changed, nothing saved";
    expectEntryClosed();
}

TEST_F(Promo, TheRedeemedListComesBackWithTheRecordAndHoldsCodesNotSlots) {
    // The record is served at sign-in, so it is filled before that; its money and redeemed list
    // become the player's state.
    SaveData r;
    r.money = 100;
    r.promo = {{1, "AUTUMN"}};
    record = toJson(r);
    codes = {{"4", "AUTUMN"}};
    signIn();
    ASSERT_EQ(coins(), 100);
    send("AUTUMN");
    EXPECT_EQ(noteText(), "You have already used this promotional code.");
    EXPECT_EQ(coins(), 100);
    EXPECT_TRUE(saves().empty());

    // The slot's code changed on the backend: the new one pays although the slot paid before.
    codes = {{"4", "SPRING"}};
    send("SPRING");
    EXPECT_EQ(coins(), 5100);
    EXPECT_EQ(playerState(*t.game).promoCodes(),
              (std::vector<promolist>{{1, "AUTUMN"}, {1, "SPRING"}}));
}

TEST_F(Promo, AnUnknownCodeAsksAllFifteenSlotsThenSaysSo) {
    // Slot 4 holds the same word in lower case, so a comparison that ignored case would stop at
    // the first request instead of going on to the fifteenth.
    codes = {{"4", "winter"}};
    signIn();
    send("WINTER");  // case-sensitive
    EXPECT_EQ(slotsAsked(), std::vector<std::string>(kOrder, kOrder + 15));
    EXPECT_EQ(noteText(), "There is no such promotional code.");
    EXPECT_TRUE(t->log().contains("null"));
    EXPECT_EQ(coins(), 0);
    EXPECT_TRUE(saves().empty());
    expectEntryClosed();
    t.frames(20);
    EXPECT_EQ(slotsAsked().size(), 15u) << "the chain ended";
}

TEST_F(Promo, AFailedRequestEndsTheChainAndOffersTheEntryAgain) {
    // The code sits in the last slot and slot 14 is fifth in the order, so the chain breaks after
    // five requests, long before it could match.
    codes = {{"25", "LATE"}};
    failingSlot = "14";
    signIn();
    const std::string before = noteText();
    send("LATE");
    EXPECT_EQ(slotsAsked(), std::vector<std::string>(kOrder, kOrder + 5));
    EXPECT_TRUE(t->log().contains("ОшибкаCouldn't connect to server"));
    EXPECT_EQ(noteText(), before) << "no note";
    EXPECT_EQ(coins(), 0);
    expectEntryClosed();

    failingSlot.clear();
    send("LATE");
    EXPECT_EQ(coins(), 30000) << "a new attempt runs the whole chain again";
}

TEST_F(Promo, WhileCheckingTheControlsAreHiddenAndOnlyOneChainRuns) {
    codes = {{"9", "RUN"}};
    signIn();
    // Held requests get no answer, which keeps the chain at its first slot. SendPromoCode is
    // invoked directly because a second press would have to hit a control that is already hidden.
    t.http->hold = true;
    ASSERT_TRUE(t->press("promobut").ok());
    type("RUN");
    ASSERT_TRUE(t->invoke("MainMenu.SendPromoCode", "").ok());
    ASSERT_TRUE(t->invoke("MainMenu.SendPromoCode", "").ok());
    t.frames(3);
    EXPECT_TRUE(named("progbar").shown());
    EXPECT_FALSE(named("sendpromo").shown());
    EXPECT_FALSE(named("promobut").shown());
    EXPECT_EQ(slotsAsked().size(), 1u);
    t.http->hold = false;
    t.frames(10);
    EXPECT_EQ(slotsAsked().size(), 3u);
    EXPECT_EQ(coins(), 5000);
}

TEST_F(Promo, TheTypedTextIsReadAgainAtEveryStep) {
    codes = {{"9", "THIRD"}};
    signIn();
    send("FIRST", 2);  // the first answer is in, the second request under way
    // Slot 9 is the third asked. The text is replaced while the second request is under way, so
    // the match proves that the comparison uses the field's current text, not the one sent at the
    // start.
    type("THIRD");
    t.frames(10);
    EXPECT_EQ(slotsAsked().size(), 3u);
    EXPECT_EQ(coins(), 5000);
}

TEST_F(Promo, NothingTypedPaysNothing) {
    // A slot that answers nothing holds no code.
    codes = {{"4", ""}, {"5", ""}};
    signIn();
    send("");
    EXPECT_TRUE(slotsAsked().empty());
    EXPECT_EQ(noteText(), "Enter a promotional code.");
    EXPECT_TRUE(named("sendpromo").shown()) << "the entry stays open";

    send("SOMETHING", 1);
    // From here the typed text and the answer of slot 5 are both empty. That equality must not
    // count as a match, so the chain goes on through all fifteen slots.
    type("");  // cleared while the chain runs
    t.frames(40);
    EXPECT_EQ(slotsAsked().size(), 15u);
    EXPECT_EQ(coins(), 0);
    EXPECT_EQ(noteText(), "There is no such promotional code.");
}

}  // namespace
}  // namespace caseroll
