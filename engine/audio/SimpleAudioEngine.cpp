#include "engine/audio/SimpleAudioEngine.h"

#include <cmath>
#include <new>

#include "engine/core/files/FileUtils.h"
#include "engine/platform/linux/SdlAudioPlayer.h"

namespace dkaudio {

namespace {

// Search paths and resolution directories; empty when the file is not found.
std::string resolveThroughFileUtils(const std::string& filePath) {
    dk::FileUtils* files = dk::FileUtils::getInstance();
    return files != nullptr ? files->resolveFullPath(filePath) : std::string();
}

}  // namespace

SimpleAudioEngine* SimpleAudioEngine::getInstance() {
    static SimpleAudioEngine* instance = [] {
        auto player = std::unique_ptr<AudioPlayer>(new (std::nothrow) SdlAudioPlayer());
        if (!player) {
            return static_cast<SimpleAudioEngine*>(nullptr);
        }
        return new (std::nothrow) SimpleAudioEngine(std::move(player));
    }();
    return instance;
}

SimpleAudioEngine::SimpleAudioEngine(std::unique_ptr<AudioPlayer> player, PathResolver resolver)
    : player_(std::move(player)), resolver_(std::move(resolver)) {
    if (!resolver_) {
        resolver_ = resolveThroughFileUtils;
    }
}

SimpleAudioEngine::~SimpleAudioEngine() = default;

float SimpleAudioEngine::clampVolume(float volume) {
    if (std::isnan(volume)) {
        return 1.0f;
    }
    if (volume < 0.0f) {
        return 0.0f;
    }
    if (volume > 1.0f) {
        return 1.0f;
    }
    return volume;
}

std::string SimpleAudioEngine::resolve(const std::string& filePath) const { return resolver_(filePath); }

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& filePath) {
    std::string full = resolve(filePath);
    audioUsed_ = true;
    player_->preloadMusic(full);
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath, bool loop) {
    std::string full = resolve(filePath);
    audioUsed_ = true;
    player_->playMusic(full, loop);
}

void SimpleAudioEngine::stopBackgroundMusic(bool /*releaseData*/) {
    if (audioUsed_) {
        player_->stopMusic();
    }
}

void SimpleAudioEngine::pauseBackgroundMusic() {
    if (audioUsed_) {
        player_->pauseMusic();
    }
}

void SimpleAudioEngine::resumeBackgroundMusic() {
    if (audioUsed_) {
        player_->resumeMusic();
    }
}

void SimpleAudioEngine::rewindBackgroundMusic() {
    if (audioUsed_) {
        player_->rewindMusic();
    }
}

bool SimpleAudioEngine::willPlayBackgroundMusic() { return audioUsed_ && player_->willPlayMusic(); }

bool SimpleAudioEngine::isBackgroundMusicPlaying() { return audioUsed_ && player_->isMusicPlaying(); }

float SimpleAudioEngine::getBackgroundMusicVolume() { return audioUsed_ ? player_->getMusicVolume() : 0.0f; }

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    if (audioUsed_) {
        player_->setMusicVolume(clampVolume(volume));
    }
}

float SimpleAudioEngine::getEffectsVolume() { return audioUsed_ ? player_->getEffectsVolume() : 0.0f; }

void SimpleAudioEngine::setEffectsVolume(float volume) {
    if (audioUsed_) {
        player_->setEffectsVolume(clampVolume(volume));
    }
}

uint32_t SimpleAudioEngine::playEffect(const std::string& filePath, bool loop, float pitch, float pan, float gain) {
    std::string full = resolve(filePath);
    audioUsed_ = true;
    return player_->playEffect(full, loop, pitch, pan, gain);
}

void SimpleAudioEngine::pauseEffect(uint32_t soundId) {
    if (audioUsed_) {
        player_->pauseEffect(soundId);
    }
}

void SimpleAudioEngine::pauseAllEffects() {
    if (audioUsed_) {
        player_->pauseAllEffects();
    }
}

void SimpleAudioEngine::resumeEffect(uint32_t soundId) {
    if (audioUsed_) {
        player_->resumeEffect(soundId);
    }
}

void SimpleAudioEngine::resumeAllEffects() {
    if (audioUsed_) {
        player_->resumeAllEffects();
    }
}

void SimpleAudioEngine::stopEffect(uint32_t soundId) {
    if (audioUsed_) {
        player_->stopEffect(soundId);
    }
}

void SimpleAudioEngine::stopAllEffects() {
    if (audioUsed_) {
        player_->stopAllEffects();
    }
}

void SimpleAudioEngine::preloadEffect(const std::string& filePath) {
    std::string full = resolve(filePath);
    audioUsed_ = true;
    player_->preloadEffect(full);
}

void SimpleAudioEngine::unloadEffect(const std::string& filePath) {
    // Unloading names a file but never counts as using audio.
    std::string full = resolve(filePath);
    if (audioUsed_) {
        player_->unloadEffect(full);
    }
}

}  // namespace dkaudio
