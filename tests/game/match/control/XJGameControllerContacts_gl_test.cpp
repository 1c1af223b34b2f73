// The contact rules in a real match: a controller set up from the generated classic layout on an
// offscreen context, balls thrown with scripted release points and velocities, and every rule
// reached through the contacts Box2D reports while the controller's frame steps the world.
#include "game/match/control/XJGameController.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerCustom.h"
#include "engine/text/Label.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/control/XJScoreModel.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/model/XJBodyModel.h"
#include "game/match/model/XJGameConfiguration.h"
#include "game/match/model/XJPlayerAction.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/world/XJBall.h"
#include "game/match/world/XJBodyUserData.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"
#include "game/match/world/XJObstacle.h"
#include "game/match/world/XJShapeCache.h"
#include "game/match/world/XJWorldForce.h"
#include "game/presentation/XJLiveRanking.h"
#include "game/presentation/hud/XJHUD.h"
#include "game/presentation/hud/XJNodeTimer.h"
#include "game/presentation/hud/XJScoreboard.h"
#include "tests/assets/GameData.h"
#include "tests/game/match/GameViews.h"
#include "tests/game/match/MatchGLTest.h"
#include "tests/game/match/TestPlayerModel.h"
#include "tests/support/RecordedSounds.h"
#include "tests/support/RendererFixture.h"
#include "tests/support/ScriptedGameCenter.h"

namespace {

// The x of the classic layout's front rim point; the opening of the basket lies left of it.
constexpr float kRimX = 330.0f;
// Straight down through the middle of the opening, clear of both rims.
constexpr float kCentreX = kRimX - 35.0f;
// Dropped from here a ball falls through the opening; below the other height it has left the
// basket and the forbidden sensor behind.
constexpr float kDropY = 480.0f;
constexpr float kUnderBasketY = 200.0f;

class ContactMatch : public matchtest::MatchGLTest {
protected:
    void SetUp() override {
        MatchGLTest::SetUp();
        if (HasFatalFailure()) return;

        auto* dispatcher = _director->getEventDispatcher();
        dispatcher->setEnabled(true);
        for (const char* name : {XJGameController::kCleanShotEvent, XJGameController::kShakeEvent}) {
            listeners_.push_back(
                dk::retained(dispatcher->addCustomListener(name, [this, name](dk::EventCustom*) { ++events_[name]; })));
        }
    }

    void TearDown() override {
        controller_.reset();
        auto* dispatcher = _director ? _director->getEventDispatcher() : nullptr;
        for (const auto& listener : listeners_) {
            if (dispatcher) dispatcher->removeEventListener(listener);
        }
        listeners_.clear();
        MatchGLTest::TearDown();
    }

    // A match of the mode on the field (the computer as second player on request), with extra
    // obstacles added to the layout's.
    void start(XJMatchMode mode = XJMatchMode::local, bool cleanShot = false, bool computer = false,
               const std::string& field = "classic", const std::vector<XJObstacleModel>& obstacles = {}) {
        controller_.reset();
        scored_.clear();
        events_.clear();
        auto item = gamedata::findItem(field);
        ASSERT_NE(item, nullptr);
        XJGameConfiguration config;
        config.fieldItem = std::make_shared<XJGameItemField>(*item);
        context_ = config.createGameContext();
        ASSERT_NE(context_, nullptr);
        context_->model.mode = mode;
        context_->model.field.cleanShot = cleanShot;
        for (const auto& o : obstacles) context_->model.obstacles.push_back(o);
        context_->players.push_back(playerModel("me", XJPlayerKind::local));
        if (computer) context_->players.push_back(playerModel("cpu", XJPlayerKind::computer));

        controller_ = std::make_unique<XJGameController>();
        controller_->init(context_);
        controller_->setSoundManager(sounds_.manager.get());
        controller_->onBallScored = [this](int number, bool clean) { scored_.push_back({number, clean}); };
        for (const auto& obstacle : game().getObstacles()) obstacle->setSoundManager(sounds_.manager.get());
        ASSERT_NE(controller_->getWorld(), nullptr);
        sounds_.player->calls.clear();
    }

