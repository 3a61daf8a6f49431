/*
 * Plays the started game through pointer and keyboard events, then checks both the scene's
 * elements and the pixels drawn offscreen. The fixture signs in first, so a test begins with the
 * sign-in panel and bundle offer out of the way. Game frames run only when a test asks for them,
 * and a capture draws the scene as it stands. World rectangles can be out of date after a change,
 * so the layout is updated before they are read.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/sdl/input_router.hpp"
#include "sdl/support/offscreen_screen.hpp"
#include "support/test_game.hpp"

namespace caseroll {
namespace {

using sdl::EditKey;
using sdl::Pixels;

// The zeros tie the rectangle to its parent's top left corner, with y growing downwards, so a
// child of the canvas covers exactly these screen coordinates.
RectSpec at(float x, float y, float w, float h) {
    return RectSpec{{0, 0}, {0, 0}, {0, 0}, {x, y}, {w, h}};
}

// The real game in an offscreen window, played through the pointer and keyboard.
class FrontEnd : public ::testing::Test {
protected:
    void SetUp() override {
        auto window = test::OffscreenScreen::open();
        ASSERT_TRUE(window.ok()) << window.error();
        window_ = std::move(*window);
        game_ = test::startedGame();
        ASSERT_TRUE(game_.game);
        input_ = std::make_unique<sdl::InputRouter>(*game_.game);
        // Connect on the sign-in panel; the account's fetch then hides it.
        click(named("podklbut"));
        game_.frames(5);
        ASSERT_FALSE(named("autpan").shown());
        click(named("closebundle"));  // the bundle offer greets a signed-in player
        game_.frames(1);
    }
    void TearDown() override {
        input_.reset();
        game_.game.reset();
        window_ = {};
    }

    Scene& scene() { return game_->scene(); }
    Element& named(const std::string& name) {
        Element* e = scene().findByName(name);
        EXPECT_TRUE(e) << name;
        return *e;
    }
    Element& canvas() { return *scene().findTopLevel("Canvas"); }
    void click(Vec2 p) {
        input_->pointerDown(p);
        input_->pointerUp(p);
    }
    // The layout is updated first, because a stale rectangle would send the click to where the
    // element used to be.
    void click(const Element& e) {
        scene().updateLayout();
        click(e.worldRect().centre());
    }
    Pixels capture() {
        auto p = window_.screen->capture(scene(), input_->state());
        EXPECT_TRUE(p.ok()) << (p.ok() ? "" : p.error());
        return p.ok() ? std::move(*p) : Pixels{};
    }
    // Pixels of a reference rectangle that differ clearly between two frames.
    static int changed(const Pixels& a, const Pixels& b, const Rect& r) {
        int n = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.bottom()); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.right()); ++x) {
                const auto p = a.at(x, y), q = b.at(x, y);
                // The three channel differences are summed and alpha is ignored: 14 on each
                // channel makes 42 and counts, 13 on each makes 39 and does not.
                if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 40) ++n;
            }
        return n;
    }

    test::OffscreenScreen window_;
    test::TestGame game_;
    std::unique_ptr<sdl::InputRouter> input_;
};

// Multi-byte characters show that the caret moves by character and not by byte. Pixels are
// compared as well, since a label can hold the new text without it being drawn.
TEST_F(FrontEnd, TypingANameAndClickingRenameShowsIt) {
    Element& field = named("IF");
    Element& shownName = named("playername");
    const Pixels before = capture();

    click(field);
    ASSERT_TRUE(field.input->focused);
    input_->key(EditKey::End);
    const std::size_t shown = field.input->text.size();  // the account's ASCII name
    for (std::size_t i = 0; i < shown; ++i) input_->key(EditKey::Backspace);
    input_->text("Zoë 测试");
    // One step left puts the caret between 测 and 试, so 한 goes in there. A step of one byte would
    // land inside the three bytes of 试.
    input_->key(EditKey::Left);
    input_->text("한");
    input_->key(EditKey::Enter);
    EXPECT_FALSE(field.input->focused);
    EXPECT_EQ(field.input->text, "Zoë 测한试");

    click(named("renamebut"));
    game_.frames(1);
    EXPECT_EQ(shownName.label->text, "Zoë 测한试");
    const Pixels after = capture();
    EXPECT_GT(changed(before, after, shownName.worldRect()), 100) << "the new name is not drawn";
}

// A pasted name longer than the field holds is cut at 24 characters, and Rename says so.
TEST_F(FrontEnd, APastedNameTooLongIsCutAndRenameSaysSo) {
    Element& field = named("IF");
    click(field);
    input_->key(EditKey::End);
    const std::size_t shown = field.input->text.size();
    for (std::size_t i = 0; i < shown; ++i) input_->key(EditKey::Backspace);
    // The text has 30 characters and the 24th is the last letter of "Northern", so the space and
    // "Reach" are dropped as the text goes in, before Enter or Rename.
    input_->text("Starling of the Northern Reach");
    EXPECT_EQ(field.input->text, "Starling of the Northern");
    input_->key(EditKey::Enter);
    click(named("renamebut"));
    game_.frames(1);
    EXPECT_EQ(named("playername").label->text, "Starling of the Northern");
    // The field holds exactly 24 characters by now, so its length alone cannot tell Rename that
    // anything was cut.
    EXPECT_EQ(named("notetxt").label->text,
              "A name holds at most 24 characters: the rest was left out.");
}

// A field with an operation runs it on every change: the shop's search filters while the
// player types, and a typed quantity is made whole with its total at once.
TEST_F(FrontEnd, TypingRunsTheFieldsOperationOnEveryChange) {
    click(named("casetab"));
    click(named("shopsubtab"));
    Element& search = named("shopsearch");
    click(search);
    input_->text("zz-no-such-item");
    int shown = 0;
    for (const auto& card : named("cont1").children()) shown += card->shown();
    EXPECT_EQ(shown, 0);
    for (int i = 0; i < 15; ++i) input_->key(EditKey::Backspace);
    EXPECT_EQ(search.input->text, "");
    for (const auto& card : named("cont1").children()) shown += card->shown();
    EXPECT_GT(shown, 0) << "an empty search shows the page again";
    input_->key(EditKey::Enter);

    Element& card = *scene().findShownByName("shopcard(Clone)");
    // atoi gives 0 for a text that does not begin with a number. The test stops there, as a zero
    // price would make the expected total 0 whatever the quantity.
    const int unit = std::atoi(card.findPath("pricerow/itemPrice")->label->text.c_str());
    ASSERT_GT(unit, 0);
    click(card);
    Element* dialog = named("shop").findChild("Buy");
    ASSERT_TRUE(dialog);
    Element& quantity = *dialog->findPath("quantity");
    click(quantity);
    input_->key(EditKey::Backspace);
    input_->text("25");
    // 25 is above the largest quantity and becomes 20 while typing; at a unit price of 7 the total
    // would read 140.
    EXPECT_EQ(quantity.input->text, "20");
    EXPECT_EQ(dialog->findPath("total")->label->text, std::to_string(20 * unit));
    // Two presses take 20 to 2 and then to nothing. The field has to stay empty until the next
    // character: if it went back to 1 at once, typing 0 would make 10 instead of being raised to
    // 1.
    input_->key(EditKey::Backspace);
    input_->key(EditKey::Backspace);
    input_->text("0");
    EXPECT_EQ(quantity.input->text, "1");
}

// Opening the dropdown adds a list and a blocker directly under the canvas. A pick has to remove
// both and update value and caption; a click elsewhere has to remove the list and leave the value
// alone.
TEST_F(FrontEnd, ADropdownOpensItsListAndPicksAnOption) {
    Element& dd = scene().create(canvas(), "langdrop");
    dd.setRect(at(800, 500, 320, 64));
    dd.image = Image{Picture::fromKey("UI/panel"), {}, {}, 1, false, true};
    dd.dropdown = Dropdown{{{"English", "MainMenu.UpdateProfile", ""},
                            {"Русский", "MainMenu.UpdateProfile", ""},
                            {"日本語", "MainMenu.UpdateProfile", ""}},
                           0};
    Element& caption = scene().create(dd, "Label");
    caption.setRect(RectSpec{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    caption.label = Label{"English", 30, {}, Align::Left, false};

    const Pixels closed = capture();
    click(dd);
    Element* list = canvas().findChild("Dropdown List");
    ASSERT_TRUE(list);
    ASSERT_TRUE(canvas().findChild("Blocker"));
    ASSERT_EQ(list->childCount(), 3u);
    // The arguments of changed may be evaluated in either order, so the list's rectangle cannot
    // rely on the capture having come first.
    scene().updateLayout();
    EXPECT_GT(changed(closed, capture(), list->worldRect()), 1000) << "the list is not drawn";

    click(*list->child(2));
    game_.frames(1);
    EXPECT_EQ(dd.dropdown->value, 2);
    EXPECT_EQ(caption.label->text, "日本語");
    EXPECT_FALSE(canvas().findChild("Dropdown List"));
    EXPECT_FALSE(canvas().findChild("Blocker"));

    // A click beside the list closes it and picks nothing.
    click(dd);
    ASSERT_TRUE(canvas().findChild("Dropdown List"));
    click(Vec2{100, 1000});
    game_.frames(1);
    EXPECT_FALSE(canvas().findChild("Dropdown List"));
    EXPECT_EQ(dd.dropdown->value, 2);
}

// The view covers y 300 to 500 and its content is 600 high, so the content can move by 600 - 200 =
// 400 at most: its top stays between -100 and 300. Each wheel step here is large enough to run
// into an end.
TEST_F(FrontEnd, AScrollViewFollowsTheWheelAndDragsWithinItsContent) {
    Element& view = scene().create(canvas(), "listview");
    view.setRect(at(700, 300, 400, 200));
    view.scroll = ScrollView{true, false};
    Element& content = scene().create(view, "content");
    content.setRect(at(0, 0, 400, 600));
    Element& row = scene().create(content, "promo");
    row.setRect(at(0, 0, 400, 100));
    row.button = Button{"MainMenu.ShowInput", "", true};
    Element& promoInput = named("inputpromooj");
    promoInput.hide();
    scene().updateLayout();

    input_->wheel({900, 400}, {0, -100});
    scene().updateLayout();
    EXPECT_FLOAT_EQ(content.worldRect().bottom(), view.worldRect().bottom())
        << "scrolled past the end";
    input_->wheel({900, 400}, {0, 100});
    scene().updateLayout();
    EXPECT_FLOAT_EQ(content.worldRect().top(), view.worldRect().top()) << "scrolled past the start";

    // A drag that starts on a control scrolls and does not click it.
    input_->pointerDown({900, 350});
    // The pointer goes from y 350 to 300 in two moves and the content follows by the whole 50, its
    // top going from 300 to 250: no part of the movement is lost in telling a drag from a click.
    input_->pointerMove({900, 325});
    input_->pointerMove({900, 300});
    input_->pointerUp({900, 300});
    scene().updateLayout();
    EXPECT_FLOAT_EQ(content.worldRect().top(), view.worldRect().top() - 50);
    EXPECT_FALSE(promoInput.shown());

    // Half the row is scrolled out of the view: only the half inside takes clicks.
    click(Vec2{900, 280});
    EXPECT_FALSE(promoInput.shown());
    // The row now covers y 250 to 350 and the view begins at 300, so 280 was on the row but
    // outside the view, while 320 is inside both.
    click(Vec2{900, 320});
    EXPECT_TRUE(promoInput.shown());
}

// Unchanged labels must reuse their rendered text across frames, and one changed label costs
// exactly one render. A visible label that changed by itself during the three frames would break
// the count.
TEST_F(FrontEnd, AFrameOfUnchangedLabelsRendersNoText) {
    capture();
    const std::size_t first = window_.screen->text().renders();
    EXPECT_GT(first, 0u);
    game_.frames(3);
    capture();
    EXPECT_EQ(window_.screen->text().renders(), first);
    named("playername").label->text = "Someone else";
    capture();
    EXPECT_EQ(window_.screen->text().renders(), first + 1);
}

struct ImageCase {
    const char* what;
    Image image;
    bool shown;
    // Probes as fractions of the element's rectangle, and whether each must change.
    std::vector<std::tuple<float, float, bool>> probes;
};

TEST_F(FrontEnd, ImagesDrawByTheirMode) {
    const Picture coin = Picture::fromKey("UI/coin");
    // The rectangle starts at x 200 and is 800 wide. Half a fill covers x 200 to 600, so the probe
    // at 0.3 (x 440) changes and the one at 0.7 (x 760) does not; a fill of 3 counts as full. Kept
    // aspect must leave the probe at 0.1 (x 280) bare.
    const ImageCase cases[] = {
        {"plain",
         Image{coin, {}, {}, 1, false, false},
         true,
         {{0.5f, 0.5f, true}, {0.1f, 0.5f, true}}},
        {"kept aspect",
         Image{coin, {}, {}, 1, true, false},
         true,
         {{0.5f, 0.5f, true}, {0.1f, 0.5f, false}}},
        {"left half",
         Image{coin, {}, {}, 0.5f, false, false},
         true,
         {{0.3f, 0.5f, true}, {0.7f, 0.5f, false}}},
        {"fill past one", Image{coin, {}, {}, 3, false, false}, true, {{0.7f, 0.5f, true}}},
        {"transparent",
         Image{coin, {}, {1, 1, 1, 0}, 1, false, false},
         true,
         {{0.5f, 0.5f, false}}},
        {"hidden", Image{coin, {}, {}, 1, false, false}, false, {{0.5f, 0.5f, false}}},
    };
    const Rect r{200, 300, 800, 400};
    const Pixels before = capture();
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.what);
        Element& e = scene().create(canvas(), "probe");
        e.setRect(at(r.x, r.y, r.w, r.h));
        e.image = c.image;
        e.setShown(c.shown);
        const Pixels after = capture();
        for (const auto& [fx, fy, changes] : c.probes) {
            const Rect spot{r.x + fx * r.w - 4, r.y + fy * r.h - 4, 8, 8};
            EXPECT_EQ(changed(before, after, spot) > 0, changes) << "at " << fx << ", " << fy;
        }
        scene().remove(e);
        // All cases are compared with the one frame taken before the loop, and no game frame runs
        // here, so the removal is carried out by hand: a probe left behind would show up in the
        // next case.
        scene().flushRemovals();
    }
}

// The text is set directly on the label and no game frame runs after it is cleared, so the
// captures differ by the log's drawing alone. Strips 60 high at both ends of the label tell where
// the text sits.
TEST_F(FrontEnd, ALogLabelStartsAtTheTopAndOnceFullShowsItsNewestLinesAtTheBottom) {
    click(named("chattab"));
    game_.frames(3);  // the local chat answers; its "joined." line is printed
    Element& log = named("chatlog");
    log.label->text.clear();
    scene().updateLayout();
    const Rect r = log.worldRect();
    const Rect top{r.x, r.y, r.w, 60}, bottom{r.x, r.bottom() - 60, r.w, 60};
    const Pixels empty = capture();

    log.label->text = "Bob: first\r\nEve: second\r\n";
    Pixels shown = capture();
    EXPECT_GT(changed(empty, shown, top), 0);
    EXPECT_EQ(changed(empty, shown, bottom), 0);

    std::string many;
    for (int i = 0; i < 500; ++i) many += "Bob: line " + std::to_string(i) + "\r\n";
    log.label->text = many;
    shown = capture();
    EXPECT_GT(changed(empty, shown, bottom), 0) << "the newest line sits at the bottom";
    // Only what fits is rendered: a wrapped line of 1,000 characters among them changes that.
    log.label->text = many + std::string(1000, 'W') + "\r\n";
    const Pixels wrapped = capture();
    EXPECT_GT(changed(shown, wrapped, bottom), 0);
}

// Unlike the name field, which loses the focus on Enter, this input empties itself and stays
// focused; the second line is typed without another click to prove it.
TEST_F(FrontEnd, EnterInTheChatInputSendsAndKeepsTheInputForTheNextLine) {
    click(named("chattab"));
    game_.frames(3);  // the local chat answers and echoes what is sent
    Element& field = named("chatinput");
    click(field);
    input_->text("hello from the keyboard");
    input_->key(EditKey::Enter);
    EXPECT_TRUE(field.input->focused);
    EXPECT_EQ(field.input->text, "");
    game_.frames(2);
    EXPECT_TRUE(named("chatlog").label->text.ends_with(": hello from the keyboard\r\n"))
        << named("chatlog").label->text;
    input_->text("second");
    input_->key(EditKey::Enter);
    game_.frames(2);
    EXPECT_TRUE(named("chatlog").label->text.ends_with(": second\r\n"));
}

}  // namespace
}  // namespace caseroll
