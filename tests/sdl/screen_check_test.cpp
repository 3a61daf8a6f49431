#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actions/grant.hpp"
#include "platform/runtime/scene_builder.hpp"
#include "platform/sdl/screen.hpp"
#include "platform/sdl/screen_check.hpp"
#include "platform/sdl/scroll_view.hpp"
#include "platform/sdl/sdl_system.hpp"
#include "sdl/support/offscreen_screen.hpp"
#include "state/messages.hpp"
#include "state/pref_keys.hpp"
#include "support/test_game.hpp"

namespace caseroll {
namespace {

int countWith(const std::vector<std::string>& faults, const std::vector<std::string>& parts) {
    int n = 0;
    for (const auto& f : faults) {
        bool all = true;
        for (const auto& p : parts) all = all && f.find(p) != std::string::npos;
        n += all;
    }
    return n;
}

// Every byte sequence is whole UTF-8: a message never ends inside a character.
bool wholeUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t n = b < 0x80           ? 1
                              : (b >> 5) == 0x6  ? 2
                              : (b >> 4) == 0xE  ? 3
                              : (b >> 3) == 0x1E ? 4
                                                 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

std::string joined(const std::vector<std::string>& faults) {
    std::string all;
    for (const auto& f : faults) all += f + "\n";
    return all;
}

// The started game's screen, checked with the game's own rules; a fixture then replaces it.
struct CheckedScreen {
    test::OffscreenScreen window;
    test::TestGame game;
    std::unique_ptr<sdl::ScreenCheck> check;

    explicit CheckedScreen(sdl::ScreenRules rules) {
        auto opened = test::OffscreenScreen::open();
        if (!opened.ok()) return;
        window = std::move(*opened);
        auto made = window.check(std::move(rules));
        if (!made.ok()) return;
        check = std::move(*made);
        game = test::startedGame();
    }
    bool ready() const { return check && game.game; }
    // The fixture alone on the game's background.
    Status showOnly(const std::string& fixture) {
        Scene& scene = game->scene();
        Element& canvas = *scene.findTopLevel("Canvas");
        for (const auto& c : canvas.children()) c->hide();
        ControllerFactory none;
        SceneBuilder builder(scene, none, std::string(CASEROLL_SOURCE_DIR) + "/tests/sdl/fixtures");
        return builder.buildFile(fixture, canvas);
    }
};

// A closed tab whose part outside it still shows its control: named once, whether the tab is
// hidden or held, and opening the tab or closing its part clears it.
TEST(ScreenCheck, NamesAControlOfAClosedPanelStillShown) {
    sdl::ScreenRules rules;
    rules.parts.push_back({"fixturetabpart", "fixturetab", "the tab's pop-up"});
    CheckedScreen s(rules);
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.showOnly("closed_panels.json").ok());
    Scene& scene = s.game->scene();
    auto faults = s.check->check(scene);
    EXPECT_EQ(faults.size(), 1u) << joined(faults);
    EXPECT_EQ(countWith(faults, {"button 'fixtureskip'", "'fixturetabpart'",
                                 "while its panel 'fixturetab' is closed"}),
              1)
        << joined(faults);

    scene.findByName("fixturetab")->show();
    EXPECT_EQ(s.check->check(scene), std::vector<std::string>{});
    // Held, as a tab holds what is its own, is closed as well.
    scene.findByName("fixturetab")->setHeld(true);
    EXPECT_EQ(countWith(s.check->check(scene), {"while its panel 'fixturetab' is closed"}), 1);
    scene.findByName("fixturetabpart")->setHeld(true);
    EXPECT_EQ(s.check->check(scene), std::vector<std::string>{});
}

// A toast over a text input and across the edge of a pop-up with a control: it is noticed on
// the frame it comes, named by its text, cut whole characters short, whichever way round it
// is drawn; moved clear it passes.
TEST(ScreenCheck, NamesAToastOverAControlOrAPanelsEdge) {
    sdl::ScreenRules rules;
    rules.toasts.push_back("fixturetoast");
    CheckedScreen s(rules);
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.showOnly("toast_over_controls.json").ok());
    Scene& scene = s.game->scene();
    EXPECT_FALSE(s.check->toastCame(scene));
    EXPECT_EQ(s.check->check(scene), std::vector<std::string>{});

    Element& toast = *scene.findByName("fixturetoast");
    toast.show();
    EXPECT_TRUE(s.check->toastCame(scene));
    EXPECT_FALSE(s.check->toastCame(scene)) << "still the same toast";
    auto faults = s.check->check(scene);
    EXPECT_EQ(faults.size(), 2u) << joined(faults);
    EXPECT_EQ(countWith(faults, {"toast 'fixturetoast' (\"Недостаточно монет ...\")",
                                 "lies over input 'fixtureinput'"}),
              1)
        << joined(faults);
    EXPECT_EQ(countWith(faults,
                        {"toast 'fixturetoast'", "lies across the edge of picture 'fixturedrop'"}),
              1)
        << joined(faults);
    for (const auto& f : faults) EXPECT_TRUE(wholeUtf8(f)) << f;