    static std::shared_ptr<XJPlayerModel> playerModel(const std::string& id, XJPlayerKind kind) {
        return matchtest::basketballPlayerModel(id, kind);
    }

    XJGame& game() { return *controller_->getGame(); }
    XJPlayer& player(int index = 0) { return *game().getPlayers().at(index); }

    // A throw of the player's next ball from a layout point with a velocity in m/s, without spin so
    // the flight is the same every run.
    XJBall& throwFrom(XJPlayer& who, float x, float y, float vx = 0.0f, float vy = 0.0f) {
        const int index = who.getNextBall();
        XJPlayerAction action;
        action.releaseX = x;
        action.releaseY = y;
        action.velocityX = vx;
        action.velocityY = vy;
        who.throwBall(action);
        XJBall& ball = *who.getBalls().at(index);
        ball.getBody()->SetAngularVelocity(0.0f);
        return ball;
    }

    // Puts a ball in flight at a layout point again, keeping its throw's state.
    void moveTo(XJBall& ball, float x, float y, float vx = 0.0f, float vy = 0.0f) {
        const dk::Vec2 at = dk::Vec2(x, y) + _director->getVisibleOrigin();
        const float ptm = context_->model.ptm;
        ball.getBody()->SetTransform(b2Vec2(at.x / ptm, at.y / ptm), 0.0f);
        ball.getBody()->SetLinearVelocity(b2Vec2(vx, vy));
        ball.getBody()->SetAngularVelocity(0.0f);
    }

    float yOf(const XJBall& ball) const {
        return ball.getBody()->GetPosition().y * context_->model.ptm - _director->getVisibleOrigin().y;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) controller_->update(gamedata::kTimeStep);
    }
    // Frames until the ball has fallen below a layout height (at most three seconds).
    void fallBelow(const XJBall& ball, float y) {
        for (int i = 0; i < 150 && yOf(ball) > y; ++i) frames(1);
        ASSERT_LE(yOf(ball), y) << "the ball never came down";
    }
    // One bare physics step, as the frame runs it, with nothing the frame does after it.
    void stepOnly() { controller_->getWorld()->Step(context_->model.timestep, 10, 10); }

    dk::Label* localScoreLabel() const {
        XJScoreboard* board = matchtest::gameHUD(controller_->getHUD())->getScoreboard(XJHUD::kLocalSide);
        return board ? board->getScoreLabel() : nullptr;
    }
    int effects(const std::string& name) const {
        int n = 0;
        for (const auto& c : sounds_.player->callsOf("playEffect")) n += c.path == "/res/audio/" + name + ".mp3";
        return n;
    }
    int clock() { return game().getNodeTimer()->getTime(); }
    int score(int index = 0) { return player(index).getScoreModel()->getScore(); }
    int swishes(int index = 0) { return player(index).getScoreModel()->getSwishes(); }

    dk::test::RecordedSounds sounds_;
    std::vector<dk::RefPtr<dk::EventListenerCustom>> listeners_;
    std::map<std::string, int> events_;
    std::shared_ptr<XJGameContext> context_;
    std::vector<std::pair<int, bool>> scored_;
};

