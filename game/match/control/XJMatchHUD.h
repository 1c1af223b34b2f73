#pragma once
// What a match's controller asks of its head-up display: the scores, the clock it shows, the live
// ranking's button and the end-of-match picture. The game's head-up display implements it; offers and
// menus of the match are shown on it. Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/Node.h"

class XJGameController;
class XJMatchClock;
class XJPlayer;

class XJMatchHUD : public dk::Node {
public:
    virtual bool initWithController(XJGameController* controller) = 0;
    virtual void setClock(XJMatchClock* clock) = 0;
    virtual void updateScores(const std::vector<std::shared_ptr<XJPlayer>>& players) = 0;
    virtual void showRankingButton() = 0;
    // The end picture of that kind; the callback runs once it has shown.
    virtual void showMatchEnd(int kind, const std::function<void()>& callback) = 0;
};
