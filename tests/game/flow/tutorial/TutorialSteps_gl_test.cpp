// The tutorial inside a real tutorial match on the classic field, with short scripts: the touch
// layer keeps the player's fingers off the field, the hands' synthetic touches aim and throw, the
// press and release steps keep their timing, pause holds the tutorial, the panels go on, skip or end
// the match, and the custom steps change the match. tutorial_hand.png shows a hand pressing near
// the ball over the classic field.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/events/EventKeyboard.h"
#include "engine/scene/Scene.h"
#include "game/flow/tutorial/MGTutorialStepCustom.h"
#include "game/flow/tutorial/MGTutorialStepDelay.h"
#include "game/flow/tutorial/MGTutorialStepMoveActorTo.h"
#include "game/flow/tutorial/MGTutorialStepMoveTo.h"
#include "game/flow/tutorial/MGTutorialStepPanel.h"
#include "game/flow/tutorial/MGTutorialStepTouchBegin.h"
#include "game/flow/tutorial/MGTutorialStepTouchEnd.h"
#include "game/gui/GUIButton.h"
#include "game/gui/dialogs/XJAlert.h"
#include "game/match/effects/TargetActor.h"
#include "game/presentation/XJLiveRanking.h"
#include "game/presentation/hud/XJHUD.h"
#include "tests/game/flow/tutorial/TutorialMatch.h"
#include "tests/game/match/GameViews.h"
#include "tests/game/match/OverTheOverlay.h"

