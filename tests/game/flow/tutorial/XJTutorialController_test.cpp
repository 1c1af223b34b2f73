// The tutorial controller without a match: hands by name and in order, the active touches, step
// sequencing and the finished callback, what pause and resume reach, the delay step's timer, the
// moved-touch rule of a hand, and panels localised when they are made.
#include "game/flow/tutorial/XJTutorialController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerTouchAllAtOnce.h"
#include "engine/core/events/EventTouch.h"
#include "engine/core/events/Touch.h"
#include "game/flow/tutorial/MGNodeTutorialActor.h"
#include "game/flow/tutorial/MGTutorialStepCustom.h"
#include "game/flow/tutorial/MGTutorialStepDelay.h"
#include "game/flow/tutorial/MGTutorialStepPanel.h"
#include "game/match/support/XJLocalization.h"

namespace {

using Log = std::vector<std::string>;

// A step that records what the controller asks of it and completes when told to, or at once.
class RecordingStep : public MGTutorialStep {
public:
    // The log is borrowed, not owned, so it must outlive the step; each run, pause and resume
    // appends one entry that names the step.
    RecordingStep(std::string name, Log* log, bool instant) : name_(std::move(name)), log_(log), instant_(instant) {}
    // With instant set, finish is called from inside runStep, so the controller advances before
    // runStep returns; this lets the chaining test see a, b and c run from one call.
    void runStep(XJTutorialController*, XJGameController*) override {
        log_->push_back("run " + name_);
        if (instant_) finish();
    }
    void pauseStep() override { log_->push_back("pause " + name_); }
    void resumeStep() override { log_->push_back("resume " + name_); }

private:
    std::string name_;
    Log* log_;
    bool instant_;
};

// Wraps the new step in a RefPtr through adopt; the tests then hand the controller only the raw
// pointer from get.
dk::RefPtr<MGTutorialStep> recording(const std::string& name, Log* log, bool instant) {
    return dk::RefPtr<MGTutorialStep>::adopt(new RecordingStep(name, log, instant));
}

dk::RefPtr<MGNodeTutorialActor> hand() { return dk::retained(MGNodeTutorialActor::create()); }

// The director's scheduler is one shared instance, so TearDown clears every timer that a delay
// step left running; otherwise that timer could fire during a later test.
class TutorialController : public ::testing::Test {
protected:
    void TearDown() override { dk::Director::getInstance()->getScheduler()->unscheduleAll(); }
    XJTutorialController tutorial_;
    Log log_;
};

// Adding a touch that is already listed neither duplicates it nor moves it: after a, b, a the list
// is {a, b} and b is still the newest. Removing a touch twice is harmless, and an empty list
// reports no newest touch.
TEST_F(TutorialController, AnActiveTouchIsListedOnceAndTheNewestIsLast) {
    auto a = hand();
    auto b = hand();
    tutorial_.addActiveTouch(a->getTouch());
    tutorial_.addActiveTouch(b->getTouch());
    tutorial_.addActiveTouch(a->getTouch());
    EXPECT_EQ(tutorial_.getActiveTouches(), (std::vector<dk::Touch*>{a->getTouch(), b->getTouch()}));
    EXPECT_EQ(tutorial_.getNewestActiveTouch(), b->getTouch());
    tutorial_.removeActiveTouch(b->getTouch());
    tutorial_.removeActiveTouch(b->getTouch());
    EXPECT_EQ(tutorial_.getActiveTouches(), (std::vector<dk::Touch*>{a->getTouch()}));
    tutorial_.removeActiveTouch(a->getTouch());
    EXPECT_EQ(tutorial_.getNewestActiveTouch(), nullptr);
}

// Reusing a name only rebinds the name lookup; the actor list keeps both hands, so both get the
// controller, both count as actor touches, and pause and resume hide and show both.
TEST_F(TutorialController, AUsedNameReplacesTheMapEntryAndPauseStillReachesBothHands) {
    auto first = hand();
    auto second = hand();
    tutorial_.addActor("h1", first.get());
    tutorial_.addActor("h1", second.get());
    EXPECT_EQ(tutorial_.getActor("h1"), second.get());
    ASSERT_EQ(tutorial_.getActors().size(), 2u);
    EXPECT_EQ(first->getController(), &tutorial_);
    EXPECT_EQ(second->getController(), &tutorial_);
    EXPECT_TRUE(tutorial_.isActorTouch(first->getTouch()));
    EXPECT_TRUE(tutorial_.isActorTouch(second->getTouch()));
    auto finger = dk::RefPtr<dk::Touch>::adopt(new dk::Touch());
    EXPECT_FALSE(tutorial_.isActorTouch(finger.get()));
    EXPECT_FALSE(tutorial_.isActorTouch(nullptr));
    tutorial_.pause();
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(second->isVisible());
    tutorial_.resume();
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
}

TEST_F(TutorialController, InstantStepsChainInOneCallAndTheFinishedCallbackFollowsTheLast) {
    int finished = 0;
    tutorial_.finishedCallback = [&] { ++finished; };
    tutorial_.addStep(recording("a", &log_, true).get());
    tutorial_.addStep(recording("b", &log_, true).get());
    tutorial_.addStep(recording("c", &log_, false).get());
    // Steps a and b finish during their own runs, so a single call walks through a, b and c and
    // stops at index 2, where c waits.
    tutorial_.runCurrentStep();
    EXPECT_EQ(log_, (Log{"run a", "run b", "run c"}));
    EXPECT_EQ(tutorial_.getCurrentStepIndex(), 2);
    // Pause and resume reach only the step in progress.
    tutorial_.pause();
    tutorial_.resume();
    EXPECT_EQ(log_, (Log{"run a", "run b", "run c", "pause c", "resume c"}));
    EXPECT_EQ(finished, 0);
    // Finishing c moves the index to 3, one past the last step, and that is when the finished
    // callback runs.
    tutorial_.getSteps().back()->finish();
    EXPECT_EQ(tutorial_.getCurrentStepIndex(), 3);
    EXPECT_EQ(finished, 1);
    // Past the end: the callback again, nothing else; without a callback, nothing at all.
    tutorial_.runCurrentStep();
    EXPECT_EQ(finished, 2);
    tutorial_.finishedCallback = nullptr;
    tutorial_.runCurrentStep();
    tutorial_.pause();
    tutorial_.resume();
    // The log is still five entries long: once the index is past the end, runCurrentStep, pause
    // and resume reach no step.
    EXPECT_EQ(log_.size(), 5u);
}

// A step that was never added to a controller has no one to notify, so calling finish before
// runStep does nothing, and runStep only logs; the game controller may be null here.
TEST_F(TutorialController, AStepWithoutACallbackStaysWhereItIs) {
    auto lone = recording("lone", &log_, true);
    lone->finish();
    lone->runStep(&tutorial_, nullptr);
    EXPECT_EQ(log_, (Log{"run lone"}));
}

TEST_F(TutorialController, ADelayIsHeldWhilePausedAndRunsTheRestAfterwards) {
    auto* scheduler = dk::Director::getInstance()->getScheduler();
    tutorial_.addStep(dk::RefPtr<MGTutorialStep>::adopt(new MGTutorialStepDelay(1.0f)).get());
    tutorial_.addStep(recording("after", &log_, false).get());
    tutorial_.runCurrentStep();
    scheduler->update(0.1f);  // a timer's first update starts its clock
    for (int i = 0; i < 6; ++i) scheduler->update(0.1f);
    tutorial_.pause();
    // Five seconds of updates while paused; if the pause did not hold the timer, the one-second
    // delay would have ended long before this.
    for (int i = 0; i < 50; ++i) scheduler->update(0.1f);
    EXPECT_EQ(tutorial_.getCurrentStepIndex(), 0);
    tutorial_.resume();
    // 0.6 s before the pause plus 0.3 s now makes 0.9 s, still short of 1.0. The 0.11 s update
    // below brings it to 1.01 s, so the step completes and the recording step runs.
    for (int i = 0; i < 3; ++i) scheduler->update(0.1f);
    EXPECT_EQ(tutorial_.getCurrentStepIndex(), 0);
    scheduler->update(0.11f);
    EXPECT_EQ(tutorial_.getCurrentStepIndex(), 1);
    EXPECT_EQ(log_, (Log{"run after"}));
}

TEST_F(TutorialController, ADelayTornDownMidWaitLeavesNoTimer) {
    auto* scheduler = dk::Director::getInstance()->getScheduler();
    void* stepAddress = nullptr;
    {
        // The controller and the only local RefPtr to the step both end at the closing brace,
        // while the half-second wait is still running.
        XJTutorialController tutorial;
        auto step = dk::RefPtr<MGTutorialStep>::adopt(new MGTutorialStepDelay(0.5f));
        stepAddress = step.get();
        tutorial.addStep(step.get());
        tutorial.runCurrentStep();
    }
    // A timer under the step's key and address is new only when the freed step left none behind
    // (the scheduler would otherwise keep the old one and change its interval alone). The probe
    // fires well before the step's own half second, so a leftover is caught before it can run.
    int probed = 0;
    scheduler->schedule([&probed](float) { ++probed; }, stepAddress, 0.0f, 0, 0.1f, false,
                        MGTutorialStepDelay::kTimerKey);
    scheduler->update(0.1f);  // a timer's first update starts its clock
    scheduler->update(0.2f);
    ASSERT_EQ(probed, 1) << "the freed step's timer was still scheduled";
    // A further second of updates, well past the step's half second; the count must stay at one.
    for (int i = 0; i < 10; ++i) scheduler->update(0.1f);
    scheduler->unschedule(MGTutorialStepDelay::kTimerKey, stepAddress);
    EXPECT_EQ(probed, 1) << "the probe fires once";
}

// Every kind, including negative and out-of-range ones, completes at once when there is no match,
// so one call runs all six steps and leaves the index at 6, past the end.
TEST_F(TutorialController, CustomKindsWithoutAMatchJustGoOn) {
    for (int kind : {0, 1, 3, 9, 10, -1}) {
        tutorial_.addStep(dk::RefPtr<MGTutorialStep>::adopt(new MGTutorialStepCustom(kind)).get());
    }
    tutorial_.runCurrentStep();
    EXPECT_EQ(tutorial_.getCurrentStepIndex(), 6);
}

// Moved touches as the dispatcher delivers them.
class HandTouches : public TutorialController {
protected:
    // The dispatcher is shared across tests, so its enabled flag is saved here and put back in
    // TearDown. The listener records each batch of moved touches that the hands send.
    void SetUp() override {
        auto* dispatcher = dk::Director::getInstance()->getEventDispatcher();
        wasEnabled_ = dispatcher->isEnabled();
        dispatcher->setEnabled(true);
        listener_.reset(dk::EventListenerTouchAllAtOnce::create());
        listener_->onTouchesMoved = [this](const std::vector<dk::Touch*>& touches, dk::Event*) {
            moves_.push_back(touches);
        };
        dispatcher->addListenerWithPriority(listener_.get(), -1);
    }
    // The listener is removed before the flag is restored, and then the base TearDown clears the
    // scheduler.
    void TearDown() override {
        auto* dispatcher = dk::Director::getInstance()->getEventDispatcher();
        dispatcher->removeEventListener(listener_.get());
        dispatcher->setEnabled(wasEnabled_);
        TutorialController::TearDown();
    }
    dk::RefPtr<dk::EventListenerTouchAllAtOnce> listener_;
    std::vector<std::vector<dk::Touch*>> moves_;
    bool wasEnabled_ = false;
};

TEST_F(HandTouches, AHandSendsTheNewestActiveTouchOnlyWhilePressing) {
    auto parent = dk::retained(dk::Node::create());
    auto h1 = hand();
    auto h2 = hand();
    parent->addChild(h1.get());
    parent->addChild(h2.get());
    parent->setPosition(10, 20);
    tutorial_.addActor("h1", h1.get());
    tutorial_.addActor("h2", h2.get());
    h1->setPosition(dk::Vec2(100, 100));
    EXPECT_TRUE(moves_.empty());
    // Pressing but no active touch: nothing to send.
    h1->beginTouch();
    h1->setPosition(dk::Vec2(110, 100));
    EXPECT_TRUE(moves_.empty());
    // With h2 added first and h1 second, h1's touch is the newest. From here on, each position
    // change of the pressing hand sends one move, from setPosition and from setPosition3D alike.
    tutorial_.addActiveTouch(h2->getTouch());
    tutorial_.addActiveTouch(h1->getTouch());
    h1->setPosition(dk::Vec2(120, 100));
    h1->setPosition3D(dk::Vec3(130, 100, 0));
    // Only the two moves after the touches were added are counted; the earlier moves sent nothing
    // because no touch was active.
    ASSERT_EQ(moves_.size(), 2u);
    EXPECT_EQ(moves_[1], (std::vector<dk::Touch*>{h1->getTouch()}));
    // The finger sits under the fingertip: the parent's world point, y counted from the top.
    const float height = dk::Director::getInstance()->getWinSize().height;
    // Fingertip (130, 100) plus parent offset (10, 20) gives world (140, 120); the view's y is the
    // window height minus 120.
    EXPECT_EQ(h1->getTouch()->getLocationInView(), dk::Vec2(140, height - 120));
    h1->endTouch();
    h1->setPosition(dk::Vec2(200, 100));
    // After endTouch the hand moves without sending anything, so the count stays at two.
    EXPECT_EQ(moves_.size(), 2u);
}

// This hand has no parent, so placeTouch reports failure and leaves the touch at its zero
// location.
TEST_F(HandTouches, AHandOutsideTheSceneHasNoPlaceForItsFinger) {
    auto loose = hand();
    loose->setPosition(dk::Vec2(5, 5));
    EXPECT_FALSE(loose->placeTouch(loose->getPosition()));
    EXPECT_EQ(loose->getTouch()->getLocationInView(), dk::Vec2(0, 0));
}

// The panel captures its text when it is built: reloading the table later does not change "Drag to
// aim", and a key missing from the table falls back to the key itself.
TEST(TutorialPanel, TheTextIsLookedUpWhenThePanelIsMade) {
    ASSERT_TRUE(XJLocalization::getInstance()->loadText(R"({"tutorial_step1": "Drag to aim"})"));
    MGTutorialStepPanel panel("tutorial_step1", false);
    MGTutorialStepPanel missing("tutorial_step9", true);
    ASSERT_TRUE(XJLocalization::getInstance()->loadText(R"({"tutorial_step1": "Anders"})"));
    EXPECT_EQ(panel.getText(), "Drag to aim");
    EXPECT_FALSE(panel.isFinal());
    EXPECT_EQ(missing.getText(), "tutorial_step9");
    EXPECT_TRUE(missing.isFinal());
    // Loads an empty table so these strings do not reach later tests.
    XJLocalization::getInstance()->loadText("{}");
}

}  // namespace
