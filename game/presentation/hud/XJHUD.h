#pragma once
// Least stand-in for the head-up display of a match until the match presentation lands: each
// player's score and the clock as system-font labels; the time-up feedback ends at once.
#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/Node.h"

class XJGameController;
class XJNodeTimer;
class XJPlayer;
namespace dk {
class Label;
}

class XJHUD : public dk::Node {
public:
    static XJHUD* create();
    ~XJHUD() override;

    bool initWithController(XJGameController* controller);
    XJGameController* getController() const { return controller_; }

    XJNodeTimer* getClock() const { return clock_; }
    void setClock(XJNodeTimer* clock);

    // Every player's scoreboard shows that player's current score.
    void updateScores(const std::vector<std::shared_ptr<XJPlayer>>& players);
    int getUpdateScoresCount() const { return updateScoresCount_; }
    const std::vector<int>& getShownScores() const { return shownScores_; }
    const std::vector<dk::Label*>& getScoreLines() const { return scoreLines_; }
    dk::Label* getClockLine() const { return clockLine_; }

    // End-of-match feedback of that kind (2: the clock's time-up picture); without its animation,
    // `done` runs at once.
    void showMatchEnd(int kind, const std::function<void()>& done);
    int getLastMatchEndKind() const { return lastMatchEndKind_; }

    void showRankingButton() { rankingButtonVisible_ = true; }
    // The cup button's tap: shows or hides the controller's live ranking, when it has one.
    void toggleLiveRanking();
    bool isRankingButtonVisible() const { return rankingButtonVisible_; }

    // Redraws the clock text when the clock's value changed.
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    void refreshClock();

private:
    XJHUD() = default;

    XJGameController* controller_ = nullptr;
    XJNodeTimer* clock_ = nullptr;  // a child of this display
    std::vector<dk::Label*> scoreLines_;
    std::vector<int> shownScores_;
    dk::Label* clockLine_ = nullptr;
    int shownTime_ = -1;
    int updateScoresCount_ = 0;
    int lastMatchEndKind_ = -1;
    bool rankingButtonVisible_ = false;
};
