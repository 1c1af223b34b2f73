#pragma once
// The home screen: the background video, the logo bar with the player's name and picture, and a
// tabbed, swipeable menu of three groups of four entries. It answers the back key with an exit
// question, receives accepted invitations, and on every arrival starts the theme (unless it is
// already playing) and gives the promotional picture its chance. Built once and kept for the run.
//
// "mm_quick" opens the field menu and plays a quick match on the chosen field; the other match
// entries do nothing yet.
#include <functional>
#include <memory>

#include "game/gui/GUIScene.h"

class CInterstitial;
class LogoHeader;
class XJMatchHandlerChallenge;
class XJMatchHandlerLocal;
class XJMatchHandlerOnline;
class XJMatchHandlerTutorial;
class XJMenu;
namespace varko::multiplayer {
class MultiplayerMatch;
}

class XJMainMenuScene : public GUIScene {
public:
    // Null when init fails.
    static XJMainMenuScene* create();
    ~XJMainMenuScene() override;

    bool init() override;
    // The engine's end of the entrance transition: on every arrival.
    void onEnterTransitionEnd() override;
    // The deepest submenu's back action, else the exit question.
    void handleBack() override;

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
    void startInvitedMatch(const std::shared_ptr<varko::multiplayer::MultiplayerMatch>& match);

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
    // The logo bar, not owned: the menu holds it.
    LogoHeader* header_ = nullptr;
    // The promotional layer, a child made on the first arrival with a complete configuration.
    CInterstitial* promoImage_ = nullptr;
    // A child; the match flow closes its open submenu when a match is left.
    XJMenu* menu_ = nullptr;
    // Lets callbacks held elsewhere (the invitation receiver) tell whether this scene still exists.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
