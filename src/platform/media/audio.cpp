/*
 * Makes audio players that produce no sound: each appends its plays, with the volume set at that
 * moment, to a list shared with its RecordingAudio.
 */
#include "platform/media/audio.hpp"

namespace caseroll {

namespace {

class RecordingSource final : public AudioSource {
public:
    RecordingSource(int id, std::shared_ptr<std::vector<RecordingAudio::Play>> plays)
        : id_(id), plays_(std::move(plays)) {}
    void play(const AudioClip& clip) override { plays_->push_back({id_, clip.key, volume_}); }
    void setVolume(float v) override { volume_ = v; }
    float volume() const override { return volume_; }

private:
    int id_;
    float volume_ = 1.0f;
    // Shared ownership, so a source that outlives its RecordingAudio still has a list to write to.
    std::shared_ptr<std::vector<RecordingAudio::Play>> plays_;
};

}  // namespace

std::unique_ptr<AudioSource> RecordingAudio::createSource() {
    return std::make_unique<RecordingSource>(nextSource_++, plays_);
}

}  // namespace caseroll
