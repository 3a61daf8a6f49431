/*
 * Checks how the game comes up: what happens to stored keys, when the controllers register, what
 * the first frame shows, and how the profile's name, counters and account id are filled. Each test
 * builds its own game, either bare with makeGame or already past its first frame with startedGame,
 * then reads the preference store and the scene's elements by name. Values reach the labels by two
 * routes: changes through the player state refresh them at once, while tests that write the store
 * directly call the menu's own methods afterwards.
 */
#include <gtest/gtest.h>

#include "cases/case_script.hpp"
#include "menu/main_menu.hpp"
#include "progression/rank_manager.hpp"
#include "state/player_state.hpp"
#include "state/pref_keys.hpp"
#include "support/test_game.hpp"

namespace caseroll {
namespace {

std::string textOf(Game& g, const char* name) {
    return ElementRef(g.scene().findByName(name)).text();
}

// Looks at the element's own flag, not at the panels above it; a name the scene lacks counts as
// not shown.
bool shown(Game& g, const char* name) {
    Element* e = g.scene().findByName(name);
    return e && e->shown();
}

TEST(Startup, EmptiesTheStoreThenSetsTheFirstFrameKeys) {
    // The callback fills the store before the game is built, standing for keys left by an earlier
    // run. They have to be gone before the first frame, which then writes the starting values.
    auto t = test::makeGame(1, test::realData(), [](PreferenceStore& p) {
        p.setInt(keys::Coins, 5000);
        p.setInt(keys::Sound, 0);
        p.setString(keys::Language, "Deutsch");
        p.setString(keys::AnotherName, "Old run");
    });
    ASSERT_TRUE(t.game);
    EXPECT_FALSE(t.prefs->exists(keys::Coins));
    EXPECT_FALSE(t.prefs->exists(keys::Language));
    EXPECT_EQ(t.prefs->getInt(keys::cache2), 0);
    EXPECT_EQ(t->time().targetFps(), 100);
    t.frames(1);
    EXPECT_EQ(t.prefs->getInt(keys::Coins), 0);
    EXPECT_EQ(t.prefs->getInt(keys::Sound), 1) << "sound is on at the start of every run";
    // A stored 0 and a missing key can read alike, hence the separate check that the key exists.
    EXPECT_TRUE(t.prefs->exists(keys::GoToTimer));
    EXPECT_EQ(t.prefs->getInt(keys::GoToTimer), 0);
    const std::string now = t.clock->now().toText();
    EXPECT_EQ(t.prefs->getString(keys::LastAd), now);
    EXPECT_EQ(t.prefs->getString(keys::LastRewardAd), now);
    EXPECT_TRUE(DateTime::parse(now).has_value());
}

TEST(Startup, ControllersRegisterWhenTheirSlotTableSays) {
    auto t = test::makeGame();
    ASSERT_TRUE(t.game);
    EXPECT_TRUE(t->slot<MainMenu>());
    EXPECT_TRUE(t->slot<RankManager>());
    // Two controllers are there once the game is built; these two appear with the first frame, so
    // code run before it cannot count on them.
    EXPECT_FALSE(t->slot<CaseScript>());
    EXPECT_FALSE(t->slot<Scroll>());
    t.frames(1);
    EXPECT_TRUE(t->slot<CaseScript>());
    EXPECT_TRUE(t->slot<Scroll>());
}

TEST(Startup, FirstFrameShowsTheProfileAndLoadsThePictureSets) {
    auto t = test::startedGame();
    ASSERT_TRUE(t.game);
    Game& g = *t.game;
    EXPECT_TRUE(shown(g, "profilepanel"));
    EXPECT_TRUE(shown(g, "lineprof"));
    for (const char* hidden : {"casepan", "shoppanel", "settingspan", "Note", "Notelvl", "policy",
                               "linecase", "myid", "rewardbut1", "sendpromo", "inputpromooj"})
        EXPECT_FALSE(shown(g, hidden)) << hidden;
    EXPECT_TRUE(shown(g, "myidbut"));
    Element* inv = g.scene().findByName("inventorypanel");
    ASSERT_TRUE(inv);
    EXPECT_TRUE(inv->shown());
    // Shown yet scaled to nothing: the panel's flag is on but it takes no visible room. Pressing
    // the inventory tab has to leave it at scale 1.
    EXPECT_EQ(inv->scale(), (Vec3{0, 0, 0}));
    EXPECT_EQ(g.scene().findByName("profileim")->image->picture.key, "UI/profilesppres");
    EXPECT_EQ(g.scene().findByName("InvAct")->image->picture.key, "UI/Noactive");
    EXPECT_EQ(textOf(g, "MoneyCount"), "0");
    EXPECT_EQ(textOf(g, "CaseCount"), "0");
    const MainMenu* menu = g.slot<MainMenu>().get();
    EXPECT_EQ(menu->smokes.size(), 12u);
    EXPECT_EQ(menu->shopSprite.size(), g.data().catalogue.size());
    for (const auto& w : menu->weaps) EXPECT_FALSE(w.empty());
}

TEST(Startup, NameCheckPrefersAnotherNameThenUsernameThenPlayer) {
    struct Case {
        const char* another;  // null: key absent
        const char* user;
        const char* shown;
    };
    // Presence decides, not content: an AnotherName stored empty still beats Steam Fox and leaves
    // the labels blank. Player appears when neither key exists.
    for (const Case& c : {Case{"", "Steam Fox", ""}, Case{"Mira", "Steam Fox", "Mira"},
                          Case{nullptr, "Steam Fox", "Steam Fox"}, Case{nullptr, "", ""},
                          Case{nullptr, nullptr, "Player"}}) {
        auto t = test::startedGame();
        if (c.another) t.prefs->setString(keys::AnotherName, c.another);
        if (c.user) t.prefs->setString(keys::username, c.user);
        t->slot<MainMenu>()->UpdateProfile();
        for (const char* label : {"IF", "playername", "playername2"})
            EXPECT_EQ(textOf(*t.game, label), c.shown) << label << " for " << c.shown;
    }
}

TEST(Startup, TheProfileFollowsEveryChangeOfTheStateWithoutBeingAsked) {
    struct Case {
        Progress what;
        const char* label;
    };
    for (const Case& c :
         {Case{Progress::Coins, "MoneyCount"}, Case{Progress::Coins, "moneytxt"},
          Case{Progress::CaseCount, "CaseCount"}, Case{Progress::WeapCount, "WeapCount"}}) {
        // A new game for each row, and no UpdateProfile call: setting the value has to refresh the
        // label by itself.
        auto t = test::startedGame();
        playerState(*t.game).set(c.what, 42);
        EXPECT_EQ(textOf(*t.game, c.label), "42") << c.label;
    }
    auto t = test::startedGame();
    playerState(*t.game).setSignInName("Steam Fox");
    EXPECT_EQ(textOf(*t.game, "playername"), "Steam Fox");
    playerState(*t.game).setChosenName("Mira");
    for (const char* label : {"IF", "playername", "playername2"})
        EXPECT_EQ(textOf(*t.game, label), "Mira") << label;
}

TEST(Startup, RenameStoresTheTypedTextEvenWhenEmpty) {
    for (const std::string typed : {"Nova", ""}) {
        auto t = test::startedGame();
        ElementRef(t->scene().findByName("IF")).setText(typed);
        // An empty name is a choice too. The key has to exist, because by the name check an absent
        // one would let the sign-in name or Player back in.
        ASSERT_TRUE(t->press("renamebut").ok());
        EXPECT_TRUE(t.prefs->exists(keys::AnotherName));
        EXPECT_EQ(t.prefs->getString(keys::AnotherName), typed);
        EXPECT_EQ(textOf(*t.game, "playername"), typed);
        EXPECT_EQ(textOf(*t.game, "playername2"), typed);
    }
}

// The name field holds 24 characters: a longer name is stored cut, and the player is told;
// a name taken whole is confirmed.
TEST(Startup, RenameCutsANameAt24CharactersAndSaysSo) {
    struct Case {
        std::string typed, stored;
        bool told;
    };
    const std::string full = "Starling of the Northern Reach";       // 30 characters
    // The limit counts characters, not bytes. The first 24 characters here take 46 bytes in UTF-8,
    // as each Cyrillic letter needs two; a cut at 24 bytes would end inside a letter.
    const std::string cyrillic = "Звёздочка Северного Края и Моря";  // 31 characters
    const Case cases[] = {
        {"Nova", "Nova", false},
        {full.substr(0, 24), full.substr(0, 24), false},
        {full, full.substr(0, 24), true},
        {cyrillic, "Звёздочка Северного Края", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto t = test::startedGame();
        ElementRef(t->scene().findByName("IF")).setText(c.typed);
        ASSERT_TRUE(t->press("renamebut").ok());
        EXPECT_EQ(t.prefs->getString(keys::AnotherName), c.stored);
        EXPECT_EQ(textOf(*t.game, "playername"), c.stored);
        EXPECT_EQ(textOf(*t.game, "notetxt"),
                  c.told ? "A name holds at most 24 characters: the rest was left out."
                         : "Name saved: " + c.stored);
    }
}

// A chosen name is saved at once, not left for whatever saves next.
TEST(Startup, RenameSavesTheRecordWithTheNewName) {
    auto t = test::startedGame();
    ASSERT_TRUE(t->press("podklbut").ok());
    t.frames(5);
    ElementRef(t->scene().findByName("IF")).setText("Nova Starling");
    ASSERT_TRUE(t->press("renamebut").ok());
    // No frame runs between the press and this check, so the save has to happen inside the rename
    // itself.
    EXPECT_NE(t.prefs->getString(keys::SaveDataKey).find("\"name2\":\"Nova Starling\""),
              std::string::npos);
}

TEST(Startup, CopyRevealsTheAccountIdInAllFourFields) {
    auto t = test::startedGame();
    ASSERT_TRUE(t->press("myidbut").ok());
    // The first field has no number, so the suffixes are empty, 2, 3 and 4. No id has been set
    // yet, so the fields open with blank text.
    for (const char* s : {"", "2", "3", "4"}) {
        EXPECT_EQ(textOf(*t.game, (std::string("myidinput") + s).c_str()), "") << s;
        EXPECT_TRUE(shown(*t.game, (std::string("myid") + s).c_str())) << s;
        EXPECT_FALSE(shown(*t.game, (std::string("myidbut") + s).c_str())) << s;
    }
    t.prefs->setString(keys::googleid, "g-4471");
    // The id is written after the fields were opened, so Copy is called to bring it into them.
    t->slot<MainMenu>()->Copy();
    EXPECT_EQ(textOf(*t.game, "myidinput3"), "g-4471");
    ASSERT_TRUE(t->press("promobut").ok());
    EXPECT_TRUE(shown(*t.game, "inputpromooj"));
    EXPECT_TRUE(shown(*t.game, "sendpromo"));
}

}  // namespace
}  // namespace caseroll
