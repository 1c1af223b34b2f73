// A player's pool of six balls on headless Box2D: the turn order, the limit of balls in flight, what
// one throw does to its ball (place, velocity, spin, points, countdown), the long-shot rule, the
// collision filters of local and other players' balls, the "weirdBalls" pool, the next-ball
// marker and the leaderboard report.
#include "game/match/control/XJPlayer.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/scene/actions/ActionManager.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/match/control/XJGameController.h"
#include "game/match/control/XJScoreModel.h"
#include "game/match/model/XJBodyModel.h"
#include "game/match/model/XJGameItemCatalog.h"
#include "game/match/model/XJPlayerAction.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJBall.h"
#include "game/match/world/XJCollisionFilter.h"
#include "game/match/world/XJGameContext.h"
#include "tests/support/ScriptedGameCenter.h"

namespace {

// Converts Box2D metres to layout points: the tests multiply body positions by it, or divide
// points by it, to compare with release points, and 706.25 points are 6.25 at this factor.
constexpr int kPtm = 113;

// Builds a throw released at layout point (x, y) with the velocity the ball's body should get;
// only AThrowPlacesLaunchesAndSpinsItsBall checks a velocity, and it passes its own.
XJPlayerAction actionAt(float x, float y, float vx = 3.0f, float vy = 6.0f) {
    XJPlayerAction action;
    action.releaseX = x;
    action.releaseY = y;
    action.velocityX = vx;
    action.velocityY = vy;
    return action;
}

// One Box2D world, action manager, context and controller shared by every player a test makes; the
// controller's callbacks record each thrown ball number and count each finished throw.
class XJPlayerTest : public ::testing::Test {
protected:
    // No test steps the world: steps() only counts ball lives and runs actions, so each body keeps
    // the state its throw gave it.
    XJPlayerTest() : world(b2Vec2(0.0f, -9.8f)) {
        context->model.ptm = static_cast<float>(kPtm);
        context->model.field.key = "classic";
        context->model.field.type = 3;
        // A ball's life in seconds; at one steps() call per 1/60 s, the throw in
        // AThrowPlacesLaunchesAndSpinsItsBall is still in flight after 241 steps and ends on the
        // 242nd.
        context->model.field.ballLifeTime = 4.0f;
        // Top left, bottom right.
        context->model.field.spawnAreas = {{dk::Vec2(100.0f, 400.0f), dk::Vec2(300.0f, 200.0f)}};
        // The long-shot cases measure their release points from the layout point (1200, 400) given
        // here.
        controller.basketPosition = XJUtilities::addVisibleOrigin(dk::Vec2(1200.0f, 400.0f));
        controller.onBallThrown = [this](int n) { thrown.push_back(n); };
        controller.onBallFinished = [this] { ++finished; };
    }

    // The destructor body runs before any member is destroyed, so the fixture's player loses its
    // balls while the world and the manager still exist; tests that make their own players remove
    // those balls themselves.
    ~XJPlayerTest() override {
        if (player) player->removeBalls();
        manager = nullptr;
    }

    // Each call returns a new classic ball model, of radius 19 and density 1.3.
    std::shared_ptr<XJBodyModel> ballModel() {
        auto model = std::make_shared<XJBodyModel>();
        model->key = "ball";
        model->image = "ball_basket.png";
        model->shape.radius = 19.0f;
        model->density = 1.3f;
        return model;
    }

    std::shared_ptr<XJPlayer> makePlayer(XJPlayerKind kind, bool withBodies = true) {
        auto model = std::make_shared<XJPlayerModel>();
        // Ids differ by kind, so a local and a computer player made in one test get different ids.
        model->playerId = "p" + std::to_string(static_cast<int>(kind));
        model->kind = kind;
        model->ball = ballModel();
        auto p = std::make_shared<XJPlayer>();
        p->setController(&controller);
        p->init(context, model);
        // Tests that never throw skip the bodies and so need no physics.
        if (withBodies) p->createBallBodies(&world);
        // Each ball gets the fixture's manager and enters, so steps() can drive its actions.
        for (auto& ball : p->getBalls()) {
            ball->setActionManager(manager);
            ball->onEnter();
        }
        return p;
    }

