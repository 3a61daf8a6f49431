/*
 * Presses the tabs, sub-tabs, popups and links of the main screen and checks which panels,
 * underlines, icons and bars are left showing. A small Screen struct starts a game with all three
 * outside links set; the tests about hidden links build their own game data instead. Each press
 * goes through the game, and the result is read from elements found by name. Some checks look at
 * an element's own flag and others at the panels above it too, which matters because a control can
 * be on while its panel is off.
 */
#include <gtest/gtest.h>

#include "state/game_data.hpp"
#include "state/pref_keys.hpp"
#include "support/test_game.hpp"

namespace caseroll {
namespace {

// The real data with the three outside links set, as a deployment that has them ships.
std::shared_ptr<const GameData> withLinks() {
    auto d = std::make_shared<GameData>(*test::realData());
    d->settings.storeLink = "https://store.test/caseroll";
    d->settings.otherGameLink = "https://store.test/other";
    d->settings.socialLink = "https://social.test/caseroll";
    return d;
}

struct Screen {
    test::TestGame t = test::startedGame(1, withLinks());
    // Gives null for an unknown name, which shown and picture then follow; pass names the scene
    // has, and to picture only elements with an image.
    Element* at(const char* name) { return t->scene().findByName(name); }
    bool shown(const char* name) { return at(name)->shown(); }
    std::string picture(const char* name) { return at(name)->image->picture.key; }
};

TEST(Tabs, EachTabShowsItsPanelMarksAndBars) {
    struct Case {
        const char* control;
        const char* panel;
        const char* underline;
        const char* icon;
        const char* pressed;
        bool coins;
        const char* topBar;  // null: none
    };
    const char* panels[] = {"profilepanel",   "casepan",     "tradepan", "chatpan",
                            "inventorypanel", "settingspan", "contrpan", "shoppanel"};
    const char* lines[] = {"lineprof", "linecase", "linetrade", "linechat", "lineinv", "lineset"};
    for (const Case& c :
         {Case{"casetab", "casepan", "linecase", "caseim", "UI/casesppres", true, "upcase"},
          Case{"tradetab", "tradepan", "linetrade", "tradeimg", "UI/tradepres", false, nullptr},
          Case{"chattab", "chatpan", "linechat", "chatimg", "UI/chatpres", false, nullptr},
          Case{"invtab", "inventorypanel", "lineinv", "inventim", "UI/inventsppres", true, "upinv"},
          Case{"settab", "settingspan", "lineset", "settimg", "UI/settimgsppres", false, nullptr},
          Case{"profiletab", "profilepanel", "lineprof", "profileim", "UI/profilesppres", false,
               nullptr}}) {
        Screen s;
        // Put up by hand so that the later check proves the tab takes it down.
        s.at("opencasepan")->show();
        ASSERT_TRUE(s.t->press(c.control).ok()) << c.control;
        // Compares every panel, so a tab that shows its own but leaves another up fails. contrpan
        // and shoppanel belong to no row of the table and have to stay hidden throughout.
        for (const char* p : panels)
            EXPECT_EQ(s.shown(p), std::string(p) == c.panel) << c.control << " " << p;
        for (const char* l : lines)
            EXPECT_EQ(s.shown(l), std::string(l) == c.underline) << c.control << " " << l;
        EXPECT_FALSE(s.shown("opencasepan")) << "an opening in progress is hidden";
        EXPECT_EQ(s.picture(c.icon), c.pressed);
        EXPECT_EQ(s.shown("MoneyFrame"), c.coins) << c.control;
        // The null test comes first because building a std::string from a null pointer is
        // undefined; for tabs with no bar the expected value is then false.
        EXPECT_EQ(s.shown("upcase"), c.topBar && std::string(c.topBar) == "upcase") << c.control;
        EXPECT_EQ(s.shown("upinv"), c.topBar && std::string(c.topBar) == "upinv") << c.control;
        if (std::string(c.icon) != "profileim") {
            EXPECT_EQ(s.picture("profileim"), "UI/profilesp");
        }
    }
}

TEST(Tabs, SubTabMarksFollowTheTabExceptInSettings) {
    Screen s;
    ASSERT_TRUE(s.t->press("casetab").ok());
    EXPECT_EQ(s.picture("CaseAct"), "UI/Active");
    EXPECT_EQ(s.picture("InvAct"), "UI/Noactive");
    ASSERT_TRUE(s.t->press("settab").ok());
    EXPECT_EQ(s.picture("CaseAct"), "UI/Active") << "settings keeps the marks";
    ASSERT_TRUE(s.t->press("invtab").ok());
    // The panel starts the run at scale zero, so the tab has to restore its size as well as show
    // it.
    EXPECT_EQ(s.at("inventorypanel")->scale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(s.picture("InvAct"), "UI/Active");
    EXPECT_EQ(s.picture("CaseAct"), "UI/Noactive");
    ASSERT_TRUE(s.t->press("contrsubtab").ok());
    EXPECT_TRUE(s.shown("contrpan"));
    EXPECT_FALSE(s.shown("inventorypanel"));
    EXPECT_EQ(s.picture("ContrAct"), "UI/Active");
    // A sub-tab swaps the panel, but the main tab's icon stays pressed.
    EXPECT_EQ(s.picture("inventim"), "UI/inventsppres");
}

TEST(Tabs, ProfileReportsTheCoinsAsScore) {
    Screen s;
    s.t.prefs->setInt(keys::Coins, 1250);
    ASSERT_TRUE(s.t->press("profiletab").ok());
    // Exactly one score: starting the game reports none, and the press reports once. The size is
    // asserted first so the index below is valid.
    ASSERT_EQ(s.t.services->scores.size(), 1u);
    EXPECT_EQ(s.t.services->scores[0], 1250);
    EXPECT_TRUE(s.t->log().contains("Leaderboard"));
    EXPECT_EQ(ElementRef(s.at("MoneyCount")).text(), "1250");
}

TEST(Tabs, DestroyBlockRemovesOneCardBlockWherePanelsAreShown) {
    Screen s;
    Element* inv = s.at("inventorypanel");
    // Two blocks go under the inventory panel while it is shown. One press may take just one of
    // them, so one is left; after that the panel is hidden and the next press leaves the block
    // alone.
    for (int i = 0; i < 2; ++i) {
        Element& b = s.t->scene().create(*inv, "blockimage(Clone)");
        (void)b;
    }
    ASSERT_TRUE(
        s.t->press("casetab").ok());  // the inventory panel is shown until this tab hides it
    s.t.frames(1);
    int left = 0;
    for (const auto& c : inv->children()) left += c->name() == "blockimage(Clone)";
    EXPECT_EQ(left, 1);
    ASSERT_TRUE(s.t->press("tradetab").ok());  // now hidden: nothing more goes
    s.t.frames(1);
    left = 0;
    for (const auto& c : inv->children()) left += c->name() == "blockimage(Clone)";
    EXPECT_EQ(left, 1);
}

// A link control whose setting is empty would open nothing: it is not shown.
TEST(Tabs, LinkControlsWithoutTheirLinkAreHidden) {
    auto d = std::make_shared<GameData>(*test::realData());
    d->settings.storeLink.clear();
    d->settings.otherGameLink = "https://store.test/other";
    d->settings.socialLink.clear();
    auto t = test::startedGame(1, d);
    // shownInHierarchy also needs the panels above to be shown, so the settings tab is opened
    // before the links are judged.
    ASSERT_TRUE(t->press("settab").ok());
    EXPECT_FALSE(t->scene().findByName("likebut")->shownInHierarchy());
    EXPECT_TRUE(t->scene().findByName("othergames")->shownInHierarchy());
    EXPECT_FALSE(t->scene().findByName("vkbut")->shownInHierarchy());
}

// Hidden links leave no holes: each shown control of the settings follows the one before it
// in its row or column by a spacing, whichever links the deployment has.
TEST(Tabs, SettingsCloseUpAroundHiddenLinks) {
    struct Case {
        bool store, other, social;
    };
    for (const Case c : {Case{false, false, false}, Case{false, true, false},
                         Case{true, false, true}, Case{true, true, true}}) {
        SCOPED_TRACE(std::to_string(c.store) + std::to_string(c.other) + std::to_string(c.social));
        auto d = std::make_shared<GameData>(*test::realData());
        d->settings.storeLink = c.store ? "https://store.test/caseroll" : "";
        d->settings.otherGameLink = c.other ? "https://store.test/other" : "";
        d->settings.socialLink = c.social ? "https://social.test/caseroll" : "";
        auto t = test::startedGame(1, d);
        ASSERT_TRUE(t->press("settab").ok());
        Scene& scene = t->scene();
        // No frame has run since the press, so the layout is brought up to date by hand before
        // rectangles are read.
        scene.updateLayout();
        auto rect = [&](const char* name) { return scene.findByName(name)->worldRect(); };
        constexpr float kGap = 40;
        for (auto [above, below] : {std::pair{"settingsnoad", "myidbut2"},
                                    {"myidbut2", "policybut"},
                                    {"soundrow", "languagerow"}}) {
            // Y grows downwards here: a row ending at 300 and the next starting at 330 give a gap
            // of 30, which passes. Below 0 they overlap, above 40 a hole is left.
            const float gap = rect(below).top() - rect(above).bottom();
            EXPECT_GE(gap, 0) << above << " / " << below;
            EXPECT_LE(gap, kGap) << above << " / " << below;
        }
        Rect last = rect("policybut");
        for (const char* link : {"likebut", "othergames", "vkbut"}) {
            const Element* e = scene.findByName(link);
            // A skipped link does not move last. With just othergames set, it is measured against
            // policybut, so room kept for the hidden likebut would show up as too wide a gap.
            if (!e->shownInHierarchy()) continue;
            const Rect r = e->worldRect();
            EXPECT_NEAR(r.top(), last.top(), 1) << link;
            EXPECT_GE(r.left() - last.right(), 0) << link;
            EXPECT_LE(r.left() - last.right(), kGap) << link;
            last = r;
        }
        EXPECT_LE(last.right(), rect("settingspan").right()) << "the last link inside the panel";
    }
}

TEST(Tabs, PopupsAndLinks) {
    Screen s;
    ASSERT_TRUE(s.t->press("medalbut").ok());
    EXPECT_TRUE(s.shown("medalpan"));
    EXPECT_TRUE(s.shown("blockimage"));
    EXPECT_EQ(ElementRef(s.at("medal_goldtxt")).text(),
              "Gold medal.Issued for opening 1000 cases.");
    ASSERT_TRUE(s.t->press("closemedal").ok());
    EXPECT_FALSE(s.shown("medalpan"));
    EXPECT_FALSE(s.shown("blockimage"));
    ASSERT_TRUE(s.t->press("settab").ok());
    // These presses need the links that withLinks set, as controls without one are hidden. The
    // order here is the order expected in openedLinks.
    for (const char* link : {"likebut", "othergames", "vkbut"}) ASSERT_TRUE(s.t->press(link).ok());
    const Settings& cfg = s.t->data().settings;
    EXPECT_EQ(s.t.device->openedLinks,
              (std::vector<std::string>{cfg.storeLink, cfg.otherGameLink, cfg.socialLink}));
    ASSERT_TRUE(s.t->press("policybut").ok());
    EXPECT_TRUE(s.shown("policy"));
    ASSERT_TRUE(s.t->press("policyclose").ok());
    EXPECT_FALSE(s.shown("policy"));
}

}  // namespace
}  // namespace caseroll
