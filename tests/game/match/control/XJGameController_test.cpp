/*
 * These tests drive an XJGameController over a shared XJGame, context and XJNodeTimer clock,
 * stepping clockTick by hand to check the countdown, pausing, the bonus-time offer, online waiting
 * for balls and the foreground clock correction. SetUp builds the registry, clock and HUD once,
 * and newMatch swaps in a fresh controller wired to them. The onGameEnded callback counts how
 * often a match ends and keeps the last finished flag. TearDown closes leftover dialogs, stops a
 * clock left on screen and removes the injected monotonic clock.
 */
#include "game/match/control/XJGameController.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/events/EventDispatcher.h"
#include "game/flow/XJMatchViewFactory.h"
#include "game/gui/dialogs/XJAlert.h"
#include "game/gui/dialogs/XJDialog.h"
#include "game/gui/dialogs/XJNodeDialog.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"
#include "game/presentation/hud/XJBonusTimeDialog.h"
#include "game/presentation/hud/XJHUD.h"
#include "game/presentation/hud/XJNodeTimer.h"
#include "tests/game/presentation/hud/ShownBonusOffer.h"

namespace {

// A controller over a bare registry and clock node: the clock, end and foreground rules without a
// built world.
class ControllerClock : public ::testing::Test {
protected:
    void SetUp() override {
        XJMatchViewFactory::install();
        context_ = std::make_shared<XJGameContext>();
        game_ = std::make_shared<XJGame>();
        game_->setContext(context_);
        // One clock node serves the game and every controller that newMatch creates.
        clock_.reset(XJNodeTimer::create());
        game_->setNodeTimer(clock_);
        hud_.reset(XJHUD::create());
        newMatch();
    }
    // A fresh controller over the same registry: each match reports its end once.
    void newMatch() {
        controller_.reset();  // its tear-down empties the registry
        // The clock has to be registered again after the old controller is gone, or the new
        // controller would find no clock.
        game_->setNodeTimer(clock_);
        controller_ = std::make_unique<XJGameController>();
        controller_->setGame(game_);
        controller_->setHUD(hud_);
        // ended_ counts every report and finishedFlag_ keeps the argument of the latest one.
        controller_->onGameEnded = [this](bool finished) {
            ++ended_;
            finishedFlag_ = finished;
        };
    }
    void TearDown() override {
        while (XJDialog* dialog = XJDialog::getTopDialog()) dialog->close(false, -1);
        // The clock is only on screen after a test calls onEnter, as the entrance test does.
        if (clock_->isRunning()) clock_->onExit();
        controller_.reset();
        // The monotonic clock is set through a static call, so without this reset the fake one
        // from the foreground test would stay in place for later tests.
        XJGameController::setMonotonicClock(nullptr);
        clock_ = nullptr;
        hud_ = nullptr;
    }
    // The mode is set before startPlaying because the time-up rules depend on it; times are in
    // hundredths, so 9000 is 90 s.
    void start(XJMatchMode mode, int hundredths) {
        context_->model.mode = mode;
        clock_->setTime(hundredths);
        controller_->startPlaying();
    }
    // Each clockTick takes one hundredth off a running clock, so 10 ticks turn 500 into 490.
    void tick(int n) {
        for (int i = 0; i < n; ++i) controller_->clockTick();
    }