    // Drawn beneath the panel and the input (in front of the shade), it is the same fault.
    Element& parent = *toast.parent();
    scene.setParent(toast, parent, 1);
    EXPECT_EQ(countWith(s.check->check(scene), {"lies over input 'fixtureinput'"}), 1);

    // Without the shade the panel is a page, the ground a toast floats on.
    scene.findByName("toastfixture")->findChild("blockimage")->hide();
    EXPECT_EQ(countWith(s.check->check(scene), {"lies across the edge"}), 0);

    toast.hide();
    EXPECT_FALSE(s.check->toastCame(scene));
    toast.setPosition({300, 100});
    toast.show();
    EXPECT_TRUE(s.check->toastCame(scene)) << "shown again";
    EXPECT_EQ(s.check->check(scene), std::vector<std::string>{});
}

// A list at its start whose last row its edge cuts, a caption set too small and one shrunk to
// fit below a readable size and far below its own: each is named. Scrolled by the player the list
// may cut a row; a box that ends between two rows passes.
TEST(ScreenCheck, NamesACutRowAndTextTooSmallToRead) {
    CheckedScreen s({});
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.showOnly("list_rows.json").ok());
    Scene& scene = s.game->scene();
    auto faults = s.check->check(scene);
    EXPECT_EQ(faults.size(), 6u) << joined(faults);
    EXPECT_EQ(countWith(faults, {"button 'fixturecard' (\"Card ",
                                 "is cut by the edge of list "
                                 "'fixturelist'"}),
              3)
        << joined(faults);
    for (const char* card : {"Card 7", "Card 8", "Card 9"})
        EXPECT_EQ(countWith(faults, {card, "is cut by the edge"}), 1) << card;
    EXPECT_EQ(countWith(faults, {"label 'fixturetiny' (\"fine print\") is drawn at 10 px, below "
                                 "the readable 12 px"}),
              1)
        << joined(faults);
    EXPECT_EQ(countWith(faults, {"label 'fixtureshrunk' (\"Много текста\") is drawn at ",
                                 "below the readable 12 px"}),
              1)
        << joined(faults);
    EXPECT_EQ(countWith(faults, {"label 'fixtureshrunk'", "is shrunk to ", " px from its 20 px"}),
              1)
        << joined(faults);

    Element& list = *scene.findByName("fixturelist");
    ASSERT_NE(sdl::scrollBy(list, {0, -50}).y, 0);
    EXPECT_EQ(countWith(s.check->check(scene), {"is cut by the edge"}), 0);
    sdl::scrollBy(list, {0, 50});
    EXPECT_EQ(countWith(s.check->check(scene), {"is cut by the edge"}), 3);
    RectSpec r = list.rect();
    r.size.y = 255;
    list.setRect(r);
    EXPECT_EQ(countWith(s.check->check(scene), {"is cut by the edge"}), 0);
}

// A chat message longer than the input is wide shows its end on the one line the field has,
// as typing goes on there: the check that fails a wrapped caption finds nothing, in Latin and
// in three-byte characters, and the tail shown is a whole-character end of the text.
TEST(ScreenCheck, AOneLineFieldShowsTheEndOfALongTextOnOneLine) {
    CheckedScreen s({});
    ASSERT_TRUE(s.ready());
    Scene& scene = s.game->scene();
    ASSERT_TRUE(s.game->press("podklbut").ok());
    s.game.frames(5);
    ASSERT_TRUE(s.game->press("closebundle").ok());
    ASSERT_TRUE(s.game->press("chattab").ok());
    s.game.frames(1);
    Element* input = scene.findByName("chatinput");
    ASSERT_TRUE(input && input->input);
    for (std::string long_ :
         {std::string("This is a very long message to see how the chat log wraps a line that goes "
                      "on and on past the width of the panel, with more words, and more words "
                      "still, until it is long."),
          std::string(40, 'W') + " " + std::string(60, 'w'), std::string()}) {
        if (long_.empty())
            for (int i = 0; i < 40; ++i) long_ += "长消息";
        SCOPED_TRACE(long_);
        input->input->text = long_;
        const auto faults = s.check->check(scene);
        EXPECT_EQ(countWith(faults, {"'chatinput'"}), 0) << joined(faults);
        const std::string tail = s.window.screen->text().tailThatFits(long_, 40, false, 1100);
        EXPECT_TRUE(long_.ends_with(tail));
        EXPECT_FALSE(tail.empty());
        EXPECT_LT(tail.size(), long_.size());
        EXPECT_TRUE(wholeUtf8(tail)) << tail;
        EXPECT_LE(s.window.screen->text().measure(tail, 40, false), 1100);
    }
}

