#pragma once

#include <memory>

#include "platform/media/audio.hpp"
#include "platform/runtime/controller.hpp"

namespace caseroll {

// The screens' short sounds and the sound on/off setting. Every effect goes through one
// player, so a new effect replaces the one still playing.
class ButtonsAudio final : public ControllerOf<ButtonsAudio> {
public:
    std::string_view className() const override { return "ButtonsAudio"; }
    void declare(Binder& b) override;
    void awake() override;
    void start() override;
    bool invoke(std::string_view op, std::string_view arg) override;

    void Sound();
    void SoundLeft();
    void Contractaft();
    void upcoin();
    void BuyS();
    void SoundError();
    void SoundOff();
    void SoundDisable();
    void SoundOn();

    AudioClip Click, clicktabs, Contract, coinUp, BuySom, ErrorSound;
    ElementRef soundonobj, soundoffobj;
    float initialVolume = 1.0f;

private:
    void play(const AudioClip& clip, bool honourSetting);
    std::shared_ptr<AudioSource> player_;
};

// Turns its element at a fixed angular speed, whatever the frame rate.
class LoadingCircle final : public ControllerOf<LoadingCircle> {
public:
    std::string_view className() const override { return "LoadingCircle"; }
    void start() override { rectComponent = self(); }
    void update() override;

    ElementRef rectComponent;
    static constexpr float rotateSpeed = 200;
};

// Turns its element by a fixed step per frame.
class loading final : public ControllerOf<loading> {
public:
    std::string_view className() const override { return "loading"; }
    void update() override { element().rotate(-20); }
};

}  // namespace caseroll
