// The software renderer draws again only where a frame differs from the one the window shows;
// what the window shows must be the frame drawn whole, pixel for pixel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cases/case_choose.hpp"
#include "cases/case_script.hpp"
#include "chat/chat_manager.hpp"
#include "menu/main_menu.hpp"
#include "platform/sdl/ui_state.hpp"
#include "sdl/support/offscreen_screen.hpp"
#include "state/pref_keys.hpp"
#include "support/test_game.hpp"

namespace caseroll {
namespace {

class PartialRedraw : public ::testing::Test {
protected:
    void SetUp() override {
        auto window = test::OffscreenScreen::open(1920, 1080);
        ASSERT_TRUE(window.ok()) << window.error();
        window_ = std::move(*window);
        game_ = test::startedGame();
        ASSERT_TRUE(game_.game);
        ASSERT_TRUE(game_->press("podklbut").ok());
        step(5);
        ASSERT_TRUE(game_->press("closebundle").ok());
        step(1);
    }
    void TearDown() override {
        game_.game.reset();
        window_ = {};
    }

    void step(int frames) {
        for (int i = 0; i < frames; ++i) {
            game_.frames(1);
            window_.screen->render(game_->scene(), ui_);
        }
    }
    sdl::Pixels shown() {
        auto p = window_.screen->shown();
        EXPECT_TRUE(p.ok()) << (p.ok() ? "" : p.error());
        return p.ok() ? std::move(*p) : sdl::Pixels{};
    }
    // The window as the frames drawn in parts left it, against the same frame drawn whole.
    void expectWhole(const std::string& when) {
        const sdl::Pixels parts = shown();
        window_.screen->redrawAll();
        window_.screen->render(game_->scene(), ui_);
        const sdl::Pixels whole = shown();
        ASSERT_EQ(parts.rgba.size(), whole.rgba.size());
        for (std::size_t i = 0; i < parts.rgba.size(); i += 4)
            if (parts.rgba[i] != whole.rgba[i] || parts.rgba[i + 1] != whole.rgba[i + 1] ||
                parts.rgba[i + 2] != whole.rgba[i + 2]) {
                const auto px = static_cast<int>(i / 4);
                ADD_FAILURE() << when << ": pixel (" << px % parts.w << ", " << px / parts.w
                              << ") differs from the frame drawn whole";
                return;
            }
    }

    test::OffscreenScreen window_;
    test::TestGame game_;
    sdl::UiState ui_;
};

TEST_F(PartialRedraw, ARollAndTabPressesShowWhatTheWholeFrameShows) {
    MainMenu* menu = game_->slot<MainMenu>().get();
    CaseScript* cases = game_->slot<CaseScript>().get();
    casechoose* chooser = game_->slot<casechoose>().get();
    ASSERT_TRUE(menu && cases && chooser);
    menu->invent();
    step(2);
    expectWhole("the inventory tab");
    menu->caseandshop();
    step(2);
    expectWhole("back on the cases tab");

    chooser->opencase(1);
    step(2);
    expectWhole("the case's screen");
    cases->beginRoll(1);
    sdl::Pixels before = shown();
    for (int round = 0; round < 6; ++round) {
        step(7);
        const sdl::Pixels now = shown();
        EXPECT_NE(now.rgba, before.rgba) << "the strip did not move in round " << round;
        expectWhole("rolling, round " + std::to_string(round));
        before = now;
    }
    // To the drop, whose panel comes over the strip.
    for (int i = 0; i < 2000 && !cases->wasPlayedDrop; i += 50) step(50);
    ASSERT_TRUE(cases->wasPlayedDrop);
    step(3);
    expectWhole("the drop");
}

// Each burst moves every line of the log up, one burst a frame for a few frames as messages
// come in over the network; the bursts longer than the log's view leave whole screens of lines
// unseen, and a long message wraps within its line.
TEST_F(PartialRedraw, TheChatLogShowsWhatTheWholeFrameShowsWhileMessagesArrive) {
    game_.prefs->setString(keys::username, "Reader");
    ASSERT_TRUE(game_->press("chattab").ok());
    step(3);
    ASSERT_TRUE(game_->slot<ChatManager>()->isConnected());
    expectWhole("the chat tab");
    const struct {
        int count;
        std::string text;
    } bursts[] = {
        {1, "hello"},
        {3, "a few words"},
        {20, "more than the log shows at once"},
        {1, std::string(30, 'w') + " wraps " + std::string(120, 'x') + " onto its next line"},
        {150, "more lines than are kept"},
        {2, "i"},
    };
    int sent = 0;
    for (const auto& b : bursts) {
        for (int frame = 0; frame < 4; ++frame) {
            std::vector<std::string> senders, messages;
            for (int i = 0; i < b.count; ++i, ++sent) {
                senders.push_back("Sender" + std::to_string(sent % 7));
                messages.push_back(b.text + " " + std::to_string(sent % 10));
            }
            const sdl::Pixels before = shown();
            game_.chat->client()->deliverLater("general", senders, messages);
            step(1);
            EXPECT_NE(shown().rgba, before.rgba) << "the log did not move for " << b.text;
        }
        expectWhole(std::to_string(b.count) + " x " + b.text);
    }
}

}  // namespace
}  // namespace caseroll
