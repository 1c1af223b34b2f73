#pragma once
// The head-up display of a match, drawn above the field from the visible rectangle's bottom-left
// corner: one scoreboard per side, the pause and cup buttons, the match clock, and the end-of-match
// feedback (win or lose in a challenge, time up otherwise). The gameplay scene adds its
// celebrations here and the match's dialogs open on it.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "game/match/control/XJMatchHUD.h"

class XJGameController;
class XJNodeTimer;
class XJPlayer;
class XJScoreboard;
namespace dk {
class MenuItemSprite;
class Sprite;
}

class XJHUD : public XJMatchHUD {
public:
    // Sides of the scoreboards.
    static constexpr int kLocalSide = 0;
    static constexpr int kOtherSide = 1;
    // The end-of-match feedback kinds.
    static constexpr int kWin = 0;
    static constexpr int kLose = 1;
    static constexpr int kTimeUp = 2;

    static XJHUD* create();
    ~XJHUD() override;

    // At the visible origin with the visible size; the scoreboards and buttons, and in a challenge
    // the win and lose pictures. Always true.
    bool initWithController(XJGameController* controller) override;
    void createUI();
    void initChallengeFeedback();
    XJGameController* getController() const { return controller_; }

    // Set by the match core when it makes the clock; the game's clocks are clock nodes.
    void setClock(XJMatchClock* clock) override;
    XJNodeTimer* getClock() const { return clock_; }

    // Each player's side shows that player's current score.
    void updateScores(const std::vector<std::shared_ptr<XJPlayer>>& players) override;

    // The cup button's tap: shows or hides the controller's live ranking, when it has one.
    void toggleLiveRanking();
    void showRankingButton() override;

    // Kind 0 animates the win picture, 1 the lose picture, 2 the clock's time-up picture (2 s
    // longer in an online match); `callback` runs when the picture has been seen, or at once when
    // there is no picture. Any other kind does nothing.
    void showMatchEnd(int kind, const std::function<void()>& callback) override;
    // The picture zooms in from 4 times its size while it fades in, the screen shakes, and
    // `callback` follows 2 s + `extraDelay` after the fade. Without a picture `callback` runs at once.
    void animEndSprite(dk::Sprite* sprite, const std::function<void()>& callback, float extraDelay);

    // Null for a side without a player.
    XJScoreboard* getScoreboard(int side) const;
    // Null when its picture is missing.
    dk::MenuItemSprite* getPauseButton() const { return pauseButton_.get(); }
    dk::MenuItemSprite* getCupButton() const { return cupButton_.get(); }
    dk::Sprite* getWinSprite() const { return winSprite_; }
    dk::Sprite* getLoseSprite() const { return loseSprite_; }

private:
    XJHUD() = default;

    XJGameController* controller_ = nullptr;
    std::map<int, XJScoreboard*> scoreboards_;  // children
    // Held as well as in the menu child, so neither dangles whichever is missing.
    dk::RefPtr<dk::MenuItemSprite> pauseButton_;
    dk::RefPtr<dk::MenuItemSprite> cupButton_;
    dk::Sprite* winSprite_ = nullptr;  // child, challenges only
    dk::Sprite* loseSprite_ = nullptr;  // child, challenges only
    XJNodeTimer* clock_ = nullptr;  // child
};
