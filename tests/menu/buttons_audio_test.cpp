/*
 * Runs the sound effects and two spinners in a started game with recorded audio. The effects are
 * called on ButtonsAudio or reached through the settings buttons, and the results are read from
 * the sound preference, the shown switches and the recorded plays. The spinners are added to the
 * scene and turned by a counted number of frames at two frame rates.
 */
#include "menu/buttons_audio.hpp"

#include <gtest/gtest.h>

#include "state/pref_keys.hpp"
#include "support/test_game.hpp"

namespace caseroll {
namespace {

struct Sounds {
    test::TestGame t = test::startedGame();
    ButtonsAudio& audio() { return *t->slot<ButtonsAudio>().get(); }
    std::vector<RecordingAudio::Play> plays() const { return t.audio->plays(); }
};

TEST(ButtonsAudio, SoundStartsOnAndTheSwitchesFollowIt) {
    Sounds s;
    EXPECT_EQ(s.t.prefs->getInt(keys::Sound), 1);
    EXPECT_TRUE(s.t->scene().findByName("soundonobj")->shown());
    EXPECT_FALSE(s.t->scene().findByName("soundoffobj")->shown());
    s.t->scene().findByName("settingspan")->show();
    ASSERT_TRUE(s.t->press("soundonobj").ok());
    EXPECT_EQ(s.t.prefs->getInt(keys::Sound), 0);
    EXPECT_TRUE(s.t->scene().findByName("soundoffobj")->shown());
    ASSERT_TRUE(s.t->press("soundoffobj").ok());
    EXPECT_EQ(s.t.prefs->getInt(keys::Sound), 1);
}

TEST(ButtonsAudio, EffectsHonourTheSettingExceptSoundOff) {
    Sounds s;
    s.audio().SoundDisable();
    s.audio().SoundError();
    s.audio().Sound();
    s.audio().BuyS();
    EXPECT_TRUE(s.plays().empty());
    // Sound is still disabled here, yet this one effect is recorded.
    s.audio().SoundOff();
    ASSERT_EQ(s.plays().size(), 1u);
    EXPECT_EQ(s.plays()[0].clip, "Sounds/Click");
}

TEST(ButtonsAudio, PurchaseSoundLeavesEveryLaterEffectAtReducedVolume) {
    Sounds s;
    s.audio().SoundError();
    s.audio().BuyS();
    // The same effect as before the purchase, so the fall from 1.0 to 0.4 comes from a volume that
    // BuyS leaves behind.
    s.audio().SoundError();
    const auto p = s.plays();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_FLOAT_EQ(p[0].volume, 1.0f);
    EXPECT_EQ(p[1].clip, "Sounds/BuySom");
    EXPECT_FLOAT_EQ(p[1].volume, 0.4f);
    EXPECT_EQ(p[2].clip, "Sounds/ErrorSound");
    EXPECT_FLOAT_EQ(p[2].volume, 0.4f);
}

TEST(ButtonsAudio, TwoEffectsInOneFrameShareOnePlayerSoTheSecondReplacesTheFirst) {
    Sounds s;
    s.audio().Sound();
    s.audio().upcoin();
    const auto p = s.plays();
    ASSERT_EQ(p.size(), 2u);
    // Both plays are recorded, so only the equal source shows that they share a player.
    EXPECT_EQ(p[0].source, p[1].source);
    EXPECT_EQ(p[1].clip, "Sounds/coinUp");
}

TEST(Spinners, CircleTurnsPerSecondAndLoadingPerFrame) {
    for (float fps : {30.0f, 100.0f}) {
        auto t = test::startedGame();
        Element& canvas = *t->scene().findTopLevel("Canvas");
        Element& circle = t->scene().create(canvas, "circle");
        circle.addComponent(std::make_unique<LoadingCircle>());
        Element& dots = t->scene().create(canvas, "dots");
        dots.addComponent(std::make_unique<loading>());
        ASSERT_TRUE(t->awakeScene().ok());
        const int frames = static_cast<int>(fps);
        t.frames(1 + frames, 1.0f / fps);
        // The first frame is the start; the circle turns in the updates of every frame.
        EXPECT_NEAR(circle.rotation(), 200.0f * (frames + 1) / fps, 0.01f) << fps;
        // Angles aren't wrapped at 360. At 30 fps, 31 frames turn the dots by -20 * 31 = -620 and
        // the circle by 200 * 31 / 30, about 206.7; at 100 fps the values are -2020 and 202.
        EXPECT_FLOAT_EQ(dots.rotation(), -20.0f * (frames + 1)) << fps;
    }
}

}  // namespace
}  // namespace caseroll
