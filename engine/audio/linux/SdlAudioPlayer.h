#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/audio/AudioPlayer.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace dkaudio {

// The desktop audio player on SDL2_mixer: one music track at a time, effects mixed on a fixed set of
// channels. The audio device is opened on the first call that loads or plays something; when it
// cannot be opened the player stays silent for the rest of the process (every call does nothing,
// effects return id 0). Main thread only.
class SdlAudioPlayer final : public AudioPlayer {
public:
    static constexpr int kChannelCount = 32;

    SdlAudioPlayer();
    ~SdlAudioPlayer() override;
    SdlAudioPlayer(const SdlAudioPlayer&) = delete;
    SdlAudioPlayer& operator=(const SdlAudioPlayer&) = delete;

    void preloadMusic(const std::string& fullPath) override;
    void playMusic(const std::string& fullPath, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void rewindMusic() override;
    // A track is loaded and the device is open: playing or resuming it would be heard.
    bool willPlayMusic() override;
    // Music is playing and not paused.
    bool isMusicPlaying() override;
    float getMusicVolume() override;
    void setMusicVolume(float volume) override;
    float getEffectsVolume() override;
    void setEffectsVolume(float volume) override;

    uint32_t playEffect(const std::string& fullPath, bool loop, float pitch, float pan, float gain) override;
    void pauseEffect(uint32_t id) override;
    void pauseAllEffects() override;
    void resumeEffect(uint32_t id) override;
    void resumeAllEffects() override;
    void stopEffect(uint32_t id) override;
    void stopAllEffects() override;
    void preloadEffect(const std::string& fullPath) override;
    void unloadEffect(const std::string& fullPath) override;

    // Whether the audio device is open (false before first use and after a failed open).
    bool isOpen() const { return _state == State::Open; }
    // The mixer channel an id still refers to, or -1 when the id is unknown or its sound has been
    // replaced by a newer one on the same channel.
    int channelOf(uint32_t id) const;

    // Pitch is applied by resampling; it is rounded to hundredths so that a cache of resampled
    // sounds stays small, and kept within these bounds so that a buffer never grows without limit.
    static constexpr float kMinPitch = 0.25f;
    static constexpr float kMaxPitch = 4.0f;

private:
    enum class State { Closed, Open, Failed };

    // A resampled copy of an effect; the chunk points into samples.
    struct PitchedSound {
        Mix_Chunk* chunk = nullptr;
        std::vector<int16_t> samples;
    };

    bool ensureOpen();
    void close();
    Mix_Chunk* baseChunk(const std::string& fullPath);
    Mix_Chunk* chunkAtPitch(const std::string& fullPath, int pitchHundredths);
    void applyChannelVolume(int channel);
    int freeChannel() const;

    State _state = State::Closed;
    int _channelsPerFrame = 2;

    Mix_Music* _music = nullptr;
    std::string _musicPath;
    float _musicVolume = 1.0f;
    float _effectsVolume = 1.0f;

    std::unordered_map<std::string, Mix_Chunk*> _chunks;
    std::map<std::pair<std::string, int>, PitchedSound> _pitched;
    // Files that failed to load, so a missing sound is reported once, not at every play.
    std::unordered_set<std::string> _unreadable;

    // An id is (generation x channel count + channel + 1); a channel's generation moves on each
    // time a sound starts on it, so an old id never reaches the newer sound.
    struct Slot {
        uint32_t generation = 0;
        float gain = 1.0f;
    };
    std::vector<Slot> _slots;
};

}  // namespace dkaudio