    // The controller's updates of the match: each counts a step of every thrown ball's life.
    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            for (const auto& ball : player->getBalls()) ball->stepLife();
            manager->update(1.0f / 60.0f);
        }
    }

    b2World world;
    dk::RefPtr<dk::ActionManager> manager = dk::RefPtr<dk::ActionManager>::adopt(new dk::ActionManager());
    std::shared_ptr<XJGameContext> context = std::make_shared<XJGameContext>();
    XJGameController controller;
    std::shared_ptr<XJPlayer> player;
    std::vector<int> thrown;
    int finished = 0;
};

// Throws take balls 0 to 5 in order and each raises the count in flight; with all six out,
// canThrow says no, yet throwBall still throws.
TEST_F(XJPlayerTest, SevenThrowsTakeTheBallsInTurnAndSixInFlightBlockAThrow) {
    player = makePlayer(XJPlayerKind::local);
    const auto& balls = player->getBalls();
    ASSERT_EQ(balls.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(player->canThrow()) << i;
        EXPECT_EQ(player->getNextBall(), i);
        player->throwBall(actionAt(100.0f + 10.0f * i, 300.0f));
        EXPECT_TRUE(balls[i]->getBody()->IsEnabled()) << i;
        EXPECT_EQ(balls[i]->getNumber(), i);
        EXPECT_EQ(player->getBallsInFlight(), i + 1);
    }
    EXPECT_FALSE(player->canThrow());

    // The computer and the replay of remote throws do not ask: the seventh throw re-launches ball 0,
    // whose earlier throw ends on the spot.
    player->throwBall(actionAt(250.0f, 350.0f));
    // Ball 0 now carries throw number 6 and starts from the new release point; the next ball moves
    // on to 1, and the count in flight stays 6 because one throw ended as another began.
    EXPECT_EQ(balls[0]->getNumber(), 6);
    EXPECT_NEAR(balls[0]->getBody()->GetPosition().x * kPtm, XJUtilities::addVisibleOrigin(dk::Vec2(250.0f, 350.0f)).x,
                0.01f);
    EXPECT_EQ(player->getNextBall(), 1);
    EXPECT_EQ(player->getBallsInFlight(), 6);
    EXPECT_EQ(finished, 1);
    // Every throw, the forced one included, reaches onBallThrown, the shot count and the throw
    // count.
    EXPECT_EQ(thrown, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(player->getScoreModel()->getTotalShots(), 7);
    EXPECT_EQ(player->getThrowCount(), 7);
}

TEST_F(XJPlayerTest, AThrowPlacesLaunchesAndSpinsItsBall) {
    player = makePlayer(XJPlayerKind::local);
    // The throw draws its spin from rand(); seeding 1234 twice lets the test draw the same first
    // value itself.
    std::srand(1234);
    const double r = std::rand();
    // r / 2147483647 lies in [0, 1], so the spin lies in [2π, 3π]: r = 0 gives 2π and r =
    // 2147483647 gives 3π.
    const float spin = static_cast<float>((r / 2147483647.0 + 1.0) * std::numbers::pi + std::numbers::pi);
    std::srand(1234);

    player->throwBall(actionAt(800.0f, 300.0f, 3.0f, 4.0f));
    const auto& ball = player->getBalls()[0];
    b2Body* body = ball->getBody();
    const dk::Vec2 at = XJUtilities::addVisibleOrigin(dk::Vec2(800.0f, 300.0f));
    // Body positions are in metres: the release point plus the visible origin, divided by kPtm.
    EXPECT_FLOAT_EQ(body->GetPosition().x, at.x / kPtm);
    EXPECT_FLOAT_EQ(body->GetPosition().y, at.y / kPtm);
    EXPECT_EQ(body->GetAngle(), 0.0f);
    EXPECT_EQ(body->GetLinearVelocity(), b2Vec2(3.0f, 4.0f));
    EXPECT_FLOAT_EQ(body->GetAngularVelocity(), spin);
    EXPECT_GE(spin, 2.0f * std::numbers::pi_v<float>);
    EXPECT_LE(spin, 3.0f * std::numbers::pi_v<float>);
    EXPECT_TRUE(body->IsAwake());
    EXPECT_TRUE(ball->isVisible());
    // The release point is about 412 points from the basket at (1200, 400), under the 706.25 of a
    // long shot, so the ball is worth 50.
    EXPECT_EQ(ball->getPoints(), 50);
    EXPECT_TRUE(ball->isCountingDown());

    // The life countdown ends the throw: one ball fewer in flight, the controller told.
    steps(241);
    EXPECT_EQ(player->getBallsInFlight(), 1);
    steps(1);
    EXPECT_EQ(player->getBallsInFlight(), 0);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(ball->isVisible());
}

// Points come from the release point's distance to the basket: 706.25 layout points or more gives
// 75, anything shorter gives 50.
TEST_F(XJPlayerTest, ALongShotIsWorthSeventyFive) {
    player = makePlayer(XJPlayerKind::local);
    const dk::Vec2 basket(1200.0f, 400.0f);  // layout points
    struct Case {
        dk::Vec2 offset;
        int points;
    };
    const Case cases[] = {
        {{-706.25f, 0.0f}, 75},  // 6.25 m with ptm 113
        {{-706.0f, 0.0f}, 50},   {{-423.75f, -565.0f}, 75},  // 6.25 m on a slant
        {{-800.0f, 100.0f}, 75}, {{0.0f, 0.0f}, 50},
    };
    for (const auto& c : cases) {
        // The slant case is a 3-4-5 triangle: 423.75 and 565 are 3.75 and 5 times 113, so its
        // length is 6.25 × 113 = 706.25; (-800, 100) is about 806 away, and (-706, 0) falls just
        // short.
        EXPECT_EQ(player->getShotPoints(basket + c.offset), c.points) << c.offset.x << ", " << c.offset.y;
    }
    // The throw gives its ball the points of its release point.
    player->throwBall(actionAt(basket.x - 706.25f, basket.y));
    EXPECT_EQ(player->getBalls()[0]->getPoints(), 75);
}

// Each ball starts disabled and hidden until thrown, knows its controller and player, and carries
// the filter of its owner's kind; groupIndex 0 leaves category and mask alone to decide contacts.
TEST_F(XJPlayerTest, LocalBallsAndOtherPlayersBallsNeverMeet) {
    auto local = makePlayer(XJPlayerKind::local);
    auto computer = makePlayer(XJPlayerKind::computer);
    for (const auto& [p, filter] :
         {std::pair{local, XJCollisionFilter::localBall()}, std::pair{computer, XJCollisionFilter::otherBall()}}) {
        ASSERT_EQ(p->getBalls().size(), 6u);
        for (const auto& ball : p->getBalls()) {
            const b2Filter f = ball->getFixture()->GetFilterData();
            EXPECT_EQ(f.categoryBits, filter.category);
            EXPECT_EQ(f.maskBits, filter.mask);
            EXPECT_EQ(f.groupIndex, 0);
            EXPECT_FALSE(ball->getBody()->IsEnabled());
            EXPECT_FALSE(ball->isVisible());
            EXPECT_EQ(ball->getController(), &controller);
            EXPECT_EQ(ball->getPlayer(), p.get());
        }
    }
    // The two filters reject each other, so a local ball never collides with a computer's.
    EXPECT_FALSE(XJCollisionFilter::touches(XJCollisionFilter::localBall(), XJCollisionFilter::otherBall()));
    // These players are not the fixture's player, so the destructor would not remove their balls.
    local->removeBalls();
    computer->removeBalls();
}

TEST_F(XJPlayerTest, WeirdBallsComeFromTheCatalogueElsewhereAllShareTheModelsBall) {
    player = makePlayer(XJPlayerKind::local, false);
    const auto shared = player->getModel()->ball;
    for (const auto& ball : player->getBalls()) EXPECT_EQ(ball->getBodyModel(), shared);

    // Changing the field key before making a second player gives that player catalogue balls,
    // while the first keeps the shared model.
    context->model.field.key = "weirdBalls";
    auto weird = makePlayer(XJPlayerKind::local, false);
    const auto& catalogue = XJGameItemCatalog::getBalls();
    // The catalogue indices the six balls take, in order; 1 and 2 repeat.
    const int expected[] = {1, 2, 3, 5, 1, 2};
    ASSERT_EQ(weird->getBalls().size(), 6u);
    std::set<const XJBodyModel*> distinct;
    for (int i = 0; i < 6; ++i) {
        const auto model = weird->getBalls()[i]->getBodyModel();
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->image, catalogue[expected[i]]->body.image) << i;
        EXPECT_EQ(model->density, catalogue[expected[i]]->body.density) << i;
        EXPECT_NE(model.get(), &catalogue[expected[i]]->body) << "a copy, not the catalogue's own";
        distinct.insert(model.get());
    }
    // There are six distinct models although two indices repeat, because each ball gets its own
    // copy.
    EXPECT_EQ(distinct.size(), 6u);
    weird->removeBalls();
}

