#pragma once

#include <memory>
#include <string>
#include <vector>

namespace caseroll {

// A sound clip by asset key ("Sounds/Click").
struct AudioClip {
    std::string key;
    bool empty() const { return key.empty(); }
    bool operator==(const AudioClip&) const = default;
};

// One player, one clip at a time: starting a clip stops whatever the player was playing.
class AudioSource {
public:
    virtual ~AudioSource() = default;
    virtual void play(const AudioClip& clip) = 0;
    virtual void setVolume(float volume) = 0;
    virtual float volume() const = 0;
};

class Audio {
public:
    virtual ~Audio() = default;
    virtual std::unique_ptr<AudioSource> createSource() = 0;
};

// Records what each source played; what a source "plays now" is its last clip.
class RecordingAudio final : public Audio {
public:
    struct Play {
        int source;
        std::string clip;
        float volume;
    };
    std::unique_ptr<AudioSource> createSource() override;
    const std::vector<Play>& plays() const { return *plays_; }
    void clear() { plays_->clear(); }

private:
    std::shared_ptr<std::vector<Play>> plays_ = std::make_shared<std::vector<Play>>();
    int nextSource_ = 0;
};

}  // namespace caseroll
