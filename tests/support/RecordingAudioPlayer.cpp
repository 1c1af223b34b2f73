/*
 * Implements the recording player. Each operation builds a Call through named, fills only the
 * fields its arguments carry and appends it to calls, so unused fields keep their zero defaults.
 * Queries are recorded too and return the fields the test sets. The two volume setters also store
 * the value their getter returns. callsOf and ops read the log back, either filtered by name or as
 * names alone.
 */
#include "tests/support/RecordingAudioPlayer.h"

namespace dk::test {

// Copies the matching calls in call order. An op that never occurred, or is misspelt, gives an
// empty vector rather than an error.
std::vector<RecordingAudioPlayer::Call> RecordingAudioPlayer::callsOf(const std::string& op) const {
    std::vector<Call> out;
    for (const auto& c : calls) {
        if (c.op == op) {
            out.push_back(c);
        }
    }
    return out;
}

std::vector<std::string> RecordingAudioPlayer::ops() const {
    std::vector<std::string> out;
    for (const auto& c : calls) {
        out.push_back(c.op);
    }
    return out;
}

void RecordingAudioPlayer::recordPath(const std::string& op, const std::string& path) {
    Call c = named(op);
    c.path = path;
    calls.push_back(c);
}

void RecordingAudioPlayer::recordId(const std::string& op, uint32_t id) {
    Call c = named(op);
    c.id = id;
    calls.push_back(c);
}

void RecordingAudioPlayer::preloadMusic(const std::string& fullPath) { recordPath("preloadMusic", fullPath); }

void RecordingAudioPlayer::playMusic(const std::string& fullPath, bool loop) {
    Call c = named("playMusic");
    c.path = fullPath;
    c.loop = loop;
    calls.push_back(c);
}

void RecordingAudioPlayer::stopMusic() { record("stopMusic"); }
void RecordingAudioPlayer::pauseMusic() { record("pauseMusic"); }
void RecordingAudioPlayer::resumeMusic() { record("resumeMusic"); }
void RecordingAudioPlayer::rewindMusic() { record("rewindMusic"); }

bool RecordingAudioPlayer::willPlayMusic() {
    record("willPlayMusic");
    return willPlay;
}

bool RecordingAudioPlayer::isMusicPlaying() {
    record("isMusicPlaying");
    return musicPlaying;
}

float RecordingAudioPlayer::getMusicVolume() {
    record("getMusicVolume");
    return musicVolume;
}

// Keeps the volume so that a later getMusicVolume returns it: set 0.3, then get, returns 0.3 and
// leaves two calls in the log.
void RecordingAudioPlayer::setMusicVolume(float volume) {
    Call c = named("setMusicVolume");
    c.volume = volume;
    calls.push_back(c);
    musicVolume = volume;
}

float RecordingAudioPlayer::getEffectsVolume() {
    record("getEffectsVolume");
    return effectsVolume;
}

void RecordingAudioPlayer::setEffectsVolume(float volume) {
    Call c = named("setEffectsVolume");
    c.volume = volume;
    calls.push_back(c);
    effectsVolume = volume;
}

// Hands out nextId and then advances it. With the default of 100, the first effect gets 100 and
// the second 101. stopEffect does not give an id back, so ids keep rising until the test resets
// nextId.
uint32_t RecordingAudioPlayer::playEffect(const std::string& fullPath, bool loop, float pitch, float pan, float gain) {
    Call c = named("playEffect");
    c.path = fullPath;
    c.loop = loop;
    c.pitch = pitch;
    c.pan = pan;
    c.gain = gain;
    c.id = nextId++;
    calls.push_back(c);
    return c.id;
}

void RecordingAudioPlayer::pauseEffect(uint32_t id) { recordId("pauseEffect", id); }
void RecordingAudioPlayer::pauseAllEffects() { record("pauseAllEffects"); }
void RecordingAudioPlayer::resumeEffect(uint32_t id) { recordId("resumeEffect", id); }
void RecordingAudioPlayer::resumeAllEffects() { record("resumeAllEffects"); }
void RecordingAudioPlayer::stopEffect(uint32_t id) { recordId("stopEffect", id); }
void RecordingAudioPlayer::stopAllEffects() { record("stopAllEffects"); }
void RecordingAudioPlayer::preloadEffect(const std::string& fullPath) { recordPath("preloadEffect", fullPath); }
void RecordingAudioPlayer::unloadEffect(const std::string& fullPath) { recordPath("unloadEffect", fullPath); }

}  // namespace dk::test
