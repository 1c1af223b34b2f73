#pragma once
// The player's switches and flags in the key-value store (first launch, tutorials started, sound
// effects, music), written through at every change; the substitute-opponent names used in this run;
// and the promotional image's values from the remote configuration. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class RemoteConfigFetch;
class XJSoundManager;

class XJSettings {
public:
    // The switches go to `sound`; null means the game's sound manager.
    explicit XJSettings(XJSoundManager* sound = nullptr);
    // Stops the remote-configuration poll while it runs.
    ~XJSettings();
    XJSettings(const XJSettings&) = delete;
    XJSettings& operator=(const XJSettings&) = delete;

    // Reads the switches and flags, hands the sound switches to the sound manager, marks the next
    // launch as not the first, and starts fetching the remote configuration.
    void load();

    void setSounds(bool on);
    void setMusic(bool on);
    bool isSoundOn() const;
    bool isMusicOn() const;
    // Once set, never set back.
    void setTutorialDone();
    void setMastersTutorialDone();

    // The used names are stored ("ubs") but never read back: every launch starts with none.
    void addUsedBot(std::int32_t index);
    void setUsedBots(const std::vector<std::int32_t>& bots);
    void saveUsedBots();

    // Resets the promotional values, registers the defaults, starts a fetch and polls every 0.2 s
    // until it completes, then applies what it brought.
    void loadRemoteConfig();
    // The promotional values from the active configuration, only when the promotion is enabled.
    void applyRemoteConfig();

    bool firstLaunch = false;
    std::vector<std::int32_t> usedBots;
    bool tutorialDone = false;
    bool mastersTutorialDone = false;
    std::shared_ptr<RemoteConfigFetch> remoteConfigFetch;
    bool promoEnabled = false;
    std::string promoImageURL;
    std::string promoLink;
    std::int32_t promoAttemptsToShow = 10;
    std::int32_t promoMaxImpressions = 1;

private:
    XJSoundManager* sound() const;
    void pollRemoteConfig();

    XJSoundManager* sound_;
    bool polling_ = false;
};
