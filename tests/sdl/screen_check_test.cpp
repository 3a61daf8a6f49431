#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/scene_builder.hpp"
#include "platform/sdl/screen.hpp"
#include "platform/sdl/screen_check.hpp"
#include "platform/sdl/sdl_system.hpp"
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

// A panel with a caption too long for its box, two overlapping buttons and a missing picture,
// on the real game's background: the check names exactly those faults, and the profile screen
// it replaces passes.
TEST(ScreenCheck, NamesATooLongCaptionAndTwoOverlappingButtons) {
    auto system = sdl::System::start({true});
    ASSERT_TRUE(system.ok()) << system.error();
    sdl::DisplayOptions d;
    d.software = true;
    auto screen = sdl::Screen::open(d, CASEROLL_ASSET_DIR);
    ASSERT_TRUE(screen.ok()) << screen.error();
    auto intended = sdl::readIntendedOverlaps(std::string(CASEROLL_DATA_DIR) +
                                              "/layout/intended_overlaps.json");
    ASSERT_TRUE(intended.ok()) << intended.error();
    sdl::ScreenCheck check((*screen)->text(), (*screen)->pictures(), std::move(*intended));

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
    EXPECT_EQ(faults.size(), 4u) << all;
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
