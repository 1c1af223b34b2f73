#pragma once
// Least stand-in for the scripted tutorial until the match flow lands: its script has no steps,
// so running the current step ends the tutorial at once.
#include <functional>

#include "engine/core/math/Vec2.h"

class XJGameController;

class XJTutorialController {
public:
    XJTutorialController() = default;
    XJTutorialController(const XJTutorialController&) = delete;
    XJTutorialController& operator=(const XJTutorialController&) = delete;

    void init(XJGameController* controller) { controller_ = controller; }
    void buildScript(const dk::Vec2& basketPosition, bool levelMode);
    void setFinishedFunction(std::function<void()> finished) { finished_ = std::move(finished); }
    // After the last step, the finished function.
    void runCurrentStep();
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }

    bool isPaused() const { return paused_; }
    XJGameController* getController() const { return controller_; }
    const dk::Vec2& getBasketPosition() const { return basketPosition_; }
    bool isLevelMode() const { return levelMode_; }

private:
    XJGameController* controller_ = nullptr;
    std::function<void()> finished_;
    dk::Vec2 basketPosition_;
    bool levelMode_ = false;
    bool paused_ = false;
};
