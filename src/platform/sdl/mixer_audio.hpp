#pragma once

#include <memory>
#include <string>

#include "platform/log/debug_log.hpp"
#include "platform/media/audio.hpp"

namespace caseroll::sdl {

// Audio through SDL2_mixer. Every source owns one mixer channel, so a new clip on a source
// cuts off the one it was playing. Clips ("Sounds/Click" -> <assetDir>/Sounds/Click.wav) are
// loaded once and kept. Without an audio device every source stays silent.
class MixerAudio final : public Audio {
public:
    // Opens the device; on failure logs one line and runs silent.
    MixerAudio(std::string assetDir, DebugLog* log);
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    std::unique_ptr<AudioSource> createSource() override;
    bool silent() const;

    struct Mixer;

private:
    std::shared_ptr<Mixer> mixer_;
};

}  // namespace caseroll::sdl