// A throw down through the basket scores once: the owner gains the ball's points times the
// multiplier in force, and the callback gets the throw's number and its cleanness.
TEST_F(ContactMatch, DownThroughBothSensorsScoresTheBallsPointsTimesTheMultiplier) {
    start();
    player().getScoreModel()->setClock([] { return std::uint64_t{1'000'000}; });
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const int before = score();
        const int multiplier = player().getScoreModel()->getMultiplier();
        XJBall& ball = throwFrom(player(), kCentreX, kDropY);
        fallBelow(ball, kUnderBasketY);
        ASSERT_EQ(scored_.size(), static_cast<size_t>(i + 1));
        EXPECT_EQ(scored_.back(), std::make_pair(i, true));
        EXPECT_TRUE(ball.isScored());
        EXPECT_EQ(ball.getPassedSensorCount(), 0);
        EXPECT_EQ(score() - before, ball.getPoints() * multiplier);
    }
    // The fourth basket of the streak counted double.
    EXPECT_EQ(score(), 50 + 50 + 50 + 100);
}

// A throw whose first recorded sensor is not the upper one never scores, even when the ball then
// falls down through the basket in the same throw.
// The classic tutorial's match shows the live ranking: each of the local player's baskets reaches
// it with his match score, once the ranking's first load has answered.
TEST_F(ContactMatch, EveryLocalBasketReportsTheScoreToTheLiveRanking) {
    dk::test::ScopedGameCenter center;
    start(XJMatchMode::tutorial);
    XJLiveRanking* ranking = matchtest::gameRanking(controller_->getLiveRanking());
    ASSERT_NE(ranking, nullptr);
    player().getScoreModel()->setClock([] { return std::uint64_t{1'000'000}; });

    // A basket before the leaderboard answered is not remembered.
    XJBall& early = throwFrom(player(), kCentreX, kDropY);
    fallBelow(early, kUnderBasketY);
    ASSERT_EQ(score(), 50);
    _director->mainLoop();
    _director->mainLoop();
    ASSERT_EQ(center->pending(), 1u) << "the ranking asked for the leaderboard";
    center->answerAll();
    EXPECT_EQ(ranking->getLocalEntry().score, -1);

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        XJBall& ball = throwFrom(player(), kCentreX, kDropY);
        fallBelow(ball, kUnderBasketY);
        EXPECT_EQ(ranking->getLocalEntry().score, score());
    }
    ASSERT_EQ(ranking->getEntries().size(), 1u);
    EXPECT_EQ(ranking->getEntries()[0].score, score());
    controller_->stopGame();
    EXPECT_TRUE(ranking->isStopped());
}

TEST_F(ContactMatch, AThrowThatFirstMeetsAnotherSensorNeverScores) {
    struct Case {
        const char* name;
        float y;  // the ball starts here and goes up
        float vy;
        const char* first;
    };
    // Between the forbidden and the lower sensor, overlapping only the lower one; and under the
    // basket, coming up through the forbidden sensor.
    for (const Case& c :
         {Case{"S02 then S01", 370.0f, 3.0f, "SBasketS02"}, Case{"SForbidden first", 250.0f, 6.3f, "SForbidden"}}) {
        SCOPED_TRACE(c.name);
        start();
        XJBall& ball = throwFrom(player(), kCentreX, c.y, 0.0f, c.vy);
        frames(20);
        ASSERT_GE(ball.getPassedSensorCount(), 1);
        EXPECT_EQ(ball.getPassedSensors().front(), c.first);
        // Back above the basket in the same throw, and down through it.
        moveTo(ball, kCentreX, kDropY);
        fallBelow(ball, kUnderBasketY);
        EXPECT_TRUE(scored_.empty());
        EXPECT_FALSE(ball.isScored());
        EXPECT_EQ(score(), 0);
        const auto& passed = ball.getPassedSensors();
        EXPECT_EQ(passed.front(), c.first);
        EXPECT_NE(std::find(passed.begin(), passed.end(), "SBasketS02"), passed.end());
    }
}

TEST_F(ContactMatch, TheForbiddenSensorUnderACountedBasketDoesNotStopTheNext) {
    start();
    XJBall& ball = throwFrom(player(), kCentreX, kDropY);
    fallBelow(ball, kUnderBasketY);
    ASSERT_EQ(scored_.size(), 1u);
    // The ball went on down past the forbidden sensor, which a scored ball does not record.
    EXPECT_EQ(ball.getPassedSensorCount(), 0);

    moveTo(ball, kCentreX, kDropY);
    fallBelow(ball, kUnderBasketY);
    ASSERT_EQ(scored_.size(), 2u);
    EXPECT_EQ(scored_[1].first, scored_[0].first);
    EXPECT_EQ(score(), 100);
}