TEST_F(XJPlayerTest, TheMarkerLandsOnWholePointsOfTheSpawnArea) {
    player = makePlayer(XJPlayerKind::local, false);
    const auto parent = dk::retained(dk::Node::create());
    player->createBallIndicator(parent);
    dk::Sprite* indicator = player->getBallIndicator();
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->getParent(), parent);
    // The ray is a child of the marker, drawn behind it at half opacity.
    ASSERT_NE(player->getRay(), nullptr);
    EXPECT_EQ(player->getRay()->getParent(), indicator);
    EXPECT_EQ(player->getRay()->getLocalZOrder(), -1);
    EXPECT_EQ(player->getRay()->getOpacity(), 128);

    const dk::Vec2 origin = XJUtilities::subtractVisibleOrigin(dk::Vec2(0.0f, 0.0f));
    // There are fifty draws in a 200 by 200 area: each lands on whole layout points inside it,
    // edges included, and the marker moves to the point that is returned.
    for (int i = 0; i < 50; ++i) {
        const dk::Vec2 p = player->placeNextBall();
        EXPECT_EQ(p, indicator->getPosition());
        const dk::Vec2 q = p - origin;  // back in layout points
        EXPECT_GE(q.x, 100.0f);
        EXPECT_LE(q.x, 300.0f);
        EXPECT_GE(q.y, 200.0f);
        EXPECT_LE(q.y, 400.0f);
        EXPECT_EQ(q.x, std::floor(q.x));
        EXPECT_EQ(q.y, std::floor(q.y));
    }

    // Without a usable area the marker stays where it is.
    const dk::Vec2 before = indicator->getPosition();
    // The field has one spawn area, so index 3 names none, and placeNextBall returns the marker's
    // current position.
    context->model.field.spawnIndex = 3;
    EXPECT_EQ(player->placeNextBall(), before);
    player->setBallIndicatorPosition(dk::Vec2(12.0f, 34.0f));
    EXPECT_EQ(indicator->getPosition(), dk::Vec2(12.0f, 34.0f));
}

