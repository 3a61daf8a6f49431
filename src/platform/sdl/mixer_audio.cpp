/*
 * Plays sound clips through SDL2_mixer, one mixer channel per source. The constructor opens the
 * device and fills the list of free channels; a source takes a channel when built and gives it
 * back when destroyed, and loads its clips through a cache shared by all sources. The audio and
 * its sources hold the mixer state together, so the device closes when the last of them goes. If
 * opening fails, sources get channel -1 and play nothing.
 */
#include "platform/sdl/mixer_audio.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "platform/sdl/sdl_handles.hpp"

namespace caseroll::sdl {

// Shared by the audio and its sources, so a source that outlives the audio never touches a
// closed mixer.
struct MixerAudio::Mixer {
    bool open = false;
    std::string assetDir;
    DebugLog* log = nullptr;
    std::unordered_map<std::string, ChunkPtr> clips;
    std::vector<int> freeChannels;
    int channels = 0;

    ~Mixer() {
        if (!open) return;
        // Playback stops before the chunks it reads are freed, and the chunks are freed while the
        // mixer is still open.
        Mix_HaltChannel(-1);
        clips.clear();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    int takeChannel() {
        if (!open) return -1;
        if (!freeChannels.empty()) {
            const int c = freeChannels.back();
            freeChannels.pop_back();
            return c;
        }
        // With no free channel the mixer grows by one: 8 channels become 9, and the new one has
        // index 8.
        channels = Mix_AllocateChannels(channels + 1);
        return channels - 1;
    }

    void giveBack(int channel) {
        if (!open || channel < 0) return;
        // Without the halt, the old source's clip would run on under the channel's next owner.
        Mix_HaltChannel(channel);
        freeChannels.push_back(channel);
    }

    Mix_Chunk* clip(const std::string& key) {
        auto it = clips.find(key);
        if (it == clips.end()) {
            ChunkPtr chunk(Mix_LoadWAV((assetDir + "/" + key + ".wav").c_str()));
            if (!chunk && log) log->write("sound '" + key + "' not played: " + Mix_GetError());
            // A missing clip is remembered, so it is looked for (and logged) once.
            it = clips.emplace(key, std::move(chunk)).first;
        }
        return it->second.get();
    }
};

namespace {

class MixerSource final : public AudioSource {
public:
    explicit MixerSource(std::shared_ptr<MixerAudio::Mixer> m)
        : mixer_(std::move(m)), channel_(mixer_->takeChannel()) {}
    ~MixerSource() override { mixer_->giveBack(channel_); }

    void play(const AudioClip& clip) override {
        if (channel_ < 0 || clip.empty()) return;
        Mix_Chunk* chunk = mixer_->clip(clip.key);
        if (!chunk) return;
        // A reused channel still has its former owner's volume, so this source's level is set
        // before each play.
        Mix_Volume(channel_, level());
        Mix_PlayChannel(channel_, chunk, 0);
    }
    void setVolume(float v) override {
        volume_ = std::clamp(v, 0.0f, 1.0f);
        if (channel_ >= 0) Mix_Volume(channel_, level());
    }
    float volume() const override { return volume_; }

private:
    int level() const { return static_cast<int>(std::lround(volume_ * MIX_MAX_VOLUME)); }
    std::shared_ptr<MixerAudio::Mixer> mixer_;
    int channel_;
    float volume_ = 1.0f;
};

}  // namespace

MixerAudio::MixerAudio(std::string assetDir, DebugLog* log) : mixer_(std::make_shared<Mixer>()) {
    mixer_->assetDir = std::move(assetDir);
    mixer_->log = log;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
        Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        // The error text is copied before the clean-up call, which could replace it.
        const std::string why = SDL_GetError();
        if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (log) log->write("no audio device, playing silent: " + why);
        return;
    }
    mixer_->open = true;
    mixer_->channels = Mix_AllocateChannels(-1);
    // Pushed from high to low because takeChannel pops from the back, so channel 0 is handed out
    // first.
    for (int c = mixer_->channels - 1; c >= 0; --c) mixer_->freeChannels.push_back(c);
}

// The log belongs to the game's services; sources left over must not write to it.
MixerAudio::~MixerAudio() {
    mixer_->log = nullptr;
}

bool MixerAudio::silent() const {
    return !mixer_->open;
}

std::unique_ptr<AudioSource> MixerAudio::createSource() {
    return std::make_unique<MixerSource>(mixer_);
}

}  // namespace caseroll::sdl
