#include <gtest/gtest.h>

#include "cases/case_choose.hpp"
#include "cases/case_script.hpp"
#include "inventory/save_weapon.hpp"
#include "state/player_state.hpp"
#include "state/pref_keys.hpp"
#include "state/save_data.hpp"
#include "support/test_game.hpp"

namespace caseroll {
namespace {

// The opening flow as a player drives it: case list, open control, confirmation, roll, drop.
struct Opening {
    test::TestGame t;
    explicit Opening(std::shared_ptr<const GameData> data = test::realData())
        : t(test::startedGame(7, std::move(data))) {
        t.prefs->setInt(keys::Sound, 1);
    }
    Element* at(const char* name) { return t->scene().findByName(name); }
    bool shown(const char* name) { return at(name)->shownInHierarchy(); }
    int saves() {
        int n = 0;
        for (const auto& l : t->log().lines()) n += l == "Saved";
        return n;
    }
    CaseScript& cs() { return *t->slot<CaseScript>().get(); }
    void openCaseScreen(int k) {
        ASSERT_TRUE(t->press("casetab").ok());
        ASSERT_TRUE(t->press(("casecard" + std::to_string(k)).c_str()).ok());
    }
    void rollToStop() {
        for (int i = 0; i < 20000 && !cs().wasPlayedDrop; ++i) t->frame(0.01f);
        ASSERT_TRUE(cs().wasPlayedDrop);
    }
    // Every cell the same class and picture index, so the drop is known.
    void scriptCells(int a, int k) {
        t.random->pushFloat(3.2f);
        for (int i = 0; i < 130; ++i) {
            t.random->pushInt(a);
            t.random->pushInt(k);
        }
    }
};

TEST(OpeningFlow, PayingExactlyThePriceOpensTheCaseAndLeavesNothing) {
    Opening o;
    o.t.prefs->setInt(keys::Coins, 200);
    o.openCaseScreen(1);
    EXPECT_TRUE(o.shown("open1"));
    ASSERT_TRUE(o.t->press("open1").ok());
    EXPECT_TRUE(o.shown("podtvwin"));
    EXPECT_FALSE(o.shown("open1"));
    const int before = o.saves();
    ASSERT_TRUE(o.t->press("Yea").ok());
    EXPECT_EQ(o.t.prefs->getInt(keys::Coins), 0);
    EXPECT_EQ(o.t.prefs->getInt(keys::CaseCount), 1);
    EXPECT_EQ(o.saves(), before + 1) << "the payment is saved before the roll";
    EXPECT_TRUE(o.cs().opencase);
    auto record = fromJson(o.t.prefs->getString(keys::SaveDataKey));
    ASSERT_TRUE(record.ok());
    EXPECT_EQ(record->money, 0);
    EXPECT_EQ(record->cases, 0) << "the count grows after the save";
}

// Too few coins: the note, the error sound and no opening; a window says what is missing and
// leads to the coin packs, and the Open control comes back once it is closed.
TEST(OpeningFlow, TooFewCoinsGetTheNoteAndTheErrorSoundAndNoOpening) {
    Opening o;
    o.t.prefs->setInt(keys::Coins, 199);
    o.openCaseScreen(1);
    ASSERT_TRUE(o.t->press("open1").ok());
    EXPECT_FALSE(o.shown("podtvwin"));
    EXPECT_EQ(ElementRef(o.at("notetxt")).text(), "You have not enough coins!");
    EXPECT_EQ(o.t.audio->plays().back().clip, "Sounds/ErrorSound");
    EXPECT_EQ(o.t.prefs->getInt(keys::Coins), 199);
    EXPECT_FALSE(o.cs().opencase);
    o.t.frames(1);
    EXPECT_TRUE(o.shown("Note"));
    ASSERT_TRUE(o.shown("nomoneywin"));
    EXPECT_EQ(ElementRef(o.at("nomoneyneed")).text(),
              "This costs 200; you have 199. Get coins with + Coins.");
    ASSERT_TRUE(o.t->press("nomoneyclose").ok());
    EXPECT_FALSE(o.shown("nomoneywin"));
    o.t.frames(1);
    EXPECT_TRUE(o.shown("open1")) << "the Open control stays";
    EXPECT_TRUE(o.shown("open10_1")) << "and Open x10 with its price";
    EXPECT_EQ(ElementRef(o.at("open10_1text")).text(), "Open x10\n2000");

    ASSERT_TRUE(o.t->press("open10_1").ok());
    EXPECT_EQ(ElementRef(o.at("nomoneyneed")).text(),
              "This costs 2000; you have 199. Get coins with + Coins.");
    ASSERT_TRUE(o.t->press("nomoneycoins").ok());
    EXPECT_FALSE(o.shown("nomoneywin"));
    EXPECT_TRUE(o.shown("donatpanel")) << "+ Coins leads to the coin packs";
    EXPECT_EQ(o.t.prefs->getInt(keys::Coins), 199);
}

// The case screen's close control lies above the dialogs' shade: closing the screen closes the
// window of missing coins and the confirmation with it, so neither waits over the case list.
TEST(OpeningFlow, ClosingTheCaseScreenClosesItsDialogs) {
    for (const int coins : {199, 5000}) {
        SCOPED_TRACE(coins);
        Opening o;
        o.t.prefs->setInt(keys::Coins, coins);
        o.openCaseScreen(1);
        ASSERT_TRUE(o.t->press("open1").ok());
        o.t.frames(1);
        ASSERT_TRUE(o.shown(coins < 200 ? "nomoneywin" : "podtvwin"));
        ASSERT_TRUE(o.t->press("cross").ok());
        o.t.frames(1);
        for (const char* dialog : {"nomoneywin", "podtvwin", "blockim2"})
            EXPECT_FALSE(o.shown(dialog)) << dialog;
        EXPECT_TRUE(o.shown("caseslist"));
    }
}

TEST(OpeningFlow, ThePassOpensAnyCaseFreeAndCaseZeroNeedsIt) {
    {
        Opening o;
        o.openCaseScreen(0);
        ASSERT_TRUE(o.t->press("open0").ok());
        EXPECT_FALSE(o.cs().opencase);
        EXPECT_FALSE(o.shown("podtvwin"));
        EXPECT_FALSE(o.shown("open0"));
    }
    for (int k : {0, 3}) {
        Opening o;
        o.t.prefs->setInt(keys::Free, 1);
        o.openCaseScreen(k);
        const int before = o.saves();
        ASSERT_TRUE(o.t->press(("open" + std::to_string(k)).c_str()).ok());
        EXPECT_TRUE(o.cs().opencase) << k;
        EXPECT_EQ(o.cs().currentCase, k);
        EXPECT_EQ(o.t.prefs->getInt(keys::Coins), 0);
        EXPECT_EQ(o.t.prefs->getInt(keys::CaseCount), 1);
        EXPECT_EQ(o.saves(), before) << "nothing paid, nothing saved";
    }
    Opening o;
    o.cs().caseBttnRew(2);
    EXPECT_EQ(o.t.prefs->getInt(keys::CaseCount), 1) << "rewarded openings count too";
}

std::shared_ptr<const GameData> priced(int caseNumber, bool red, int price) {
    auto copy = std::make_shared<GameData>(*test::realData());
    const WScript& pools = copy->cases[static_cast<std::size_t>(caseNumber)].pools;
    const std::string sprite = red ? pools.redW[0] : pools.fioletW[0];
    for (auto& k : copy->catalogue)
        if (k.SpriteName == sprite) k.knifePrice = price;
    return copy;
}

TEST(OpeningFlow, KeepAndSellValues) {
    struct Case {
        bool red;  // the red cells carry the StatTrack mark
        int price;
        bool keep;
        int kept, coins;
    };
    for (const Case& c : {Case{true, 150, true, 300, 0}, Case{true, 150, false, 0, 150},
                          Case{false, 151, true, 151, 0}, Case{false, 151, false, 0, 75}}) {
        Opening o(priced(1, c.red, c.price));
        o.t.prefs->setInt(keys::Free, 1);
        o.openCaseScreen(1);
        o.scriptCells(c.red ? 999 : 0, 0);
        ASSERT_TRUE(o.t->press("open1").ok());
        o.rollToStop();
        const int before = o.saves();
        ASSERT_TRUE(o.t->press(c.keep ? "savebttn" : "sellbttn").ok());
        EXPECT_EQ(o.saves(), before + 1) << "one save for either choice";
        EXPECT_EQ(o.t.prefs->getInt(keys::Coins), c.coins);
        if (c.keep) {
            ASSERT_EQ(playerState(*o.t.game).items().all().size(), 1u);
            EXPECT_EQ(playerState(*o.t.game).items().all()[0].knifePrice, c.kept);
            EXPECT_EQ(playerState(*o.t.game).items().all()[0].stattrack, c.red);
        } else {
            EXPECT_TRUE(playerState(*o.t.game).items().all().empty());
            EXPECT_NE(
                ElementRef(o.at("notetxt")).text().find(" has sold for " + std::to_string(c.coins)),
                std::string::npos);
        }
        o.t.frames(1);
        EXPECT_EQ(o.cs().scrollSpeed, -25);
        EXPECT_FALSE(o.cs().opencase);
        EXPECT_EQ(o.cs().strip->childCount(), 0u);
        EXPECT_TRUE(o.shown("caseslist"));
        EXPECT_FALSE(o.shown("dropPan"));
        EXPECT_FALSE(o.shown("blockimage"));
    }
}

TEST(OpeningFlow, TheDropIsWhatTheDrawDecidedWhateverTheStripShows) {
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "sold");
        Opening o;
        o.t.prefs->setInt(keys::Free, 1);
        o.openCaseScreen(1);
        ASSERT_TRUE(o.t->press("open1").ok());
        const auto planned = o.cs().plannedOpening();
        ASSERT_TRUE(planned);
        // Every cell repainted as another item, without its StatTrack mark: the strip only
        // shows the roll, it decides nothing.
        const std::string other = planned->sprite == o.t->data().cases[1].pools.redW[0]
                                      ? o.t->data().cases[1].pools.redW[1]
                                      : o.t->data().cases[1].pools.redW[0];
        for (const auto& cell : o.cs().strip->children()) {
            if (cell->image) cell->image->picture = Picture{other, "Sprites/" + other};
            cell->setTag("red");
            o.t->scene().removeChildren(*cell);
        }
        o.rollToStop();
        EXPECT_EQ(ElementRef(o.at("dropname")).text(), planned->name);
        EXPECT_EQ(o.cs().sellcost, planned->sellcost);
        EXPECT_EQ(o.at("afterstat")->shown(), planned->stattrack);
        ASSERT_TRUE(o.t->press(keep ? "savebttn" : "sellbttn").ok());
        const std::vector<InvWeapon>& owned = playerState(*o.t.game).items().all();
        if (keep) {
            ASSERT_EQ(owned.size(), 1u);
            EXPECT_EQ(owned[0].SpriteName, planned->sprite);
            EXPECT_EQ(owned[0].stattrack, planned->stattrack);
        } else {
            EXPECT_TRUE(owned.empty());
            EXPECT_EQ(o.t.prefs->getInt(keys::Coins), planned->sellcost);
        }
    }
}

TEST(OpeningFlow, TheSellNoteFollowsTheLanguage) {
    Opening o(priced(1, false, 301));
    o.t.prefs->setString(keys::Language, "Spanish");
    o.t.prefs->setInt(keys::Free, 1);
    o.openCaseScreen(1);
    o.scriptCells(0, 0);
    ASSERT_TRUE(o.t->press("open1").ok());
    o.rollToStop();
    ASSERT_TRUE(o.t->press("sellbttn").ok());
    EXPECT_EQ(ElementRef(o.at("notetxt")).text(), o.cs().nametemp + " vendido por 150");
}

TEST(OpeningFlow, CaseNoteGreetsAndFadesAfterFourAndAHalfSeconds) {
    Opening o;
    o.cs().Notetxt("Bronze medal");
    EXPECT_EQ(ElementRef(o.at("casenotetxt")).text(), "Congratulations! You got Bronze medal");
    o.t.frames(1);
    EXPECT_TRUE(o.at("casenote")->shown());
    o.t.frames(200);
    o.cs().Notetxt("again");
    o.t.frames(251);
    EXPECT_FALSE(o.at("casenote")->shown()) << "the first run to finish hides it";
}

}  // namespace
}  // namespace caseroll
