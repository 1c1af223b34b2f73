/*
 * Every effect goes through playEffect, which checks the effects switch and turns the short name
 * into a file path for the audio facade. Every music change goes through stopMusicAndPlay, which
 * stops the track, records its name and plays it only when music is on. The shared instance is
 * built on first use over the process-wide engine, but a test's replacement set with setInstance
 * is returned ahead of it on each call. pause must come before resume, since resume acts on the
 * flag that pause sets.
 */
#include "game/match/effects/XJSoundManager.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/SimpleAudioEngine.h"
#include "game/match/model/XJFieldModel.h"
#include "game/match/support/XJUtilities.h"

namespace {

// For example "swish" becomes "audio/swish.mp3".
std::string soundPath(const std::string& name) { return "audio/" + name + ".mp3"; }

// A test's manager standing in for the shared one; null when none does.
XJSoundManager* replacement = nullptr;

}  // namespace

XJSoundManager* XJSoundManager::getInstance() {
    // The replacement is checked before the static, so while a test's manager is set the shared
    // one is not created.
    if (replacement) return replacement;
    static XJSoundManager* instance =
        new XJSoundManager(dkaudio::SimpleAudioEngine::getInstance(), &XJUtilities::random01);
    return instance;
}

void XJSoundManager::setInstance(XJSoundManager* manager) { replacement = manager; }

XJSoundManager::XJSoundManager(dkaudio::SimpleAudioEngine* audio, RandomSource random01)
    : audio_(audio), random01_(std::move(random01)) {
    // effectsOn_ is already true from its member initializer here, so set 0 is always marked.
    preloadSoundSet(0);
}

std::vector<std::string> XJSoundManager::soundSetEffects(int set) {
    switch (set) {
        case 0:
            return {"airhorn", "back",   "ballbounce", "bbackboard", "bhoop",   "found", "net",
                    "next",    "peep01", "swish",      "tab",        "whistle", "yehaa"};
        case 1:
            return {"birds", "car", "tram"};
        case 2:
            return {"waterSpray"};
        case 3:
            return {"satellite", "meteor", "gas"};
        case 4:
            return {"thunder00", "thunder01"};
        case 5:
            return {"spring", "bomb", "teleport"};
        default:
            return {};
    }
}

void XJSoundManager::preloadSoundSet(int set) {
    // Only marks the set: each effect file is loaded when it is first played. A set asked for while
    // effects are off stays unmarked, so it is prepared once they are back on.
    if (preparedSets_.count(set) != 0 || !effectsOn_) {
        return;
    }
    preparedSets_[set] = true;
}

bool XJSoundManager::isSoundSetPrepared(int set) const {
    auto found = preparedSets_.find(set);
    // preloadSoundSet only ever stores true, so an entry's presence is what counts.
    return found != preparedSets_.end() && found->second;
}

uint32_t XJSoundManager::playEffect(const std::string& name, bool loop, float gain, float pitch) {
    // With effects off nothing reaches the facade and the handle is 0.
    if (!effectsOn_) {
        return 0;
    }
    // Example: gain 0.5 and pitch 1.02 play at those values; gain 0 or -1 ignores the given pitch
    // and plays at gain 1, pitch 1. Pan is 0 either way.
    if (gain > 0.0f) {
        return audio_->playEffect(soundPath(name), loop, pitch, 0.0f, gain);
    }
    return audio_->playEffect(soundPath(name), loop, 1.0f, 0.0f, 1.0f);
}

void XJSoundManager::playMusic(const std::string& name, bool loop) {
    if (musicOn_) {
        audio_->playBackgroundMusic(soundPath(name), loop);
    }
}

void XJSoundManager::stopAllEffects() { audio_->stopAllEffects(); }

void XJSoundManager::setMusicOn(bool on) {
    if (on == musicOn_) {
        return;
    }
    musicOn_ = on;
    if (!on) {
        // Turning music off stops the track and forgets its name, so a later playThemeMusic(false)
        // starts the theme again. Turning music back on plays nothing by itself.
        audio_->stopBackgroundMusic(false);
        currentMusic_.clear();
    }
}

void XJSoundManager::setEffectsOn(bool on) {
    if (on == effectsOn_) {
        return;
    }
    effectsOn_ = on;
    if (!on) {
        // Turning effects off stops the effects already sounding, not just new ones.
        audio_->stopAllEffects();
    }
}

void XJSoundManager::pause() {
    audio_->pauseAllEffects();
    // Music is paused only if it is playing, and the flag records that, so resume does not start
    // music that was stopped or off before the app left.
    if (audio_->isBackgroundMusicPlaying()) {
        audio_->pauseBackgroundMusic();
        musicPausedInBackground_ = true;
    } else {
        musicPausedInBackground_ = false;
    }
}