// With a player model that has no ball, init makes no balls, and creating bodies and throwing then
// change no counter and call no callback.
TEST_F(XJPlayerTest, ThePlayerWithoutABallModelHasNoBallsAndThrowsNothing) {
    auto model = std::make_shared<XJPlayerModel>();
    auto p = std::make_shared<XJPlayer>();
    p->setController(&controller);
    p->init(context, model);
    EXPECT_TRUE(p->getBalls().empty());
    p->createBallBodies(&world);
    p->throwBall(actionAt(100.0f, 100.0f));
    EXPECT_EQ(p->getBallsInFlight(), 0);
    EXPECT_EQ(p->getScoreModel()->getTotalShots(), 0);
    EXPECT_TRUE(thrown.empty());
}

// The score model's score shows in the player state, and submitScore reports it once, under the
// identifier expected for field type 3.
TEST_F(XJPlayerTest, TheScoreGoesToTheLeaderboardOfTheFieldType) {
    player = makePlayer(XJPlayerKind::local, false);
    player->getScoreModel()->setScore(4321);
    EXPECT_EQ(player->getPlayerState().score, 4321);
    // The scoped center collects the reported scores that the assertions read.
    dk::test::ScopedGameCenter center;
    player->submitScore();
    ASSERT_EQ(center->reportedScores.size(), 1u);
    EXPECT_EQ(center->reportedScores[0].leaderboardIdentifier, "grp.xj_storm_ldb");
    EXPECT_EQ(center->reportedScores[0].value, 4321);
}

}  // namespace