namespace {

using dk::Vec2;
using tutorialtest::ScriptInput;
using tutorialtest::step;
using StepList = XJTutorialController::StepList;

// A first wait in scripts whose timing is measured: longer than the match's entrance, so that
// nothing the test measures starts before the match is on screen.
constexpr float kEntrance = 0.5f;

// The panel on show: the top dialog, an alert.
XJAlert* shownPanel() { return dynamic_cast<XJAlert*>(XJDialog::getTopDialog()); }

class TutorialSteps : public tutorialtest::TutorialMatch {
protected:
    // Ball at B + (200, -100), hand to B + (100, 0), press, drag to B + (130, 50), release, then a
    // long wait; with `blocked`, throwing is blocked around the press and allowed after the release.
    static StepList scriptedThrow(const ScriptInput& in, bool blocked) {
        StepList steps;
        steps.push_back(step<MGTutorialStepMoveActorTo>(in.h1, in.basket + Vec2(200, -100)));
        steps.push_back(step<MGTutorialStepMoveTo>(in.h1, in.basket + Vec2(100, 0), 0.2f));
        if (blocked) steps.push_back(step<MGTutorialStepCustom>(MGTutorialStepCustom::blockThrows));
        steps.push_back(step<MGTutorialStepTouchBegin>(in.h1, 0.1f));
        steps.push_back(step<MGTutorialStepMoveTo>(in.h1, in.basket + Vec2(130, 50), 0.3f));
        steps.push_back(step<MGTutorialStepTouchEnd>(in.h1, 0.1f));
        if (blocked) steps.push_back(step<MGTutorialStepCustom>(MGTutorialStepCustom::allowThrows));
        steps.push_back(step<MGTutorialStepDelay>(100.0f));
        return steps;
    }
    static StepList waitOnly(const ScriptInput&) {
        StepList steps;
        steps.push_back(step<MGTutorialStepDelay>(100.0f));
        return steps;
    }
    XJPlayer& player() const { return *controller_->getLocalPlayer(); }
};

TEST_F(TutorialSteps, ARealFingerOnTheFieldNeitherAimsNorThrows) {
    start("classic", waitOnly);
    TargetActor* marker = controller_->getAimMarker();
    const Vec2 markerBefore = marker->getPosition();
    press(Vec2(700, 300));
    for (float x = 700; x < 900; x += 20) {
        drag(Vec2(x, 350));
        tick();
    }
    lift(Vec2(900, 350));
    run(0.2);
    EXPECT_EQ(began_, 0);
    EXPECT_EQ(moved_, 0);
    EXPECT_EQ(endedTouches_, 0);
    EXPECT_EQ(marker->getPosition(), markerBefore);
    EXPECT_FALSE(marker->isVisible());
    EXPECT_TRUE(thrownFrom_.empty());
}

TEST_F(TutorialSteps, TheHeadUpDisplaysButtonsAndThePanelsButtonsStillTakeTaps) {
    start("classic", [](const ScriptInput&) {
        StepList steps;
        steps.push_back(step<MGTutorialStepPanel>("tutorial_step1", false));
        steps.push_back(step<MGTutorialStepDelay>(100.0f));
        return steps;
    });
    // A button on the display, where the pause button sits, opens the pause menu.
    GUIButton* pause = GUIButton::create("II", dk::Size(90, 90));
    ASSERT_NE(pause, nullptr);
    pause->setPosition(Vec2(60, 600));
    pause->setCallback([this] { controller_->showPauseMenu(); });
    controller_->getHUD()->addChild(pause, 1);
    run(0.3);
    XJAlert* panel = shownPanel();
    ASSERT_NE(panel, nullptr);
    // Next on the panel: the tutorial goes on.
    tap(centreOf(panel->getButtons().at(0)));
    run(0.3);
    EXPECT_EQ(tutorial_->getCurrentStepIndex(), 1);
    EXPECT_EQ(XJDialog::getTopDialog(), nullptr);
    tap(centreOf(pause));
    EXPECT_EQ(context_->state, XJMatchState::paused);
    ASSERT_NE(shownPanel(), nullptr);
    EXPECT_EQ(began_, 0);
}

TEST_F(TutorialSteps, AHandsPressDragAndReleaseAimAndThrowFromTheBallIndicator) {
    Vec2 basket;
    start("classic", [&basket](const ScriptInput& in) {
        basket = in.basket;
        return scriptedThrow(in, false);
    });
    ASSERT_TRUE(runUntilStep(6) > 0);
    EXPECT_EQ(began_, 1);
    EXPECT_GT(moved_, 10);
    EXPECT_EQ(endedTouches_, 1);
    ASSERT_EQ(thrownFrom_.size(), 1u);
    // From where the ball step put the indicator (the container sits at the visible origin).
    EXPECT_EQ(thrownFrom_[0], basket + Vec2(200, -100));
    // The aim followed the hand to the drag's end: the marker stands its offset from the fingertip.
    MGNodeTutorialActor* hand = tutorial_->getActor("h1");
    EXPECT_EQ(hand->getPosition(), basket + Vec2(130, 50));
    EXPECT_FALSE(hand->isPressing());
    EXPECT_TRUE(tutorial_->getActiveTouches().empty());
    EXPECT_LT(hand->getTouch()->getLocation().distance(basket + Vec2(130, 50)), 0.01f);
}

TEST_F(TutorialSteps, ThePressComesHalfwayAndTheReleaseCompletesInItsOwnFrame) {
    struct Case {
        float pressSeconds;
        int pressFrame;  // frames after the step starts, at the fixed step of 1/64 s
        int doneFrame;
    };
    // 0.5 s: press at 0.25 s, done at 0.5 s; 0.02 s: press at the first frame past 0.01 s.
    for (const Case c : {Case{0.5f, 16, 32}, Case{0.02f, 1, 2}}) {
        SCOPED_TRACE(c.pressSeconds);
        start("classic", [c](const ScriptInput& in) {
            StepList steps;
            steps.push_back(step<MGTutorialStepDelay>(kEntrance));
            steps.push_back(step<MGTutorialStepMoveTo>(in.h1, in.basket + Vec2(100, 0), 0.1f));
            steps.push_back(step<MGTutorialStepTouchBegin>(in.h1, c.pressSeconds));
            steps.push_back(step<MGTutorialStepTouchEnd>(in.h1, 0.01f));
            steps.push_back(step<MGTutorialStepDelay>(100.0f));
            return steps;
        });
        runUntilStep(2);
        MGNodeTutorialActor* hand = tutorial_->getActor("h1");
        int frame = 0;
        int pressedAt = -1;
        while (tutorial_->getCurrentStepIndex() == 2 && frame < 100) {
            tick();
            ++frame;
            if (pressedAt < 0 && began_ == 1) {
                pressedAt = frame;
                EXPECT_TRUE(hand->isPressing());
                EXPECT_TRUE(hand->getPressedPicture()->isVisible());
                EXPECT_FALSE(hand->getIdlePicture()->isVisible());
            }
        }
        EXPECT_EQ(pressedAt, c.pressFrame);
        EXPECT_EQ(frame, c.doneFrame);
        // The release of 0.01 s: lifted and done in the first frame past 0.01 s, the same frame.
        ASSERT_EQ(tutorial_->getCurrentStepIndex(), 3);
        EXPECT_EQ(endedTouches_, 0);
        tick();
        EXPECT_EQ(endedTouches_, 1);
        EXPECT_EQ(tutorial_->getCurrentStepIndex(), 4);
        EXPECT_FALSE(hand->isPressing());
        EXPECT_TRUE(hand->getIdlePicture()->isVisible());
        dialogtest::closeEveryDialog();
        controller_.reset();
        began_ = moved_ = endedTouches_ = 0;
    }
}

TEST_F(TutorialSteps, AHandSendsOneMovedTouchPerFrameOnlyWhilePressing) {
    start("classic", [](const ScriptInput& in) {
        StepList steps;
        steps.push_back(step<MGTutorialStepDelay>(kEntrance));
        steps.push_back(step<MGTutorialStepMoveTo>(in.h1, in.basket + Vec2(100, 0), 0.3f));
        steps.push_back(step<MGTutorialStepTouchBegin>(in.h1, 0.02f));
        steps.push_back(step<MGTutorialStepMoveTo>(in.h1, in.basket + Vec2(160, 60), 0.3f));
        steps.push_back(step<MGTutorialStepTouchEnd>(in.h1, 0.02f));
        steps.push_back(step<MGTutorialStepMoveTo>(in.h1, in.basket + Vec2(300, -200), 0.3f));
        steps.push_back(step<MGTutorialStepDelay>(100.0f));
        return steps;
    });
    MGNodeTutorialActor* hand = tutorial_->getActor("h1");
    // Idle glide: the hand moves, nothing is sent.
    runUntilStep(2);
    EXPECT_NE(hand->getPosition(), tutorial_->getActor("h2")->getPosition());
    EXPECT_EQ(moved_, 0);
    runUntilStep(3);
    // Pressed glide: one moved touch in each frame the hand moves.
    int movingFrames = 0;
    while (tutorial_->getCurrentStepIndex() == 3) {
        const Vec2 before = hand->getPosition();
        const int sent = moved_;
        tick();
        if (hand->getPosition() != before) {
            ++movingFrames;
            EXPECT_EQ(moved_ - sent, 1);
        }
    }
    EXPECT_GE(movingFrames, 18);
    // Idle again: the glide away sends nothing.
    runUntilStep(5);
    const int afterRelease = moved_;
    runUntilStep(6);
    EXPECT_EQ(moved_, afterRelease);
}

TEST_F(TutorialSteps, PausingDuringADelayHidesTheHandsAndHoldsTheRestOfTheDelay) {
    start("classic", [](const ScriptInput& in) {
        StepList steps;
        steps.push_back(step<MGTutorialStepDelay>(kEntrance));
        steps.push_back(step<MGTutorialStepMoveTo>(in.h1, in.basket + Vec2(100, 0), 0.1f));
        steps.push_back(step<MGTutorialStepDelay>(1.0f));
        steps.push_back(step<MGTutorialStepDelay>(100.0f));
        return steps;
    });
    runUntilStep(2);
    run(0.5);
    controller_->pauseGame();
    for (auto* hand : tutorial_->getActors()) EXPECT_FALSE(hand->isVisible());
    run(3.0);
    EXPECT_EQ(tutorial_->getCurrentStepIndex(), 2);
    controller_->resumeGame();
    for (auto* hand : tutorial_->getActors()) EXPECT_TRUE(hand->isVisible());
    run(0.45);
    EXPECT_EQ(tutorial_->getCurrentStepIndex(), 2);
    run(0.1);
    EXPECT_EQ(tutorial_->getCurrentStepIndex(), 3);
}

TEST_F(TutorialSteps, NextAndTheBackKeyGoOnSkipEndsTheMatchTheFinalPanelEndsItAsFinished) {
    auto panels = [](const ScriptInput&) {
        StepList steps;
        steps.push_back(step<MGTutorialStepPanel>("tutorial_step1", false));
        steps.push_back(step<MGTutorialStepPanel>("tutorial_step2", false));
        steps.push_back(step<MGTutorialStepPanel>("tutorial_step5", true));
        return steps;
    };
    start("classic", panels);
    run(0.4);  // the fade in and the panel's pop-in
    XJAlert* panel = shownPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getTitle(), "HOW TO PLAY");
    EXPECT_EQ(panel->getMessage(), XJUtilities::localize("tutorial_step1"));
    EXPECT_EQ(panel->getButtonTexts(), (std::vector<std::string>{"NEXT", "SKIP"}));
    EXPECT_TRUE(matchtest::isOverTheOverlay(*controller_, panel));
    tap(centreOf(panel->getButtons().at(0)));
    run(0.3);
    EXPECT_EQ(tutorial_->getCurrentStepIndex(), 1);
    // The back key on a panel that is not final: as Next.
    ASSERT_NE(shownPanel(), nullptr);
    backKey();
    run(0.3);
    EXPECT_EQ(tutorial_->getCurrentStepIndex(), 2);
    panel = shownPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getButtonTexts(), (std::vector<std::string>{"OK"}));
    EXPECT_EQ(gameEnded_, 0);
    tap(centreOf(panel->getButtons().at(0)));
    EXPECT_EQ(gameEnded_, 1);
    EXPECT_FALSE(endedFinished_);
    EXPECT_EQ(analytics_->count("how_to_play_finished"), 1);
    EXPECT_EQ(tutorial_->getCurrentStepIndex(), 2);

    // Skip on the first panel ends the match and logs nothing more.
    dialogtest::closeEveryDialog();
    controller_.reset();
    gameEnded_ = 0;
    start("classic", panels);
    run(0.4);
    panel = shownPanel();
    ASSERT_NE(panel, nullptr);
    tap(centreOf(panel->getButtons().at(1)));
    EXPECT_EQ(gameEnded_, 1);
    EXPECT_EQ(tutorial_->getCurrentStepIndex(), 0);
    EXPECT_EQ(analytics_->count("how_to_play_finished"), 1);
}