    std::shared_ptr<XJGameContext> context_;
    std::shared_ptr<XJGame> game_;
    dk::RefPtr<XJNodeTimer> clock_;
    dk::RefPtr<XJHUD> hud_;
    std::unique_ptr<XJGameController> controller_;
    int ended_ = 0;
    bool finishedFlag_ = false;
};

// maxTime 90 becomes 9000 hundredths; after 8999 ticks one hundredth is left and play goes on, the
// 9000th tick reaches zero and ends the match as finished, and five more ticks add no second end.
TEST_F(ControllerClock, NinetySecondsRunOutAfterNineThousandTicks) {
    context_->model.field.maxTime = 90;
    clock_->initWithModel(context_->model.field);
    EXPECT_EQ(clock_->getTime(), 9000);
    start(XJMatchMode::onlineSubstitute, clock_->getTime());
    tick(8999);
    EXPECT_EQ(context_->state, XJMatchState::playing);
    tick(1);
    EXPECT_EQ(clock_->getTime(), 0);
    EXPECT_EQ(ended_, 1);
    EXPECT_TRUE(finishedFlag_);
    tick(5);
    EXPECT_EQ(ended_, 1);
}

// Each case gets its own controller and a zeroed counter, since a controller reports its end only
// once; a computer match that starts at 0 still needs one tick to end.
TEST_F(ControllerClock, TimeUpEndsInTheTickThatReachesZero) {
    struct Case {
        XJMatchMode mode;
        int start;
        int ticksToEnd;
    };
    for (const Case& c : {Case{XJMatchMode::onlineSubstitute, 1, 1}, Case{XJMatchMode::computer, 0, 1},
                          Case{XJMatchMode::challenge, 1, 1}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        newMatch();
        ended_ = 0;
        start(c.mode, c.start);
        tick(c.ticksToEnd);
        EXPECT_EQ(ended_, 1);
        EXPECT_EQ(clock_->getTime(), 0);
    }
}

// Ticks while paused leave the 500 untouched, and after resuming only the 10 later ticks count.
TEST_F(ControllerClock, APausedClockDoesNotCount) {
    start(XJMatchMode::local, 500);
    controller_->pauseGame();
    EXPECT_EQ(context_->state, XJMatchState::paused);
    tick(10);
    EXPECT_EQ(clock_->getTime(), 500);
    controller_->resumeGame();
    EXPECT_EQ(context_->state, XJMatchState::playing);
    tick(10);
    EXPECT_EQ(clock_->getTime(), 490);
}

// In a local match time-up opens an offer on the HUD instead of ending, and the offer carries the
// field's 30 s of bonus time.
TEST_F(ControllerClock, BonusTimeIsOfferedOnceInALocalMatch) {
    context_->model.field.bonusTime = 30;
    start(XJMatchMode::local, 1);
    tick(1);
    EXPECT_EQ(context_->state, XJMatchState::timeUp);
    XJBonusTimeDialog* offer = hudtest::shownBonusOffer();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->getHost()->getParent(), hud_);
    EXPECT_EQ(offer->getBonusTime(), 30);
    EXPECT_EQ(ended_, 0);
    offer->pressContinue();  // the rewarded video is granted at once
    EXPECT_EQ(XJDialog::getTopDialog(), nullptr);
    // The test expects the clock to read 3100 hundredths once the offer is accepted, and exactly
    // that many ticks then end the match without another offer.
    EXPECT_EQ(clock_->getTime(), 3100);
    EXPECT_EQ(context_->state, XJMatchState::playing);
    EXPECT_FALSE(controller_->isBonusTimeAllowed());
    tick(3100);
    EXPECT_EQ(XJDialog::getTopDialog(), nullptr) << "offered once";
    EXPECT_EQ(ended_, 1);
    EXPECT_TRUE(finishedFlag_);
}

// With no bonus time set on the field the offer still shows; closing its host with true ends the
// match as finished.
TEST_F(ControllerClock, ADeclinedOfferFinishesTheMatch) {
    start(XJMatchMode::local, 1);
    tick(1);
    XJBonusTimeDialog* offer = hudtest::shownBonusOffer();
    ASSERT_NE(offer, nullptr);
    offer->getHost()->close(true, -1);  // what the decline button does
    EXPECT_EQ(ended_, 1);
    EXPECT_TRUE(finishedFlag_);
    EXPECT_EQ(XJDialog::getTopDialog(), nullptr);
}

// While a player still has a ball in flight, online time-up neither ends the match nor reports a
// finished ball.
TEST_F(ControllerClock, OnlineTimeUpWaitsForABallInFlight) {
    int finishedBalls = 0;
    controller_->onBallFinished = [&] { ++finishedBalls; };
    auto player = std::make_shared<XJPlayer>();
    player->setBallsInFlight(1);
    game_->addPlayer(player);
    start(XJMatchMode::online, 1);
    tick(1);
    EXPECT_EQ(context_->state, XJMatchState::timeUp);
    EXPECT_EQ(finishedBalls, 0);
    EXPECT_EQ(ended_, 0);
    // The last ball's end reaches the handler through onBallFinished; the offer never shows.
    player->setBallsInFlight(0);
    // Once no ball is in flight, tryShowBonusTime reports the finished ball once and neither ends
    // the match nor opens an offer.
    controller_->tryShowBonusTime();
    EXPECT_EQ(finishedBalls, 1);
    EXPECT_EQ(ended_, 0);
    EXPECT_EQ(hudtest::shownBonusOffer(), nullptr);
}

// The real scheduler drives the clock here; once stopGame has run, 20 further updates leave the
// reading unchanged.
TEST_F(ControllerClock, AStoppedMatchRunsNoMoreTimers) {
    auto* scheduler = dk::Director::getInstance()->getScheduler();
    start(XJMatchMode::local, 1000);
    scheduler->update(0.0f);  // a fresh timer's first update only starts it
    scheduler->update(0.05f);
    const int running = clock_->getTime();
    EXPECT_LT(running, 1000);
    controller_->stopGame();
    for (int i = 0; i < 20; ++i) scheduler->update(0.05f);
    EXPECT_EQ(clock_->getTime(), running);
}

TEST_F(ControllerClock, OnlineTimeUpWaitsForTheLastBall) {
    int finishedBalls = 0;
    controller_->onBallFinished = [&] { ++finishedBalls; };
    start(XJMatchMode::online, 1);
    tick(1);
    // With no player in the game the ball report comes in the same tick that reaches zero.
    EXPECT_EQ(finishedBalls, 1);  // no player, so no ball in flight
    EXPECT_EQ(ended_, 0);
}

TEST_F(ControllerClock, ForegroundCorrectsOnlyOnlineAndComputerClocks) {
    std::int64_t now = 1'000'000;
    // The fake clock returns whatever now holds, so the test decides how long the app stays in the
    // background.
    XJGameController::setMonotonicClock([&] { return now; });
    controller_->initAppEventListeners();
    auto* dispatcher = dk::Director::getInstance()->getEventDispatcher();
    const bool wasEnabled = dispatcher->isEnabled();
    // Custom events reach listeners only while the dispatcher is enabled; the previous setting is
    // restored at the end.
    dispatcher->setEnabled(true);
    for (XJMatchMode mode : {XJMatchMode::local, XJMatchMode::online}) {
        SCOPED_TRACE(static_cast<int>(mode));
        start(mode, 1000);
        dispatcher->dispatchCustom(XJGameController::kBackgroundEvent);
        now += 2'000'000;
        dispatcher->dispatchCustom(XJGameController::kForegroundEvent);
        // The 2'000'000 step takes 200 hundredths off the online clock, while the local clock
        // stays at 1000.
        EXPECT_EQ(clock_->getTime(), mode == XJMatchMode::online ? 800 : 1000);
    }
    controller_->removeAppEventListeners();
    dispatcher->setEnabled(wasEnabled);
}

TEST_F(ControllerClock, TheEntranceStartsPlayByKindOfMatch) {
    auto* scheduler = dk::Director::getInstance()->getScheduler();
    struct Case {
        XJMatchMode mode;
        bool level;
        XJMatchState stateAtOnce;
        bool clockStarted;
    };
    // A tutorial waits with an idle clock; a level challenge plays at once; others count down.
    for (const Case& c : {Case{XJMatchMode::tutorial, false, XJMatchState::tutorial, true},
                          Case{XJMatchMode::challenge, true, XJMatchState::playing, true},
                          Case{XJMatchMode::local, false, XJMatchState::intro, false}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // stopGame resets the previous case before the mode, level flag and starting state are set
        // again.
        controller_->stopGame();
        context_->model.mode = c.mode;
        controller_->levelMode = c.level;
        controller_->setState(c.mode == XJMatchMode::tutorial ? XJMatchState::tutorial : XJMatchState::created);
        clock_->setTime(1000);
        controller_->onSceneTransitionFinished();
        EXPECT_EQ(context_->state, c.stateAtOnce);
        EXPECT_EQ(controller_->isClockStarted(), c.clockStarted);
        tick(10);
        // The ten ticks count only in the case that is playing at once, taking 1000 to 990.
        EXPECT_EQ(clock_->getTime(), c.stateAtOnce == XJMatchState::playing ? 990 : 1000);
    }
    // The countdown hands over to play as its last digit arrives, 4.7 s in; it runs while the clock
    // is on screen.
    clock_->onEnter();
    // This continues from the last case, the local countdown: 46 updates of 0.1 s make 4.6 s,
    // still short of 4.7 s, so the state is still intro.
    for (int i = 0; i < 46; ++i) scheduler->update(0.1f);
    EXPECT_EQ(context_->state, XJMatchState::intro);
    // Three more updates bring the total to 4.9 s, past the hand-over, so play starts and the
    // clock is started.
    for (int i = 0; i < 3; ++i) scheduler->update(0.1f);
    EXPECT_EQ(context_->state, XJMatchState::playing);
    EXPECT_TRUE(controller_->isClockStarted());
}

// Resuming a paused tutorial leads to playing rather than back to the tutorial state.
TEST_F(ControllerClock, ATutorialResumedFromPausePlays) {
    context_->model.mode = XJMatchMode::tutorial;
    controller_->setState(XJMatchState::tutorial);
    controller_->onSceneTransitionFinished();
    controller_->pauseGame();
    EXPECT_EQ(context_->state, XJMatchState::paused);
    controller_->resumeGame();
    EXPECT_EQ(context_->state, XJMatchState::playing);
}

}  // namespace
