// The match's pause menu is a real alert on the head-up display: its buttons, taken by touches,
// continue or end the match, the back key closes it with -1, and a match torn down takes it along.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/base/RefPtr.h"
#include "engine/scene/Scene.h"
#include "game/gui/dialogs/XJAlert.h"
#include "game/gui/dialogs/XJDialog.h"
#include "game/match/control/XJGameController.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"
#include "game/presentation/hud/XJBonusTimeDialog.h"
#include "game/presentation/hud/XJHUD.h"
#include "game/presentation/hud/XJNodeTimer.h"
#include "tests/game/gui/GUITestScene.h"
#include "tests/game/presentation/hud/ShownBonusOffer.h"

namespace {

// A controller over a bare registry and clock node, its head-up display on the running scene.
class ControllerPauseMenu : public guitest::GUISceneTest {
protected:
    // Builds a match with no field: a registry, a clock node and a head-up display added to a
    // fresh scene at z-order 9. One tick after replacing the scene makes it the running one, so
    // the HUD is on screen before the controller is given it. The end handler counts each report
    // and keeps the last flag, so tests can check that a match ends exactly once and how.
    void SetUp() override {
        GUISceneTest::SetUp();
        // If the base fixture failed fatally, the director may not be usable, so nothing more is
        // built.
        if (HasFatalFailure()) return;
        context_ = std::make_shared<XJGameContext>();
        game_ = std::make_shared<XJGame>();
        game_->setContext(context_);
        clock_ = dk::RefPtr<XJNodeTimer>(XJNodeTimer::create());
        game_->setNodeTimer(clock_.get());
        hud_ = dk::RefPtr<XJHUD>(XJHUD::create());
        dk::Scene* scene = dk::Scene::create();
        scene->addChild(hud_.get(), 9);
        _director->replaceScene(scene);
        GUISceneTest::tick();
        controller_ = std::make_unique<XJGameController>();
        controller_->setGame(game_);
        controller_->setHUD(hud_.get());
        controller_->onGameEnded = [this](bool finished) {
            ++ended_;
            finishedFlag_ = finished;
        };
    }
    // Open dialogs are closed, topmost first with -1, before the controller goes. A dismiss
    // handler still on screen could otherwise call into a destroyed controller.
    void TearDown() override {
        while (XJDialog* dialog = XJDialog::getTopDialog()) dialog->close(false, -1);
        controller_.reset();
        // The clock hook is static and outlives this fixture, so it is cleared for the tests that
        // follow.
        XJGameController::setMonotonicClock(nullptr);
        clock_ = nullptr;
        hud_ = nullptr;
        GUISceneTest::TearDown();
    }
    // The mode is set before startPlaying because the controller reads it there. Each clockTick
    // lowers the clock by one while play is not paused: ten ticks take 1000 to 990.
    void start(XJMatchMode mode, int hundredths) {
        context_->model.mode = mode;
        clock_->setTime(hundredths);
        controller_->startPlaying();
    }
    // Clock ticks, not frames.
    void tick(int n) {
        for (int i = 0; i < n; ++i) controller_->clockTick();
    }
    // Taps land on a button's visual middle, its content centre converted to world coordinates.
    static dk::Vec2 centreOf(const dk::Node* node) {
        const dk::Size s = node->getContentSize();
        return node->convertNodeToWorld(dk::Vec2(s.width / 2.0f, s.height / 2.0f));
    }