TEST_F(TutorialSteps, CustomKindsZeroAndTenChangeNothingAndGoOnAtOnce) {
    start("classic", [](const ScriptInput&) {
        StepList steps;
        steps.push_back(step<MGTutorialStepCustom>(0));
        steps.push_back(step<MGTutorialStepCustom>(10));
        steps.push_back(step<MGTutorialStepDelay>(100.0f));
        return steps;
    });
    // Both ran inside the match's set-up.
    EXPECT_EQ(tutorial_->getCurrentStepIndex(), 2);
    EXPECT_FALSE(controller_->areThrowsBlocked());
    ASSERT_NE(controller_->getLiveRanking(), nullptr);
    EXPECT_FALSE(matchtest::gameRanking(controller_->getLiveRanking())->isShown());
    EXPECT_EQ(player().getThrowCount(), 0);
    EXPECT_EQ(context_->state, XJMatchState::tutorial);
}

TEST_F(TutorialSteps, WhileThrowsAreBlockedTheHandsTouchesReachTheControllerAndThrowNothing) {
    start("classic", [](const ScriptInput& in) { return scriptedThrow(in, true); });
    runUntilStep(7);
    EXPECT_EQ(began_, 1);
    EXPECT_EQ(endedTouches_, 1);
    EXPECT_GT(moved_, 0);
    EXPECT_TRUE(thrownFrom_.empty());
    EXPECT_FALSE(controller_->getAimMarker()->isVisible());
    EXPECT_FALSE(controller_->areThrowsBlocked());
}

