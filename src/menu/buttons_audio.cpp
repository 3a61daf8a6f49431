/*
 * Plays short interface effects through one audio source and keeps the stored sound setting in
 * step with its on and off elements. An effect is asked for by direct call, by operation name
 * through invoke, or by a raised notice whose cue selects it, and ends up in play, which tests the
 * setting. awake has to run before the first effect, because it creates the source. The loading
 * circle at the end is separate and shares none of this state.
 */
#include "menu/buttons_audio.hpp"

#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"
#include "state/notices.hpp"
#include "state/pref_keys.hpp"

namespace caseroll {

void ButtonsAudio::declare(Binder& b) {
    for (auto [field, clip] : {std::pair{"Click", &Click},
                               {"clicktabs", &clicktabs},
                               {"Contract", &Contract},
                               {"coinUp", &coinUp},
                               {"BuySom", &BuySom},
                               {"ErrorSound", &ErrorSound}})
        b.clip(field, *clip);
    b.ref("soundonobj", soundonobj);
    b.ref("soundoffobj", soundoffobj);
    b.value("volume", initialVolume);
}

void ButtonsAudio::awake() {
    // The source is created before the notice handler is connected, so a cue finds a player to
    // use.
    player_ = game().audio().createSource();
    player_->setVolume(initialVolume);
    // The handler captures this, hence the connection is tied to lifetime().
    notices(game()).raised.connect(lifetime(), [this](const Notice& n) {
        switch (n.sound) {
            case Cue::None:
                break;
            case Cue::Click:
                Sound();
                break;
            case Cue::Error:
                SoundError();
                break;
            case Cue::Buy:
                BuyS();
                break;
            case Cue::Coin:
                upcoin();
                break;
            case Cue::Contract:
                Contractaft();
                break;
        }
    });
}

void ButtonsAudio::start() {
    PreferenceStore& prefs = game().prefs();
    // A missing setting is stored as 1, so a first run starts with sound on and shows soundonobj.
    if (!prefs.exists(keys::Sound)) prefs.setInt(keys::Sound, 1);
    const int sound = prefs.getInt(keys::Sound);
    if (sound == 0) {
        soundoffobj.show();
        soundonobj.hide();
    } else if (sound == 1) {
        soundoffobj.hide();
        soundonobj.show();
    }
    game().slot<ButtonsAudio>().set(this);
}

void ButtonsAudio::play(const AudioClip& clip, bool honourSetting) {
    // The setting is read again for each effect, so a change counts from the next one; only a
    // stored 0 mutes.
    if (honourSetting && game().prefs().getInt(keys::Sound) == 0) return;
    player_->play(clip);
}

void ButtonsAudio::Sound() {
    play(Click, true);
}
void ButtonsAudio::SoundLeft() {
    play(clicktabs, true);
}
void ButtonsAudio::Contractaft() {
    play(Contract, true);
}
void ButtonsAudio::upcoin() {
    play(coinUp, true);
}

void ButtonsAudio::BuyS() {
    // Nothing sets the volume back: every later effect of the run plays at 0.4.
    player_->setVolume(0.4f);
    play(BuySom, true);
}

void ButtonsAudio::SoundError() {
    play(ErrorSound, true);
}
void ButtonsAudio::SoundOff() {
    // Passes false, so this click is heard even when the stored setting is 0.
    play(Click, false);
}

void ButtonsAudio::SoundDisable() {
    game().prefs().setInt(keys::Sound, 0);
    soundonobj.hide();
    soundoffobj.show();
}

void ButtonsAudio::SoundOn() {
    game().prefs().setInt(keys::Sound, 1);
    soundonobj.show();
    soundoffobj.hide();
}

bool ButtonsAudio::invoke(std::string_view op, std::string_view) {
    using Op = void (ButtonsAudio::*)();
    // The names are matched exactly, and an unknown one falls through to false; the argument is
    // ignored.
    static constexpr std::pair<std::string_view, Op> ops[] = {
        {"Sound", &ButtonsAudio::Sound},
        {"SoundLeft", &ButtonsAudio::SoundLeft},
        {"Contractaft", &ButtonsAudio::Contractaft},
        {"upcoin", &ButtonsAudio::upcoin},
        {"BuyS", &ButtonsAudio::BuyS},
        {"SoundError", &ButtonsAudio::SoundError},
        {"SoundOff", &ButtonsAudio::SoundOff},
        {"SoundDisable", &ButtonsAudio::SoundDisable},
        {"SoundOn", &ButtonsAudio::SoundOn}};
    for (const auto& [name, fn] : ops)
        if (name == op) {
            (this->*fn)();
            return true;
        }
    return false;
}

void LoadingCircle::update() {
    // Scaling by the frame time keeps the speed even: a delta of 0.02 turns it by 4, one of 0.01
    // by 2.
    if (Element* e = rectComponent.get()) e->rotate(rotateSpeed * game().time().delta());
}

}  // namespace caseroll