    std::shared_ptr<XJGameContext> context_;
    std::shared_ptr<XJGame> game_;
    dk::RefPtr<XJNodeTimer> clock_;
    dk::RefPtr<XJHUD> hud_;
    std::unique_ptr<XJGameController> controller_;
    int ended_ = 0;
    bool finishedFlag_ = false;
};

// Each mode opens a two-button menu on the HUD, but only local, challenge and tutorial pause the
// clock. Tapping Continue always returns to playing.
TEST_F(ControllerPauseMenu, ThePauseMenuPausesOnlyWhereTheModeAllows) {
    struct Case {
        XJMatchMode mode;
        bool pauses;
    };
    for (const Case& c :
         {Case{XJMatchMode::local, true}, Case{XJMatchMode::online, false}, Case{XJMatchMode::onlineSubstitute, false},
          Case{XJMatchMode::computer, false}, Case{XJMatchMode::challenge, true}, Case{XJMatchMode::tutorial, true}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        start(c.mode, 1000);
        controller_->showPauseMenu();
        auto* menu = dynamic_cast<XJAlert*>(XJDialog::getTopDialog());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->getParent(), hud_.get());
        EXPECT_EQ(menu->getButtons().size(), 2u);
        EXPECT_EQ(context_->state, c.pauses ? XJMatchState::paused : XJMatchState::playing);
        tick(10);
        EXPECT_EQ(clock_->getTime(), c.pauses ? 1000 : 990);
        run(0.25);  // the menu pops in
        tap(centreOf(menu->getButtons().at(0)));  // Continue
        EXPECT_EQ(XJDialog::getTopDialog(), nullptr);
        EXPECT_EQ(context_->state, XJMatchState::playing);
        // Stops the clock so the next case's startPlaying finds no clock running from this one.
        controller_->clockTimerStop();
    }
    EXPECT_EQ(ended_, 0);
}

// The first back press opens the menu and pauses play. The second closes it with -1.
TEST_F(ControllerPauseMenu, TheBackKeyClosesTheOpenDialogOrOpensThePauseMenu) {
    start(XJMatchMode::local, 1000);
    controller_->handleBack();
    auto* menu = dynamic_cast<XJAlert*>(XJDialog::getTopDialog());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(context_->state, XJMatchState::paused);
    int result = 0;
    // The original dismiss handler is kept and called from the wrapper, so resuming play still
    // happens while the result is recorded.
    auto resume = menu->onDismiss;
    menu->onDismiss = [&](int r) {
        result = r;
        resume(r);
    };
    controller_->handleBack();
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(menu->isClosing());
    EXPECT_EQ(XJDialog::getTopDialog(), nullptr);
    EXPECT_EQ(context_->state, XJMatchState::playing);
}

// Exit reports an unfinished end once and stops the clock. Later stop or finish calls add no
// second report.
TEST_F(ControllerPauseMenu, ExitInThePauseMenuEndsTheMatchOnce) {
    start(XJMatchMode::local, 1000);
    controller_->showPauseMenu();
    auto* menu = dynamic_cast<XJAlert*>(XJDialog::getTopDialog());
    ASSERT_NE(menu, nullptr);
    run(0.25);
    tap(centreOf(menu->getButtons().at(1)));  // Exit
    EXPECT_EQ(ended_, 1);
    EXPECT_FALSE(finishedFlag_);
    EXPECT_FALSE(controller_->isClockStarted());
    // A handler ending the match again reports nothing more.
    controller_->stopGame();
    controller_->finishGame();
    EXPECT_EQ(ended_, 1);
}

TEST_F(ControllerPauseMenu, AMatchTornDownTakesItsOfferAndMenuAlong) {
    // The clock starts at 1, so a single tick runs it to 0 and the bonus offer appears. The pause
    // menu then opens on top of it.
    start(XJMatchMode::local, 1);
    tick(1);
    ASSERT_NE(hudtest::shownBonusOffer(), nullptr);
    controller_->showPauseMenu();
    ASSERT_NE(XJDialog::getTopDialog(), nullptr);
    controller_.reset();
    // Nothing left on the display can call into the gone match.
    EXPECT_EQ(XJDialog::getTopDialog(), nullptr);
    // With no children left, neither the offer nor the menu remains on the HUD, and tearing the
    // match down reports no end.
    EXPECT_EQ(hud_->getChildCount(), 0u);
    EXPECT_EQ(ended_, 0);
}

}  // namespace