void XJSoundManager::resume() {
    if (effectsOn_) {
        audio_->resumeAllEffects();
    }
    if (musicPausedInBackground_) {
        audio_->resumeBackgroundMusic();
    }
    // Cleared on every resume, so a second resume without a pause leaves the music alone.
    musicPausedInBackground_ = false;
}

void XJSoundManager::stopMusicAndPlay(const std::string& name, bool loop) {
    // The current music is remembered even with music off; only playMusic looks at the switch.
    audio_->stopBackgroundMusic(false);
    currentMusic_ = name;
    playMusic(name, loop);
}

void XJSoundManager::playThemeMusic(bool restart) {
    // Without restart the theme is not begun again while it is the recorded track, even when music
    // is off and nothing is sounding.
    if (currentMusic_ == "theme" && !restart) {
        return;
    }
    stopMusicAndPlay("theme", true);
}

void XJSoundManager::playFieldMusic(int fieldType) {
    // Any field type other than street, jupiter or storm gets the classic track; every field track
    // loops.
    switch (fieldType) {
        case XJFieldModel::street:
            stopMusicAndPlay("streetField", true);
            break;
        case XJFieldModel::jupiter:
            stopMusicAndPlay("jupiterField", true);
            break;
        case XJFieldModel::storm:
            stopMusicAndPlay("stormField", true);
            break;
        default:
            stopMusicAndPlay("classicField", true);
            break;
    }
}

void XJSoundManager::playPrematchMusic() { stopMusicAndPlay("prematch", false); }

void XJSoundManager::restartThemeMusic() { stopMusicAndPlay("theme", true); }

uint32_t XJSoundManager::playBounceSound(int kind, float impulse) {
    // The draw is made for every bounce, whatever follows.
    const double r = random01_();
    // Example: r = 0.4 gives pitch 0.97, within 0.95 to 1.0; impulse -6 gives gain 0.6 × 1.5 =
    // 0.9; any impulse of size 10 or more caps the gain at 1.5.
    const auto pitch = static_cast<float>(r * 0.05 + 0.95);
    const float gain = std::min(std::fabs(impulse) / 10.0f, 1.0f) * 1.5f;

    // A contact without impulse makes no sound; passing gain 0 on would play it at full volume.
    if (!(gain > 0.0f)) {
        // Also reached for a NaN impulse, whose gain is NaN and fails the comparison.
        return 0;
    }
    switch (kind) {
        case bounceGround:
            return playEffect("ballbounce", false, gain, pitch);
        case bounceHoop:
            return playEffect("bhoop", false, gain, pitch);
        case bounceBackboard:
            return playEffect("bbackboard", false, gain, pitch);
        // An unknown kind has still used up a random draw but plays nothing.
        default:
            return 0;
    }
}

uint32_t XJSoundManager::playGasSound() {
    const uint32_t handle = playEffect("gas", false, 0.4f, 1.0f);
    // Stored signed so that -1 can mark that no gas handle is held; each call replaces the stored
    // handle.
    gasEffectId_ = static_cast<int32_t>(handle);
    return handle;
}

void XJSoundManager::stopGasSound() {
    // Stops only the handle last stored and then forgets it, so a second call does nothing.
    if (gasEffectId_ != -1) {
        audio_->stopEffect(static_cast<uint32_t>(gasEffectId_));
        gasEffectId_ = -1;
    }
}

// Each of these passes gain 0 and so plays at gain 1 and pitch 1; six kinds of button share the
// "tab" effect.
void XJSoundManager::playMenuTapSound() { playEffect("tab", false, 0.0f, 1.0f); }
void XJSoundManager::playMenuItemSound() { playEffect("tab", false, 0.0f, 1.0f); }
void XJSoundManager::playMenuTabSound() { playEffect("tab", false, 0.0f, 1.0f); }
void XJSoundManager::playHudButtonSound() { playEffect("tab", false, 0.0f, 1.0f); }
void XJSoundManager::playResultsButtonSound() { playEffect("tab", false, 0.0f, 1.0f); }
void XJSoundManager::playAlertButtonSound() { playEffect("tab", false, 0.0f, 1.0f); }
void XJSoundManager::playBackSound() { playEffect("back", false, 0.0f, 1.0f); }
void XJSoundManager::playNextSound() { playEffect("next", false, 0.0f, 1.0f); }
void XJSoundManager::playFoundSound() { playEffect("found", false, 0.0f, 1.0f); }
