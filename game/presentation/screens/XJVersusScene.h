#pragma once
// The screen shown while an online match is sought: the loading picture under a dim veil, a header
// with the title and "Exit", one avatar panel per player slot, and a status strip at the bottom with
// the searching text, the expected waiting time counting down, or a message. The online flow fills
// it and calls it as matchmaking goes on. Timers are keyed entries of this scene.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/gui/GUIScene.h"

class GUILabel;
class XJMenuHeader;
class XJPlayerModel;
class XJSoundManager;
class XJVersusPlayer;

namespace dk {
class LayerColor;
}

class XJVersusScene : public GUIScene {
public:
    static constexpr const char* kAnalyticsScreen = "screen_versus";
    static constexpr const char* kBackground = "loading/loading.webp";
    static constexpr const char* kLoadingText = "Loading...";
    static constexpr const char* kExpectedTimeKey = "expectedTime";

    static XJVersusScene* create();
    bool init() override;
    ~XJVersusScene() override;

    // Builds the screen with one panel per model (an empty model: a slot still waiting).
    void initUI(const std::vector<std::shared_ptr<XJPlayerModel>>& models);

    void showSearching();
    // The countdown from `seconds`, shown at once and falling by one a second to 00:00.
    void showExpectedTime(int seconds);
    // The first waiting panel flips to the model; nothing when none waits.
    void setOpponent(const std::shared_ptr<XJPlayerModel>& model);
    // Ends the countdown and shows the (already localised) text.
    void showMessage(const std::string& text);

    void handleBack() override;
    // The pre-match music once the screen is in.
    void onEnterTransitionEnd() override;

    // A one-shot timer of this scene under the key; the function runs once after the delay.
    void timeout(float delay, const std::string& key, const std::function<void()>& function);

    void setLocalPlayerModel(std::shared_ptr<XJPlayerModel> model) { localPlayerModel_ = std::move(model); }
    void setTitleText(const std::string& text) { titleText_ = text; }
    void setRightButtonText(const std::string& text) { rightButtonText_ = text; }
    void setPlayAgainCallback(std::function<void()> callback) { playAgainCallback_ = std::move(callback); }
    void setBackCallback(std::function<void()> callback) { backCallback_ = std::move(callback); }
    // The sound manager the scene plays through; the shared one unless a test gives another.
    void setSoundManager(XJSoundManager* sounds) { sounds_ = sounds; }

    XJMenuHeader* getHeader() const { return header_; }
    dk::LayerColor* getStatusStrip() const { return statusStrip_; }
    GUILabel* getStatusLabel() const { return statusLabel_; }
    GUILabel* getExpectedTimeLabel() const { return expectedTimeLabel_; }
    const std::vector<XJVersusPlayer*>& getPlayers() const { return players_; }
    std::int32_t getRemainingSeconds() const { return remainingSeconds_; }

protected:
    XJVersusScene() = default;

private:
    // One tick of the countdown with the text before the time.
    void updateExpectedTime(const std::string& prefix);
    XJSoundManager* sounds() const;

    XJMenuHeader* header_ = nullptr;  // children of the scene or the strip
    dk::LayerColor* statusStrip_ = nullptr;
    GUILabel* statusLabel_ = nullptr;
    GUILabel* expectedTimeLabel_ = nullptr;
    std::vector<XJVersusPlayer*> players_;
    std::int32_t remainingSeconds_ = 0;
    std::string titleText_;
    std::string rightButtonText_;
    std::function<void()> playAgainCallback_;
    std::function<void()> backCallback_;
    std::shared_ptr<XJPlayerModel> localPlayerModel_;
    XJSoundManager* sounds_ = nullptr;
};