// A clean basket of the local player: a swish and the clean-shot event in every mode, five more
// seconds on the clock only in local and tutorial matches; all of it once the step is over.
TEST_F(ContactMatch, ACleanLocalBasketPaysOutAfterTheStep) {
    struct Case {
        XJMatchMode mode;
        int bonus;
        int points;
    };
    for (const Case& c : {Case{XJMatchMode::local, 500, 50}, Case{XJMatchMode::online, 0, 50},
                          Case{XJMatchMode::challenge, 0, 50}, Case{XJMatchMode::tutorial, 500, 50}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        start(c.mode);
        const int clockBefore = clock();
        XJBall& ball = throwFrom(player(), kCentreX, kDropY);
        for (int i = 0; i < 100 && scored_.empty(); ++i) stepOnly();
        ASSERT_EQ(scored_.size(), 1u);
        EXPECT_TRUE(scored_[0].second);
        EXPECT_TRUE(ball.isClean());
        EXPECT_EQ(swishes(), 1);
        EXPECT_EQ(score(), c.points);
        // Inside the step nothing reached the clock or the listeners yet.
        EXPECT_EQ(clock(), clockBefore);
        EXPECT_EQ(events_[XJGameController::kCleanShotEvent], 0);

        controller_->processGameEvents();
        EXPECT_EQ(clock(), clockBefore + c.bonus);
        EXPECT_EQ(events_[XJGameController::kCleanShotEvent], 1);
        fallBelow(ball, kUnderBasketY);
        EXPECT_EQ(clock(), clockBefore + c.bonus);
        EXPECT_EQ(events_[XJGameController::kCleanShotEvent], 1);
        EXPECT_EQ(swishes(), 1);
    }
}

TEST_F(ContactMatch, TheComputersBasketIsNeverClean) {
    start(XJMatchMode::computer, false, true);
    const int clockBefore = clock();
    XJBall& ball = throwFrom(player(1), kCentreX, kDropY);
    fallBelow(ball, kUnderBasketY);
    ASSERT_EQ(scored_.size(), 1u);
    EXPECT_FALSE(scored_[0].second);
    EXPECT_TRUE(ball.isClean());  // it touched neither backboard nor rim
    EXPECT_EQ(score(1), 50);
    EXPECT_EQ(swishes(1), 0);
    EXPECT_EQ(score(0), 0);
    EXPECT_EQ(clock(), clockBefore);
    EXPECT_EQ(events_[XJGameController::kCleanShotEvent], 0);
}

// In the clean-shot challenge only clean baskets count, and they count without points.
TEST_F(ContactMatch, TheCleanShotChallengeIgnoresABasketOffTheBackboard) {
    start(XJMatchMode::challenge, true);
    ASSERT_NE(controller_->getHUD(), nullptr);
    // A mark the scoreboard keeps until the display is told the scores again.
    dk::Label* shown = localScoreLabel();
    ASSERT_NE(shown, nullptr);
    shown->setString("-");
    XJBall& ball = throwFrom(player(), 275.0f, 490.0f, -1.5f, 0.0f);
    fallBelow(ball, kUnderBasketY);
    EXPECT_EQ(shown->getString(), "-");
    EXPECT_EQ(effects("bbackboard"), 1);
    EXPECT_FALSE(ball.isClean());
    EXPECT_TRUE(scored_.empty());
    EXPECT_FALSE(ball.isScored());
    // The ball keeps what it passed.
    EXPECT_EQ(ball.getPassedSensors(), (std::vector<std::string>{"SBasketS01", "SBasketS02"}));
    EXPECT_EQ(score(), 0);
    EXPECT_EQ(swishes(), 0);
    EXPECT_EQ(effects("spring"), 0);
    EXPECT_EQ(events_[XJGameController::kCleanShotEvent], 0);
}

TEST_F(ContactMatch, TheCleanShotChallengeCountsACleanBasketWithoutPoints) {
    start(XJMatchMode::challenge, true);
    const int clockBefore = clock();
    ASSERT_NE(controller_->getHUD(), nullptr);
    dk::Label* shown = localScoreLabel();
    ASSERT_NE(shown, nullptr);
    shown->setString("-");
    XJBall& ball = throwFrom(player(), kCentreX, kDropY);
    fallBelow(ball, kUnderBasketY);
    EXPECT_EQ(shown->getString(), "0") << "the display is told the scores again";
    ASSERT_EQ(scored_.size(), 1u);
    EXPECT_EQ(scored_[0], std::make_pair(0, true));
    EXPECT_TRUE(ball.isScored());
    EXPECT_EQ(ball.getPassedSensorCount(), 0);
    EXPECT_EQ(score(), 0);
    EXPECT_EQ(swishes(), 1);
    EXPECT_EQ(events_[XJGameController::kCleanShotEvent], 1);
    EXPECT_EQ(clock(), clockBefore);
}

// Both rims throw the ball back in the clean-shot challenge: the rim edge with its bounce sound,
// the front rim body without; the screen shakes once the step is over.
TEST_F(ContactMatch, TheCleanShotChallengesRimKnocksTheBallBack) {
    struct Case {
        const char* rim;
        float x;
        int rimSounds;
    };
    for (const Case& c : {Case{"EBasketHoop", 276.0f, 1}, Case{"SBBasketHoop", kRimX, 0}}) {
        SCOPED_TRACE(c.rim);
        start(XJMatchMode::challenge, true);
        XJBall& ball = throwFrom(player(), c.x, kDropY);
        float fall = 0.0f;
        for (int i = 0; i < 100 && effects("spring") == 0; ++i) {
            fall = ball.getBody()->GetLinearVelocity().y;
            stepOnly();
        }
        ASSERT_EQ(effects("spring"), 1);
        ASSERT_LT(fall, 0.0f);
        // Thrown back far harder than a bounce off the rim would give.
        EXPECT_GT(ball.getBody()->GetLinearVelocity().y, -2.0f * fall);
        EXPECT_FALSE(ball.isClean());
        EXPECT_EQ(effects("bhoop"), c.rimSounds);
        EXPECT_EQ(events_[XJGameController::kShakeEvent], 0);
        controller_->processGameEvents();
        EXPECT_EQ(events_[XJGameController::kShakeEvent], 1);
        EXPECT_TRUE(scored_.empty());
    }
}

// A level challenge (same basket as the classic field) reports its baskets without points.
TEST_F(ContactMatch, ALevelChallengeBasketIsReportedWithoutPoints) {
    start(XJMatchMode::challenge, false, false, "level_00");
    ASSERT_TRUE(controller_->isLevelMode());
    XJBall& ball = throwFrom(player(), kCentreX, kDropY);
    fallBelow(ball, kUnderBasketY);
    ASSERT_EQ(scored_.size(), 1u);
    EXPECT_EQ(scored_[0], std::make_pair(0, true));
    EXPECT_TRUE(ball.isScored());
    EXPECT_EQ(score(), 0);
    EXPECT_EQ(swishes(), 1);
}

// The storm pushes a ball while the two touch, and lets go once the contact ends.
TEST_F(ContactMatch, AForceAreaHoldsTheBallOnlyWhileTheyTouch) {
    start(XJMatchMode::local, false, false, "storm");
    auto storm = game().getForce("storm");
    ASSERT_NE(storm, nullptr);
    XJBall& ball = throwFrom(player(), 900.0f, 400.0f, -3.0f, 3.0f);
    const auto holds = [&] {
        const auto& bodies = storm->getBodies();
        return std::find(bodies.begin(), bodies.end(), ball.getBody()) != bodies.end();
    };
    EXPECT_FALSE(holds());
    frames(1);
    EXPECT_TRUE(holds());
    const float vx = ball.getBody()->GetLinearVelocity().x;
    frames(5);
    EXPECT_GT(ball.getBody()->GetLinearVelocity().x, vx);  // the wind blows to the right
    // Out of play the ball's contacts end.
    ball.setActive(false);
    EXPECT_FALSE(holds());
}

// The ball pushes through several net nodes on its way down: one net sound per throw.
TEST_F(ContactMatch, TheNetSoundsOncePerThrow) {
    start();
    for (int throwIndex = 1; throwIndex <= 2; ++throwIndex) {
        SCOPED_TRACE(throwIndex);
        XJBall& ball = throwFrom(player(), kCentreX, kDropY);
        std::set<const b2Body*> netNodes;
        for (int i = 0; i < 150 && yOf(ball) > kUnderBasketY; ++i) {
            frames(1);
            for (b2ContactEdge* e = ball.getBody()->GetContactList(); e; e = e->next) {
                const XJBodyUserData* data = XJBodyUserData::of(e->other);
                if (e->contact->IsTouching() && data && data->kind == XJBodyUserData::kindNet)
                    netNodes.insert(e->other);
            }
        }
        EXPECT_GE(netNodes.size(), 2u);
        EXPECT_TRUE(ball.isNetTouched());
        EXPECT_EQ(effects("net"), throwIndex);
    }
}

// Two balls hit one bomb in the same step: both are thrown back at once, the bomb is queued once
// and goes off after the step, and the frame leaves the removal list empty.
TEST_F(ContactMatch, ABombGoesOffOnceAfterTheStepThatHitIt) {
    XJObstacleModel bomb;
    bomb.key = "bomb";
    bomb.image = "obs_bomb.png";
    bomb.kind = XJObstacle::kindBomb;
    bomb.shape.radius = 22.0f;
    bomb.x = 800.0f;
    bomb.y = 300.0f;
    start(XJMatchMode::local, false, false, "classic", {bomb});
    ASSERT_EQ(game().getObstacles().size(), 1u);
    XJObstacle& obstacle = *game().getObstacles()[0];
    ASSERT_EQ(obstacle.getKind(), XJObstacle::kindBomb);

    // Each ball already overlaps the bomb a little, one from either side.
    XJBall& left = throwFrom(player(), bomb.x - 40.0f, bomb.y, 2.0f, 0.0f);
    XJBall& right = throwFrom(player(), bomb.x + 40.0f, bomb.y, -2.0f, 0.0f);
    stepOnly();
    EXPECT_LT(left.getBody()->GetLinearVelocity().x, -4.0f);
    EXPECT_GT(right.getBody()->GetLinearVelocity().x, 4.0f);
    EXPECT_TRUE(obstacle.isHit());
    EXPECT_EQ(controller_->getRemovalList(), std::vector<XJObstacle*>{&obstacle});
    EXPECT_FALSE(obstacle.hasExploded());
    EXPECT_TRUE(obstacle.getBody()->IsEnabled());
    EXPECT_EQ(effects("bomb"), 0);

    frames(1);
    EXPECT_TRUE(obstacle.hasExploded());
    EXPECT_FALSE(obstacle.getBody()->IsEnabled());
    EXPECT_TRUE(controller_->getRemovalList().empty());
    EXPECT_EQ(effects("bomb"), 1);
    EXPECT_EQ(events_[XJGameController::kShakeEvent], 1);

    frames(10);
    EXPECT_EQ(effects("bomb"), 1);
    EXPECT_EQ(events_[XJGameController::kShakeEvent], 1);
}

}  // namespace
