/*
 * Checks the mapping that scales a 1920 by 1080 reference screen into windows of other shapes, and
 * its inverse. Each window is tested for scale, offset, centre and far corner.
 */
#include <gtest/gtest.h>

#include "platform/sdl/view_mapping.hpp"

namespace caseroll::sdl {
namespace {

struct Fit {
    const char* what;
    Vec2 window;
    float scale;
    Vec2 offset;
};

TEST(Letterbox, FitsTheReferenceScreenWholeAndMapsPointsBack) {
    const Vec2 ref{1920, 1080};
    // The 1000 by 1000 window scales by 1000/1920, so the picture is 562.5 high and each bar is
    // 218.75.
    const Fit fits[] = {
        {"same shape, smaller", {1280, 720}, 2.0f / 3.0f, {0, 0}},
        {"taller: bars above and below",
         {1000, 1000},
         1000.0f / 1920.0f,
         {0, (1000 - 1080 * 1000.0f / 1920.0f) / 2}},
        {"wider: bars left and right", {3000, 1080}, 1, {540, 0}},
        {"HiDPI", {3840, 2160}, 2, {0, 0}},
    };
    for (const Fit& f : fits) {
        SCOPED_TRACE(f.what);
        const Mapping m = letterbox(ref, f.window);
        EXPECT_FLOAT_EQ(m.scale, f.scale);
        EXPECT_NEAR(m.offset.x, f.offset.x, 1e-3);
        EXPECT_NEAR(m.offset.y, f.offset.y, 1e-3);
        // The bars are equal on both sides, so the window's centre must come back as the
        // reference's centre, 960 by 540.
        const Vec2 centre = m.invert({f.window.x / 2, f.window.y / 2});
        EXPECT_NEAR(centre.x, 960, 1e-2);
        EXPECT_NEAR(centre.y, 540, 1e-2);
        const Vec2 corner = m.apply(Vec2{1920, 1080});
        EXPECT_LE(corner.x, f.window.x + 1e-3);
        EXPECT_LE(corner.y, f.window.y + 1e-3);
    }
}

}  // namespace
}  // namespace caseroll::sdl
