// What the software renderer keeps of pictures: one copy of each picture's pixels, and baked
// pictures within their byte budget except those the current frame draws.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstring>
#include <string>

#include "platform/sdl/baked_pictures.hpp"
#include "platform/sdl/texture_cache.hpp"

namespace caseroll::sdl {
namespace {

class PictureMemory : public ::testing::Test {
protected:
    void SetUp() override {
        target_.reset(SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888));
        ASSERT_TRUE(target_);
        renderer_.reset(SDL_CreateSoftwareRenderer(target_.get()));
        ASSERT_TRUE(renderer_);
    }
    SurfacePtr target_;
    RendererPtr renderer_;
};

TEST_F(PictureMemory, KeptPixelsAreThePicturesOwn) {
    TextureCache cache(renderer_.get(), CASEROLL_ASSET_DIR, true);
    for (const std::string key : {"UI/panel", "UI/background", "UI/blocker"}) {
        SCOPED_TRACE(key);
        const PictureTexture p = cache.get(key);
        ASSERT_TRUE(p.texture && p.pixels);
        SurfacePtr file(IMG_Load((std::string(CASEROLL_ASSET_DIR) + "/" + key + ".png").c_str()));
        ASSERT_TRUE(file);
        file.reset(SDL_ConvertSurfaceFormat(file.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        ASSERT_EQ(p.w, file->w);
        ASSERT_EQ(p.h, file->h);
        for (int y = 0; y < p.h; ++y)
            ASSERT_EQ(std::memcmp(static_cast<const Uint8*>(p.pixels->pixels) + y * p.pixels->pitch,
                                  static_cast<const Uint8*>(file->pixels) + y * file->pitch,
                                  static_cast<std::size_t>(p.w) * 4),
                      0)
                << "row " << y;
    }
}

TEST_F(PictureMemory, BakedPicturesStayWithinTheirBudgetButKeepTheFramesOwn) {
    TextureCache pictures(renderer_.get(), CASEROLL_ASSET_DIR, true);
    const PictureTexture panel = pictures.get("UI/panel");
    ASSERT_TRUE(panel.pixels);
    const std::size_t one = 100 * 100 * 4;
    BakedPictures baked(renderer_.get(), 192, one + one / 2);

    // One frame drawing three sizes keeps all three, past the budget.
    const PictureTexture a = baked.get("UI/panel", panel, 100, 100, 0xFFFFFFFF, 0);
    baked.get("UI/panel", panel, 100, 99, 0xFFFFFFFF, 0);
    baked.get("UI/panel", panel, 99, 100, 0xFFFFFFFF, 0);
    EXPECT_EQ(baked.size(), 3u);
    EXPECT_EQ(baked.bakes(), 3u);

    // The next frame draws the first again and a new one: the two it no longer draws go.
    baked.nextFrame();
    EXPECT_EQ(baked.get("UI/panel", panel, 100, 100, 0xFFFFFFFF, 0).texture, a.texture);
    baked.get("UI/panel", panel, 50, 50, 0xFFFFFFFF, 0);
    EXPECT_EQ(baked.size(), 2u);
    EXPECT_LE(baked.bytes(), one + one / 2);
    EXPECT_EQ(baked.bakes(), 4u) << "the first was baked again";
}

// A picture dropped from the budget lives on only while the frame on screen, which the next
// frame is compared with, drew it: a freed texture's address may come back as another's.
TEST_F(PictureMemory, ADroppedPictureLivesOnlyWhileTheFrameOnScreenDrewIt) {
    TextureCache pictures(renderer_.get(), CASEROLL_ASSET_DIR, true);
    const PictureTexture panel = pictures.get("UI/panel");
    ASSERT_TRUE(panel.pixels);
    const std::size_t one = 100 * 100 * 4;
    BakedPictures baked(renderer_.get(), 192, one + one / 2);
    auto frame = [&](int side, bool shown) {
        baked.nextFrame();
        baked.get("UI/panel", panel, side, side, 0xFFFFFFFF, 0);
        if (shown) baked.onScreen();
        baked.releaseDropped();
    };
    struct Step {
        const char* what;
        int side;
        bool shown;
        std::size_t held;
    };
    const Step steps[] = {
        {"a first frame on screen", 100, true, 0},
        // Its picture is dropped for the next one; once that frame shows, it goes.
        {"a second frame on screen", 99, true, 0},
        // A frame drawn off screen drops the one on screen's picture, which must stay.
        {"a frame drawn off screen", 98, false, 1},
        {"the next frame on screen", 97, true, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        frame(s.side, s.shown);
        EXPECT_EQ(baked.size(), 1u);
        EXPECT_EQ(baked.held(), s.held);
        EXPECT_LE(baked.bytes(), one + one / 2);
    }
    // Before any frame is shown, a drop from an earlier frame goes at once.
    BakedPictures fresh(renderer_.get(), 192, one + one / 2);
    fresh.get("UI/panel", panel, 100, 100, 0xFFFFFFFF, 0);
    fresh.nextFrame();
    fresh.get("UI/panel", panel, 99, 99, 0xFFFFFFFF, 0);
    EXPECT_EQ(fresh.held(), 0u);
}

}  // namespace
}  // namespace caseroll::sdl
