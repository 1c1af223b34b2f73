#pragma once
// Owns one match from the player's choice in the menus to the results screen and back: turns the
// configuration into a match context, builds the local player's model, creates and wires the game
// controller, leaves the match (results, menu or the tutorial's hand-back), shows the results and
// versus scenes and error alerts, keeps keyed timers, and passes decoded online messages to the
// players' match wrappers. Each mode derives from it and overrides only the hooks it needs.
//
// Every timer, posted step and controller callback of a handler holds its alive token, so none of
// them reaches a handler its owner has released. Main thread only.
#include <rapidjson/document.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/match/model/XJGameConfiguration.h"
#include "game/services/state/GameState.h"
#include "varko/multiplayer/MultiplayerMatchListener.h"

class XJGameContext;
class XJGameController;
class XJMatchMenu;
class XJPlayerModel;
class XJSoundManager;
class XJVersusScene;

class XJMatchHandler : public varko::multiplayer::MultiplayerMatchListener {
public:
    using FinishedCallback = std::function<void(bool finished, std::shared_ptr<XJGameController> controller)>;

    // The one-shot timer of the tutorial's hand-back, and how long the loading picture shows.
    static constexpr const char* kExitTutorialKey = "exitTutorial_to";
    static constexpr float kExitTutorialDelay = 0.35f;
    // What a failed match start prints (no newline follows).
    static constexpr const char* kLoadErrorFormat = "Exception loading game: %s";

    explicit XJMatchHandler(std::shared_ptr<XJGameConfiguration> configuration);
    ~XJMatchHandler() override;
    XJMatchHandler(const XJMatchHandler&) = delete;
    XJMatchHandler& operator=(const XJMatchHandler&) = delete;

    // The platform match's listener: received bytes are decoded and handed to onMessage.
    void onDataReceived(varko::multiplayer::MultiplayerMatch* match,
                        const std::shared_ptr<varko::multiplayer::MultiplayerMatch::Data>& data,
                        const std::string& senderId) override;
    void onPlayerStateChanged(varko::multiplayer::MultiplayerMatch*, const std::string&, int) override {}
    void matchFailed(varko::multiplayer::MultiplayerMatch*, const varko::multiplayer::MultiplayerError&) override {}

    virtual void run() {}
    // A new controller for the current context, initialised and wired to the hooks below. A
    // controller that cannot be built is reported, and the player is taken back to the menu with
    // an error alert.
    virtual void showGame();
    // The "field_selected" event and a fresh context.
    virtual void prepareGame();
    virtual void onGameEnded(bool finished) { exit(finished); }
    // Leaves the match: to the results, to the menu, or back to whoever started a tutorial.
    virtual void exit(bool showResults);
    // A versus scene for the players (the context's when the list is empty); the handler keeps it.
    virtual XJVersusScene* createVersusScene(const std::vector<std::shared_ptr<XJPlayerModel>>& players);
    // The document goes to every player of the context that has a match wrapper.
    virtual void dispatchMessage(const std::shared_ptr<rapidjson::Document>& document, const std::string& senderId);
    virtual void onMessage(const std::shared_ptr<rapidjson::Document>& document, const std::string& senderId) {
        dispatchMessage(document, senderId);
    }
    virtual void onBallThrown(int) {}
    virtual void onBallScored(int, bool) {}
    virtual void onBallMissed(int) {}
    virtual void onBallDeactivated() {}
    virtual void onRemoteFinalScore() {}
    virtual void playAgain() {}
    virtual bool isChallengeMet() { return false; }

    // A player model with the setup's alias, in-shot count and its own copy of the setup's ball
    // (the catalogue's first ball when the setup has none).
    std::shared_ptr<XJPlayerModel> createPlayerModel(const XJGameConfiguration::PlayerSetup& setup);
    // The same under the local player's name and picture, kept in localPlayer.
    std::shared_ptr<XJPlayerModel> createLocalPlayerModel(const XJGameConfiguration::PlayerSetup& setup);
    void setMatchMode(int mode);
    // The context's mode; local while there is no context.
    XJMatchMode getMatchMode() const;
    void showResults();
    // "win" for 0, "lose" for 1, "tie" for 2; nothing for any other kind.
    void playResultSound(int kind);
    // The sound manager the handler plays and stops effects through; the shared one unless a test
    // gives another.
    void setSoundManager(XJSoundManager* sounds) { sounds_ = sounds; }
    // Keyed timers of this handler on the engine scheduler. A key already pending keeps its
    // callback and delay (only its interval changes): unschedule first for a fresh timer.
    void interval(float seconds, const std::string& key, std::function<void()> callback);
    void timeout(float seconds, const std::string& key, std::function<void()> callback);
    void unschedule(const std::string& key);
    // The back key and the exit button of the versus scene leave the match.
    void showVersus();
    // An alert titled "ERROR" with the message (the lost-connection text when it is empty), over the
    // match's display when there is one; `callback`, when set, runs when it is dismissed.
    void errorDialog(const std::string& message, std::function<void()> callback);

    // Held with one reference of the handler's; null until createVersusScene.
    XJVersusScene* versusScene = nullptr;
    std::shared_ptr<XJGameController> controller;
    std::shared_ptr<XJGameContext> context;
    const std::shared_ptr<XJGameConfiguration> configuration;
    std::shared_ptr<XJPlayerModel> localPlayer;
    // The scene a left match returns to; not owned. Set by the creator right after construction.
    XJMatchMenu* menuScene = nullptr;
    // Set by the creator of a tutorial that hands control back when it is left.
    FinishedCallback onFinished;

protected:
    // The callback, run only while this handler exists.
    std::function<void()> guarded(std::function<void()> callback) const;
    std::weak_ptr<void> aliveToken() const { return alive_; }
    // The local player's figures of the finished game, for the statistics; false without a game.
    bool localMatchResult(GameState::MatchResult& result, std::int32_t opponentScore) const;

private:
    void wireController(XJGameController& game);
    // After a match that could not be built: back to the menu, then the error alert over it.
    void returnAfterLoadFailure();
    XJSoundManager* sounds() const;

    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    // A replaced controller lives until the next frame: the replay that replaces it runs inside
    // one of its own callbacks.
    std::shared_ptr<XJGameController> retiredController_;
    XJSoundManager* sounds_ = nullptr;  // not owned; null: the shared manager
};
