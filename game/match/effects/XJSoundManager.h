#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace dkaudio {
class SimpleAudioEngine;
}

// The game's single entry point for sound effects and music. Callers name a sound by its short name;
// the file is "audio/" + name + ".mp3". Holds the effects and music switches (the settings apply the
// stored values at start-up), the current music and the handle of the Jupiter basket's engine sound.
// Main thread only.
class XJSoundManager {
public:
    // Uniform doubles in [0, 1].
    using RandomSource = std::function<double()>;

    static XJSoundManager* getInstance();
    // Puts another manager (a test's, over a recording player) in place of the shared one until it
    // is called again with null. The caller keeps ownership.
    static void setInstance(XJSoundManager* manager);

    // A manager on the given facade and random source; prepares set 0 like the shared instance.
    XJSoundManager(dkaudio::SimpleAudioEngine* audio, RandomSource random01);

    void preloadSoundSet(int set);
    // Effect names of a sound set; empty for a set number outside 0 to 5.
    static std::vector<std::string> soundSetEffects(int set);
    bool isSoundSetPrepared(int set) const;

    // A gain of 0 or less means the facade's default: gain 1 and pitch 1. Returns the effect's
    // handle, 0 when nothing was started.
    uint32_t playEffect(const std::string& name, bool loop, float gain, float pitch);
    void playMusic(const std::string& name, bool loop);
    void stopAllEffects();

    void setMusicOn(bool on);
    void setEffectsOn(bool on);
    bool isMusicOn() const { return musicOn_; }
    bool isEffectsOn() const { return effectsOn_; }

    // The application going to the background and coming back.
    void pause();
    void resume();

    void playThemeMusic(bool restart);
    void playFieldMusic(int fieldType);
    void playPrematchMusic();
    void restartThemeMusic();
    const std::string& getCurrentMusic() const { return currentMusic_; }

    // What a ball bounced off.
    enum BounceKind : int { bounceGround = 0, bounceHoop = 1, bounceBackboard = 2 };
    // A BounceKind; the impulse is the contact's normal impulse (either sign).
    uint32_t playBounceSound(int kind, float impulse);

    uint32_t playGasSound();
    void stopGasSound();
    int32_t getGasEffectId() const { return gasEffectId_; }

    void playMenuTapSound();
    void playMenuItemSound();
    void playMenuTabSound();
    void playHudButtonSound();
    void playResultsButtonSound();
    void playAlertButtonSound();
    void playBackSound();
    void playNextSound();
    void playFoundSound();

private:
    void stopMusicAndPlay(const std::string& name, bool loop);

    dkaudio::SimpleAudioEngine* audio_;
    RandomSource random01_;

    bool effectsOn_ = true;
    bool musicOn_ = true;
    bool musicPausedInBackground_ = false;
    int32_t gasEffectId_ = -1;
    std::string currentMusic_;
    std::map<int, bool> preparedSets_;
};
