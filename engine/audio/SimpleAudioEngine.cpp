/*
 * Routes every audio call from the game to one AudioPlayer, first turning file names into full
 * paths through a resolver. The resolver defaults to the engine's FileUtils lookup. The _audioUsed
 * flag gates what reaches the player. Loading, preloading or playing a file sets the flag and is
 * always forwarded. Until then, stop, pause, resume, volume and effect-control calls are dropped,
 * and queries answer false or 0. getInstance builds the single instance over an SdlAudioPlayer on
 * its first call.
 */
#include "engine/audio/SimpleAudioEngine.h"

#include <cmath>
#include <new>

#include "engine/audio/linux/SdlAudioPlayer.h"
#include "engine/core/files/FileUtils.h"

namespace dkaudio {

namespace {

// Search paths and resolution directories; empty when the file is not found.
std::string resolveThroughFileUtils(const std::string& filePath) {
    // With no FileUtils instance every name resolves empty, and the player receives an empty path.
    dk::FileUtils* files = dk::FileUtils::getInstance();
    return files != nullptr ? files->resolveFullPath(filePath) : std::string();
}

}  // namespace

SimpleAudioEngine* SimpleAudioEngine::getInstance() {
    // The lambda runs once as a function-local static initialiser. If either allocation fails, the
    // stored pointer is null and every later call returns that same null without retrying.
    static SimpleAudioEngine* instance = [] {
        // Held in a unique_ptr so that the player is freed if the engine's own allocation below
        // fails.
        auto player = std::unique_ptr<AudioPlayer>(new (std::nothrow) SdlAudioPlayer());
        if (!player) {
            return static_cast<SimpleAudioEngine*>(nullptr);
        }
        return new (std::nothrow) SimpleAudioEngine(std::move(player));
    }();
    return instance;
}

SimpleAudioEngine::SimpleAudioEngine(std::unique_ptr<AudioPlayer> player, PathResolver resolver)
    : _player(std::move(player)), _resolver(std::move(resolver)) {
    // Calling an empty std::function throws std::bad_function_call, so resolve() depends on this
    // default being filled in.
    if (!_resolver) {
        _resolver = resolveThroughFileUtils;
    }
}

SimpleAudioEngine::~SimpleAudioEngine() = default;

// Examples: -0.3 gives 0, 1.7 gives 1 and 0.25 stays 0.25. NaN is tested first because every
// comparison with it is false, so it would otherwise pass through unchanged.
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

std::string SimpleAudioEngine::resolve(const std::string& filePath) const { return _resolver(filePath); }

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& filePath) {
    std::string full = resolve(filePath);
    // Set before forwarding even when the path resolved empty, so from here on the gated calls
    // reach the player.
    _audioUsed = true;
    _player->preloadMusic(full);
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath, bool loop) {
    std::string full = resolve(filePath);
    _audioUsed = true;
    _player->playMusic(full, loop);
}

void SimpleAudioEngine::stopBackgroundMusic(bool /*releaseData*/) {
    if (_audioUsed) {
        _player->stopMusic();
    }
}

void SimpleAudioEngine::pauseBackgroundMusic() {
    if (_audioUsed) {
        _player->pauseMusic();
    }
}

void SimpleAudioEngine::resumeBackgroundMusic() {
    if (_audioUsed) {
        _player->resumeMusic();
    }
}

void SimpleAudioEngine::rewindBackgroundMusic() {
    if (_audioUsed) {
        _player->rewindMusic();
    }
}

bool SimpleAudioEngine::willPlayBackgroundMusic() { return _audioUsed && _player->willPlayMusic(); }

bool SimpleAudioEngine::isBackgroundMusicPlaying() { return _audioUsed && _player->isMusicPlaying(); }

// Before any file is used this answers 0 instead of the player's stored volume.
float SimpleAudioEngine::getBackgroundMusicVolume() { return _audioUsed ? _player->getMusicVolume() : 0.0f; }

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    // A volume set before the first load or play is not passed on and is lost.
    if (_audioUsed) {
        _player->setMusicVolume(clampVolume(volume));
    }
}

float SimpleAudioEngine::getEffectsVolume() { return _audioUsed ? _player->getEffectsVolume() : 0.0f; }

void SimpleAudioEngine::setEffectsVolume(float volume) {
    if (_audioUsed) {
        _player->setEffectsVolume(clampVolume(volume));
    }
}

uint32_t SimpleAudioEngine::playEffect(const std::string& filePath, bool loop, float pitch, float pan, float gain) {
    std::string full = resolve(filePath);
    _audioUsed = true;
    return _player->playEffect(full, loop, pitch, pan, gain);
}

void SimpleAudioEngine::pauseEffect(uint32_t soundId) {
    if (_audioUsed) {
        _player->pauseEffect(soundId);
    }
}

void SimpleAudioEngine::pauseAllEffects() {
    if (_audioUsed) {
        _player->pauseAllEffects();
    }
}

void SimpleAudioEngine::resumeEffect(uint32_t soundId) {
    if (_audioUsed) {
        _player->resumeEffect(soundId);
    }
}

void SimpleAudioEngine::resumeAllEffects() {
    if (_audioUsed) {
        _player->resumeAllEffects();
    }
}

void SimpleAudioEngine::stopEffect(uint32_t soundId) {
    if (_audioUsed) {
        _player->stopEffect(soundId);
    }
}

void SimpleAudioEngine::stopAllEffects() {
    if (_audioUsed) {
        _player->stopAllEffects();
    }
}

void SimpleAudioEngine::preloadEffect(const std::string& filePath) {
    std::string full = resolve(filePath);
    _audioUsed = true;
    _player->preloadEffect(full);
}

void SimpleAudioEngine::unloadEffect(const std::string& filePath) {
    // Unloading names a file but never counts as using audio.
    std::string full = resolve(filePath);
    // Before any load or play there is nothing cached to unload, so only the path lookup runs.
    if (_audioUsed) {
        _player->unloadEffect(full);
    }
}

}  // namespace dkaudio
