#pragma once
// The home screen: the background video, the logo bar with the player's name and picture, and a
// tabbed, swipeable menu of three groups of four entries. It answers the back key with an exit
// question, receives accepted invitations, and on every arrival starts the theme (unless it is
// already playing) and gives the promotional picture its chance. Built once and kept for the run.
//
// Each entry logs its analytics event. The match entries fill a fresh configuration through the
// field or challenge menu and start the handler of their mode, the tutorial or the masters tutorial
// first the first time; the others open the game service's screens, the profile, the settings, the
// page of other games and the feedback question.
#include <functional>
#include <memory>
#include <string>

#include "game/flow/handlers/XJMatchMenu.h"
#include "game/gui/GUIScene.h"
#include "game/match/model/XJMultiplayerRequest.h"

class CInterstitial;
class LogoHeader;
class XJGameConfiguration;
class XJMatchHandler;
class XJMatchHandlerChallenge;
class XJMatchHandlerLocal;
class XJMatchHandlerOnline;
class XJMatchHandlerTutorial;
class XJMenu;
namespace varko::multiplayer {
class MultiplayerMatch;
}

class XJMainMenuScene : public GUIScene, public XJMatchMenu {
public:
    // Null when init fails.
    static XJMainMenuScene* create();
    ~XJMainMenuScene() override;

    bool init() override;
    // The engine's end of the entrance transition: on every arrival.
    void onEnterTransitionEnd() override;
    // The deepest submenu's back action, else the exit question.
    void handleBack() override;
    // The menu lays itself out from the visible origin.
    bool laysOutFromVisibleOrigin() const override { return true; }
    // Where a left match returns.
    dk::Scene* getMenuScreen() override { return this; }
    void closeMatchSubmenu() override;

    // The background, the logo bar and the menu.
    void createMenuUI();
    // Accepted invitations come to this scene.
    void initMPInvitationListener();
    // The action behind the rating question when the rating policy asks it first.
    static std::function<void()> rateOrCall(const std::function<void()>& action);

    // What the entries start.
    void quickMatchClick();
    void onlineClick(bool automatch);
    void challengesClick();
    void iaClick();
    void leaderboardsClick();
    void achievementsClick();
    void profileClick();
    void settingsClick();
    void feedbackClick();
    void moreGamesClick();
    void howToPlayClick();
    // An accepted invitation: every match still held is left first (no results), then the
    // invitation's match is played without a sign-in step.
    void startInvitedMatch(const std::shared_ptr<varko::multiplayer::MultiplayerMatch>& match);
    // At once against the computer; otherwise after a sign-in, under the game service's alias.
    void startOnlineMatch(XJMultiplayerRequest request, const std::shared_ptr<XJGameConfiguration>& configuration);
    // The action at once when the tutorial was started before; otherwise the tutorial on the classic
    // field first, and the action when the player leaves it.
    void showTutorialOrCall(const std::function<void()>& action);
    // The same with the masters tutorial, for the challenges whose key names a level.
    void showMastersTutorialOrCall(const std::string& key, const std::function<void()>& action);
    // The masters tutorial with the player's configuration; leaving it comes back here.
    void startMastersTutorial(const std::shared_ptr<XJGameConfiguration>& configuration);

    LogoHeader* getHeader() const { return header_; }
    CInterstitial* getPromoImage() const { return promoImage_; }
    XJMenu* getMenu() const { return menu_; }

    // The handler of each kind last started from here; each stays until the next of its kind.
    std::shared_ptr<XJMatchHandlerLocal> localHandler;
    std::shared_ptr<XJMatchHandlerOnline> onlineHandler;
    std::shared_ptr<XJMatchHandlerChallenge> challengeHandler;
    std::shared_ptr<XJMatchHandlerTutorial> tutorialHandler;

protected:
    XJMainMenuScene() = default;

private:
    // Stores the handler in its kind's member (the one before is released, not called), points it
    // back here and runs it.
    template <class Handler>
    void startHandler(std::shared_ptr<Handler>& member, std::shared_ptr<Handler> handler);
    // A tutorial handler on `configuration`; `then`, when set, runs after the player leaves it.
    void startTutorial(const std::shared_ptr<XJGameConfiguration>& configuration, std::function<void()> then);
    // Leaves a held handler's match as the player would, for an accepted invitation.
    void leaveForInvitation(XJMatchHandler* handler);
    // The callback, run only while this scene exists: for answers that may come after it is gone.
    std::function<void()> whileAlive(std::function<void()> callback) const;
    // A chooser's answer: the action when the player asked to play, nothing when he went back.
    std::function<void(bool)> onPlay(std::function<void()> action) const;

    // The logo bar, not owned: the menu holds it.
    LogoHeader* header_ = nullptr;
    // The promotional layer, a child made on the first arrival with a complete configuration.
    CInterstitial* promoImage_ = nullptr;
    // A child; the match flow closes its open submenu when a match is left.
    XJMenu* menu_ = nullptr;
    // Lets callbacks held elsewhere (the invitation receiver) tell whether this scene still exists.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