// The lost connection's reason, as long as a Russian one with its time runs, has the lines it
// needs on the panel: nothing on the panel is a fault.
TEST(ScreenCheck, ALongReasonForALostConnectionFitsItsPanel) {
    CheckedScreen s({});
    ASSERT_TRUE(s.ready());
    Scene& scene = s.game->scene();
    s.game.prefs->setString(keys::Language, "Russian");
    ASSERT_TRUE(s.game->press("podklbut").ok());
    s.game.frames(5);
    ASSERT_TRUE(s.game->press("closebundle").ok());
    s.game.frames(1);
    ElementRef(scene.findByName("errorreason"))
        .setText(
            "Не удалось подключиться к серверу: Не удалось найти адрес сервера "
            "(2026-12-26 00:56:00)");
    scene.findByName("errorpan")->show();
    const auto faults = s.check->check(scene);
    EXPECT_EQ(countWith(faults, {"'errorreason'"}), 0) << joined(faults);
}

// Under the twelve-hour pass the case screen's open controls say the opening is free; in every
// language those words fit their controls.
TEST(ScreenCheck, TheFreeOpenControlsOfThePassFitInEveryLanguage) {
    auto rules = sdl::readScreenRules(std::string(CASEROLL_DATA_DIR) + "/layout/screen_rules.json");
    ASSERT_TRUE(rules.ok()) << rules.error();
    for (const LanguageName& language : kLanguages) {
        SCOPED_TRACE(std::string(language.name));
        CheckedScreen s(*rules);
        ASSERT_TRUE(s.ready());
        // The pass holds against the server's clock, which stands at its moment of purchase.
        s.game.http->handler = [](const FakeHttp::Sent& sent, HttpRequest& r) {
            if (sent.url.ends_with("/vault/db/time.php")) r.body = "2026-03-01 10:00:00";
        };
        ASSERT_TRUE(s.game->invoke("LokalizationManager." + std::string(language.name), "").ok());
        ASSERT_TRUE(s.game->press("podklbut").ok());
        s.game.frames(5);
        ASSERT_TRUE(s.game->press("closebundle").ok());
        grant(*s.game.game, {0, "", false, true});
        s.game.frames(3);
        ASSERT_TRUE(s.game->press("casetab").ok());
        for (int k = 1; k <= 3; ++k) {
            const std::string n = std::to_string(k);
            ASSERT_TRUE(s.game->press("casecard" + n).ok());
            s.game.frames(2);
            ASSERT_TRUE(s.game->scene().findByName("open" + n + "free")->shownInHierarchy());
            const auto faults = s.check->check(s.game->scene());
            EXPECT_EQ(countWith(faults, {"open" + n + "free"}), 0) << joined(faults);
            EXPECT_EQ(countWith(faults, {"open10_" + n + "free"}), 0) << joined(faults);
            ASSERT_TRUE(s.game->press("cross").ok());
            s.game.frames(1);
        }
    }
}

// A panel with a caption too long for its box, two overlapping buttons and a missing picture,
// on the real game's background: the check names exactly those faults, and the profile screen
// it replaces passes.
TEST(ScreenCheck, NamesATooLongCaptionAndTwoOverlappingButtons) {
    auto window = test::OffscreenScreen::open();
    ASSERT_TRUE(window.ok()) << window.error();
    auto made = window->check();
    ASSERT_TRUE(made.ok()) << made.error();
    sdl::ScreenCheck& check = **made;

    auto game = test::startedGame();
    ASSERT_TRUE(game.game);
    Scene& scene = game->scene();
    ASSERT_TRUE(game->press("podklbut").ok());
    game.frames(5);
    ASSERT_TRUE(game->press("closebundle").ok());
    game.frames(1);
    EXPECT_EQ(check.check(scene), std::vector<std::string>{});

    // The panel alone on the game's background.
    Element& canvas = *scene.findTopLevel("Canvas");
    for (const auto& c : canvas.children()) c->hide();
    ControllerFactory none;
    SceneBuilder builder(scene, none, std::string(CASEROLL_SOURCE_DIR) + "/tests/sdl/fixtures");
    ASSERT_TRUE(builder.buildFile("crowded_panel.json", canvas).ok());
    const auto faults = check.check(scene);
    std::string all;
    for (const auto& f : faults) all += f + "\n";
    EXPECT_EQ(faults.size(), 5u) << all;
    EXPECT_EQ(countWith(faults, {"label 'crowdedcaption' (\"A caption far too long",
                                 "is shrunk to 20 px from its 40 px to fit its box"}),
              1)
        << all;
    EXPECT_EQ(countWith(faults, {"label 'crowdedcaption' (\"A caption far too long",
                                 "wraps its text where its box holds one line"}),
              1)
        << all;
    EXPECT_EQ(countWith(faults, {"button 'declinebutton' (\"Decline\") is drawn over button "
                                 "'acceptbutton' (\"Accept\")"}),
              1)
        << all;
    EXPECT_EQ(
        countWith(faults, {"label 'crowdedcaption' (\"A caption far too long", "outside its box"}),
        1)
        << all;
}

}  // namespace
}  // namespace caseroll