TEST_F(TutorialSteps, AHandPressingNearTheBallOverTheClassicField) {
    start("classic", [](const ScriptInput& in) {
        StepList steps;
        steps.push_back(step<MGTutorialStepMoveActorTo>(in.h1, in.basket + Vec2(200, -100)));
        steps.push_back(step<MGTutorialStepMoveTo>(in.h1, in.basket + Vec2(100, 0), 0.3f));
        steps.push_back(step<MGTutorialStepTouchBegin>(in.h1, 0.2f));
        steps.push_back(step<MGTutorialStepMoveTo>(in.h1, in.basket + Vec2(120, 30), 0.2f));
        steps.push_back(step<MGTutorialStepDelay>(100.0f));
        return steps;
    });
    runUntilStep(4);
    const dk::test::Frame& frame = tick();
    ASSERT_FALSE(frame.empty());
    MGNodeTutorialActor* hand = tutorial_->getActor("h1");
    ASSERT_TRUE(hand->isPressing());
    // Skin under the fingertip, a little below it.
    const Vec2 tip = hand->getParent()->convertNodeToWorld(hand->getPosition());
    const dk::test::RGBA skin = pixelAt(frame, tip - Vec2(0, 25));
    EXPECT_GT(skin.r, 200);
    EXPECT_GT(skin.r, skin.b + 40);
    // The aim marker shows up-left of the finger.
    EXPECT_TRUE(controller_->getAimMarker()->isVisible());
    EXPECT_TRUE(frame.writePng("tutorial_hand.png"));
}

}  // namespace
