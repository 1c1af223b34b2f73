#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/AudioPlayer.h"

namespace dkaudio {

// The engine's single entry point for background music and sound effects. It forwards every call to
// the platform's player, resolving file names to full paths first. Nothing reaches the player before
// the game first loads or plays a file: until then the other calls do nothing and queries answer
// false or 0. Main thread only.
class SimpleAudioEngine {
public:
    // Turns a file name into a full path; empty when the file is not found.
    using PathResolver = std::function<std::string(const std::string&)>;

    // The process-wide facade over the platform player, created on first use and never destroyed.
    static SimpleAudioEngine* getInstance();

    // A facade over the given player. An empty resolver means the engine's file lookup.
    explicit SimpleAudioEngine(std::unique_ptr<AudioPlayer> player, PathResolver resolver = {});
    SimpleAudioEngine(const SimpleAudioEngine&) = delete;
    SimpleAudioEngine& operator=(const SimpleAudioEngine&) = delete;

    virtual void preloadBackgroundMusic(const std::string& filePath);
    virtual void playBackgroundMusic(const std::string& filePath, bool loop);
    // releaseData is accepted for callers' sake; the player keeps or frees the track itself.
    virtual void stopBackgroundMusic(bool releaseData = false);
    virtual void pauseBackgroundMusic();
    virtual void resumeBackgroundMusic();
    virtual void rewindBackgroundMusic();
    virtual bool willPlayBackgroundMusic();
    virtual bool isBackgroundMusicPlaying();
    // Volumes from 0 (silent) to 1 (full).
    virtual float getBackgroundMusicVolume();
    virtual void setBackgroundMusicVolume(float volume);
    virtual float getEffectsVolume();
    virtual void setEffectsVolume(float volume);
    // pitch a speed factor (1: as recorded); pan -1 (left) to 1 (right); gain 0 to 1. 0 when nothing started.
    virtual uint32_t playEffect(const std::string& filePath, bool loop, float pitch, float pan, float gain);
    virtual void pauseEffect(uint32_t soundId);
    virtual void pauseAllEffects();
    virtual void resumeEffect(uint32_t soundId);
    virtual void resumeAllEffects();
    virtual void stopEffect(uint32_t soundId);
    virtual void stopAllEffects();
    virtual void preloadEffect(const std::string& filePath);
    virtual void unloadEffect(const std::string& filePath);
    virtual ~SimpleAudioEngine();

    // Volumes are kept in [0, 1]; a value that is not a number becomes 1.
    static float clampVolume(float volume);

private:
    std::string resolve(const std::string& filePath) const;

    std::unique_ptr<AudioPlayer> _player;
    PathResolver _resolver;
    // Set by the first call that loads or plays a file.
    bool _audioUsed = false;
};

}  // namespace dkaudio
