#pragma once
#include <cstdint>
#include <string>

namespace dkaudio {

// The platform's player for music and effects, addressed by SimpleAudioEngine. Paths arrive already
// resolved to full paths (empty when the file was not found). Effect ids are unsigned 32-bit; 0 means
// nothing was started.
class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;

    virtual void preloadMusic(const std::string& fullPath) = 0;
    virtual void playMusic(const std::string& fullPath, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void rewindMusic() = 0;
    virtual bool willPlayMusic() = 0;
    virtual bool isMusicPlaying() = 0;
    // Volumes from 0 (silent) to 1 (full).
    virtual float getMusicVolume() = 0;
    virtual void setMusicVolume(float volume) = 0;
    virtual float getEffectsVolume() = 0;
    virtual void setEffectsVolume(float volume) = 0;

    // pitch a speed factor (1: as recorded); pan -1 (left) to 1 (right); gain 0 to 1. Returns the effect id.
    virtual uint32_t playEffect(const std::string& fullPath, bool loop, float pitch, float pan, float gain) = 0;
    virtual void pauseEffect(uint32_t id) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeEffect(uint32_t id) = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopEffect(uint32_t id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void preloadEffect(const std::string& fullPath) = 0;
    virtual void unloadEffect(const std::string& fullPath) = 0;
};

}  // namespace dkaudio
