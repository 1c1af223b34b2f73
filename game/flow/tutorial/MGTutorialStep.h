#pragma once
// One step of a tutorial script: wait, move a hand, press or lift its finger, place the ball, show a
// panel, or change something in the match. The tutorial controller runs a step once, when it becomes
// current, and the step tells it through its completion callback that the next one may start.
// Main thread only.
#include <functional>

#include "engine/core/base/Ref.h"

class XJGameController;
class XJTutorialController;

class MGTutorialStep : public dk::Ref {
public:
    MGTutorialStep() = default;
    ~MGTutorialStep() override = default;
    MGTutorialStep(const MGTutorialStep&) = delete;
    MGTutorialStep& operator=(const MGTutorialStep&) = delete;

    virtual void runStep(XJTutorialController* tutorial, XJGameController* game) = 0;
    // Only on the current step, while the match is paused and when it resumes.
    virtual void pauseStep() = 0;
    virtual void resumeStep() = 0;

    void setDoneCallback(std::function<void()> done) { done_ = std::move(done); }
    // The completion callback, when one is set.
    void finish();

private:
    std::function<void()> done_;
};
