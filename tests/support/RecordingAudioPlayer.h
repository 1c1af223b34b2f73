#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioPlayer.h"

namespace dk::test {

// An audio player that plays nothing: it records every call it receives and answers queries with
// values the test sets.
class RecordingAudioPlayer : public dkaudio::AudioPlayer {
public:
    struct Call {
        std::string op;  // the player operation's name, e.g. "playEffect"
        std::string path;  // path argument, when the operation has one
        bool loop = false;
        float pitch = 0.0f;
        float pan = 0.0f;
        float gain = 0.0f;
        float volume = 0.0f;  // volume argument of the setters
        uint32_t id = 0;  // id argument, or the id handed out by playEffect
    };

    // Answers to queries.
    bool willPlay = true;
    bool musicPlaying = true;
    float musicVolume = 0.8f;
    float effectsVolume = 0.9f;
    // Ids handed out by playEffect: nextId, then nextId + 1, ...
    uint32_t nextId = 100;

    std::vector<Call> calls;

    // Calls of one operation, in order.
    std::vector<Call> callsOf(const std::string& op) const;
    // Operation names in call order.
    std::vector<std::string> ops() const;

    void preloadMusic(const std::string& fullPath) override;
    void playMusic(const std::string& fullPath, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void rewindMusic() override;
    bool willPlayMusic() override;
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

private:
    static Call named(const std::string& op) {
        Call c;
        c.op = op;
        return c;
    }
    void record(const std::string& op) { calls.push_back(named(op)); }
    void recordPath(const std::string& op, const std::string& path);
    void recordId(const std::string& op, uint32_t id);
};

}  // namespace dk::test
