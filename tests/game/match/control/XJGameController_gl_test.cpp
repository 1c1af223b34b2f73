// A match built for real on the offscreen context from the generated catalogue: the field scene's
// layers and z orders for every field type, one frame's stages in order, the fixed time step, a
// throw through the ring at 60 and at 10 frames a second, the end of the match and the tear-down. The set-up classic match is written as match_setup.png.
#include "game/match/control/XJGameController.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventKeyboard.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/actions/ActionManager.h"
#include "engine/scene/menus/MenuItemSprite.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "engine/text/Label.h"
#include "game/flow/tutorial/XJTutorialController.h"
#include "game/gui/dialogs/XJAlert.h"
#include "game/gui/dialogs/XJDialog.h"
#include "game/match/control/XJBallContainer.h"
#include "game/match/control/XJGameControllerIA.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/control/XJScoreModel.h"
#include "game/match/effects/XJCleanShotAnim.h"
#include "game/match/effects/XJYeeHawAnim.h"
#include "game/match/model/XJGameConfiguration.h"
#include "game/match/model/XJObstacleModel.h"
#include "game/match/model/XJPlayerAction.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/support/GUIUtilities.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"
#include "game/match/world/XJMovBasketStruct.h"
#include "game/match/world/XJNet.h"
#include "game/match/world/XJObstacle.h"
#include "game/match/world/XJWorldForce.h"
#include "game/presentation/XJLiveRanking.h"
#include "game/presentation/fields/XJGameplayScene.h"
#include "game/presentation/hud/XJHUD.h"
#include "game/presentation/hud/XJNodeTimer.h"
#include "game/presentation/hud/XJScoreboard.h"
#include "tests/assets/GameData.h"
#include "tests/game/match/GameViews.h"
#include "tests/game/match/MatchGLTest.h"
#include "tests/game/match/OverTheOverlay.h"
#include "tests/game/match/TestPlayerModel.h"
#include "tests/support/RendererFixture.h"
#include "tests/support/ScriptedGameCenter.h"

namespace {

class ControllerMatch : public matchtest::MatchGLTest {
protected:
    void SetUp() override {
        MatchGLTest::SetUp();
        if (HasFatalFailure()) return;
        for (const char* name : {"classic_f", "jupiter_f"}) {
            const std::string base = matchtest::resDir() + "/sd/" + name;
            dk::Texture2D* texture = _director->getTextureCache()->addImage(base + ".webp");
            ASSERT_NE(texture, nullptr) << base;
            dk::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(base + ".plist", texture);
        }
    }

    static std::shared_ptr<XJPlayerModel> playerModel(const std::string& id, XJPlayerKind kind) {
        return matchtest::basketballPlayerModel(id, kind);
    }

    // The field's context in the mode, with a local player and optionally a computer.
    static std::shared_ptr<XJGameContext> contextFor(const std::string& key, XJMatchMode mode, bool computer = false) {
        XJGameConfiguration config;
        config.fieldItem = gamedata::findItem(key);
        if (!config.fieldItem) return nullptr;
        auto context = config.createGameContext();
        context->model.mode = mode;
        context->players.push_back(playerModel("local", XJPlayerKind::local));
        if (computer) context->players.push_back(playerModel("cpu", XJPlayerKind::computer));
        return context;
    }

    XJGameController& start(const std::shared_ptr<XJGameContext>& context) {
        controller_ = std::make_unique<XJGameController>();
        controller_->init(context);
        return *controller_;
    }

    // The director's next frame puts the scene on screen, which ends its entrance.
    void runFrame() { _director->mainLoop(); }
};

TEST_F(ControllerMatch, EveryFieldTypeBuildsItsSceneWithTheLayersInOrder) {
    struct Case {
        const char* key;
        int type;
        bool basketStructure;
    };
    for (const Case& c :
         {Case{"classic", 0, true}, Case{"street", 1, false}, Case{"jupiter", 2, true}, Case{"storm", 3, false}}) {
        SCOPED_TRACE(c.key);
        auto context = contextFor(c.key, XJMatchMode::local);
        ASSERT_NE(context, nullptr);
        ASSERT_EQ(context->model.field.type, c.type);
        XJGameController& controller = start(context);
        XJGameplayScene* scene = matchtest::gameScene(controller.getScene());
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->getFieldType(), c.type);
        EXPECT_EQ(scene->getController(), &controller);
        EXPECT_EQ(context->state, XJMatchState::created);

        // Children after the default camera, in the order they joined; from the second field on, the
        // previous field is on screen and the new one also holds the black cover it fades in from.
        std::vector<int> orders;
        for (dk::Node* child : scene->getChildren()) {
            if (child == static_cast<dk::Node*>(scene->getDefaultCamera())) continue;
            if (child->getTag() == GUIUtilities::kTransitionCoverTag) continue;
            orders.push_back(child->getLocalZOrder());
        }
        EXPECT_EQ(orders, (std::vector<int>{1, 2, 3, 4, 5, 6, 8, 7, 9, 10, 11}));
        EXPECT_EQ(controller.getHUD()->getLocalZOrder(), 9);
        EXPECT_EQ(controller.getForegroundLayer()->getLocalZOrder(), 6);
        EXPECT_EQ(controller.getBallContainer()->getLocalZOrder(), 4);
        EXPECT_EQ(controller.getNet()->getLocalZOrder(), -1);
        EXPECT_EQ(matchtest::gameHUD(controller.getHUD())->getClock(), controller.getGame()->getNodeTimer());
        EXPECT_EQ(matchtest::gameHUD(controller.getHUD())->getClock()->getParent(),
                  matchtest::gameHUD(controller.getHUD()));
        ASSERT_NE(matchtest::gameHUD(controller.getHUD())->getScoreboard(XJHUD::kLocalSide), nullptr);
        ASSERT_NE(matchtest::gameHUD(controller.getHUD())->getScoreboard(XJHUD::kLocalSide)->getScoreLabel(), nullptr);
        EXPECT_EQ(
            matchtest::gameHUD(controller.getHUD())->getScoreboard(XJHUD::kLocalSide)->getScoreLabel()->getString(),
            "0");

        // Classic and Jupiter stand their basket structure in the background at z 10.
        XJMovBasketStruct* structure = controller.getBasketStructure();
        EXPECT_EQ(structure != nullptr, c.basketStructure);
        if (structure) {
            ASSERT_NE(structure->getParent(), nullptr);
            EXPECT_EQ(structure->getParent()->getLocalZOrder(), 1);
            EXPECT_EQ(structure->getLocalZOrder(), 10);
        }
        // The storm's wind carries every dynamic body of the net from the start.
        if (c.type == 3) {
            auto storm = controller.getGame()->getForce("storm");
            ASSERT_NE(storm, nullptr);
            const auto& carried = storm->getBodies();
            const auto netBodies = controller.getNet()->getDynamicBodies();
            ASSERT_FALSE(netBodies.empty());
            for (b2Body* body : netBodies) {
                EXPECT_NE(std::find(carried.begin(), carried.end(), body), carried.end());
            }
        }
        // Not signed in: no live ranking outside the classic tutorial.
        EXPECT_EQ(controller.getLiveRanking(), nullptr);
        controller_.reset();
        runFrame();
    }
}

TEST_F(ControllerMatch, ASignedInQuickMatchShowsTheRankingWhenConnected) {
    // Not signed in: the cup button has nothing to show.
    {
        auto context = contextFor("street", XJMatchMode::local);
        ASSERT_NE(context, nullptr);
        XJGameController& controller = start(context);
        EXPECT_EQ(controller.getLiveRanking(), nullptr);
        EXPECT_FALSE(matchtest::gameHUD(controller.getHUD())->getCupButton()->isVisible());
        matchtest::gameHUD(controller.getHUD())->toggleLiveRanking();
        controller_.reset();
        runFrame();
    }
    dk::test::ScopedGameCenter center;
    for (XJMatchMode mode : {XJMatchMode::local, XJMatchMode::onlineSubstitute}) {
        SCOPED_TRACE(static_cast<int>(mode));
        auto context = contextFor("street", mode);
        ASSERT_NE(context, nullptr);
        XJGameController& controller = start(context);
        const bool shown = mode == XJMatchMode::local && XJUtilities::isConnected();
        ASSERT_EQ(controller.getLiveRanking() != nullptr, shown);
        EXPECT_EQ(matchtest::gameHUD(controller.getHUD())->getCupButton()->isVisible(), shown);
        if (shown) {
            XJLiveRanking* ranking = matchtest::gameRanking(controller.getLiveRanking());
            EXPECT_EQ(ranking->getParent(), controller.getHUD());
            matchtest::gameHUD(controller.getHUD())->toggleLiveRanking();
            EXPECT_TRUE(ranking->isShown());
            matchtest::gameHUD(controller.getHUD())->toggleLiveRanking();
            EXPECT_FALSE(ranking->isShown());
            controller.stopGame();
            EXPECT_TRUE(ranking->isStopped());
        }
        controller_.reset();
        runFrame();
    }
}

TEST_F(ControllerMatch, ARemotePlayerWithATakenIdIsRefused) {
    auto context = contextFor("classic", XJMatchMode::local);
    ASSERT_NE(context, nullptr);
    context->players.push_back(playerModel("local", XJPlayerKind::remote));  // poses as this device's player
    context->players.push_back(playerModel("peer", XJPlayerKind::remote));
    context->players.push_back(playerModel("peer", XJPlayerKind::remote));  // the same peer twice
    context->players.push_back(playerModel("other", XJPlayerKind::remote));
    XJGameController& controller = start(context);
    std::vector<std::string> ids;
    for (const auto& player : controller.getGame()->getPlayers()) ids.push_back(player->getId());
    EXPECT_EQ(ids, (std::vector<std::string>{"local", "peer", "other"}));
    EXPECT_EQ(controller.getLocalPlayer()->getId(), "local");
    EXPECT_EQ(controller.getLocalPlayer()->getModel()->kind, XJPlayerKind::local);
    // Indices stay contiguous; only the kept players' balls are in the container.
    for (std::size_t i = 0; i < controller.getGame()->getPlayers().size(); ++i) {
        EXPECT_EQ(controller.getGame()->getPlayers()[i]->getIndex(), i);
    }
}

TEST_F(ControllerMatch, AClassicTutorialWaitsPausesEverythingAndResumesIntoPlay) {
    auto context = contextFor("classic", XJMatchMode::tutorial);
    ASSERT_NE(context, nullptr);
    context->model.tutorial = true;
    XJGameController& controller = start(context);
    EXPECT_EQ(context->state, XJMatchState::tutorial);
    ASSERT_NE(controller.getTutorial(), nullptr);
    EXPECT_EQ(matchtest::gameTutorial(controller.getTutorial())->getGameController(), &controller);
    ASSERT_NE(matchtest::gameTutorial(controller.getTutorial())->getTouchLayer(), nullptr);
    EXPECT_EQ(matchtest::gameTutorial(controller.getTutorial())->getTouchLayer()->getParent(),
              controller.getBallContainer());
    ASSERT_EQ(matchtest::gameTutorial(controller.getTutorial())->getActors().size(), 2u);
    ASSERT_NE(controller.getLiveRanking(), nullptr);
    EXPECT_FALSE(matchtest::gameRanking(controller.getLiveRanking())->isStopped());
    EXPECT_TRUE(matchtest::gameRanking(controller.getLiveRanking())->isBuilt());
    EXPECT_EQ(controller.getLiveRanking()->getParent(), controller.getHUD());
    EXPECT_TRUE(matchtest::gameHUD(controller.getHUD())->getCupButton()->isVisible());

    runFrame();
    auto* scheduler = _director->getScheduler();
    const int clock = matchtest::gameHUD(controller.getHUD())->getClock()->getTime();
    for (int i = 0; i < 100; ++i) scheduler->update(0.02f);
    EXPECT_EQ(context->state, XJMatchState::tutorial);
    EXPECT_TRUE(controller.isClockStarted());
    EXPECT_EQ(matchtest::gameHUD(controller.getHUD())->getClock()->getTime(), clock);

    // A timer deep in the scene stops with the pause and goes on after it.
    int ticks = 0;
    dk::Node* probe = dk::Node::create();
    controller.getForegroundLayer()->addChild(probe);
    scheduler->schedule([&](float) { ++ticks; }, probe, 0.0f, false, "probe");
    scheduler->update(0.02f);
    scheduler->update(0.02f);
    const int before = ticks;
    EXPECT_GT(before, 0);
    controller.pauseGame();
    EXPECT_EQ(context->state, XJMatchState::paused);
    for (auto* hand : matchtest::gameTutorial(controller.getTutorial())->getActors()) EXPECT_FALSE(hand->isVisible());
    for (int i = 0; i < 10; ++i) scheduler->update(0.02f);
    EXPECT_EQ(ticks, before);
    controller.resumeGame();
    EXPECT_EQ(context->state, XJMatchState::playing);
    for (auto* hand : matchtest::gameTutorial(controller.getTutorial())->getActors()) EXPECT_TRUE(hand->isVisible());
    scheduler->update(0.02f);
    EXPECT_GT(ticks, before);
    scheduler->unschedule("probe", probe);
    controller.stopGame();
    EXPECT_TRUE(matchtest::gameRanking(controller.getLiveRanking())->isStopped());
}

TEST_F(ControllerMatch, TheScenesBackKeyOpensAndClosesThePauseMenu) {
    auto context = contextFor("classic", XJMatchMode::local);
    ASSERT_NE(context, nullptr);
    XJGameController& controller = start(context);
    runFrame();
    matchtest::gameScene(controller.getScene())->handleBack();
    XJDialog* menu = XJDialog::getTopDialog();
    ASSERT_NE(dynamic_cast<XJAlert*>(menu), nullptr);
    EXPECT_TRUE(matchtest::isOverTheOverlay(controller, menu));
    EXPECT_EQ(context->state, XJMatchState::paused);
    matchtest::gameScene(controller.getScene())->handleBack();
    EXPECT_EQ(XJDialog::getTopDialog(), nullptr);
    EXPECT_EQ(context->state, XJMatchState::intro);  // the countdown has not ended yet
}

TEST_F(ControllerMatch, EscapeOnTheFieldOpensAndClosesThePauseMenu) {
    auto context = contextFor("classic", XJMatchMode::local);
    ASSERT_NE(context, nullptr);
    start(context);
    runFrame();
    auto escape = [] {
        dk::EventKeyboard key(dk::EventKeyboard::KeyCode::KEY_ESCAPE, false);
        dk::Director::getInstance()->getEventDispatcher()->dispatchEvent(&key);
    };
    escape();
    ASSERT_NE(dynamic_cast<XJAlert*>(XJDialog::getTopDialog()), nullptr);
    EXPECT_EQ(context->state, XJMatchState::paused);
    escape();
    EXPECT_EQ(XJDialog::getTopDialog(), nullptr);
    EXPECT_EQ(context->state, XJMatchState::intro);
}

TEST_F(ControllerMatch, AFrameRunsItsStagesInOrderWithOneFixedStep) {
    auto context = contextFor("classic", XJMatchMode::local, true);
    ASSERT_NE(context, nullptr);
    XJGameController& controller = start(context);
    ASSERT_EQ(controller.getOpponents().size(), 1u);

    std::vector<std::string> stages;
    controller.setFrameTrace([&](const char* stage) { stages.emplace_back(stage); });

    // A free body well above the field: one frame of dt 0.1 still advances it by 0.02 s.
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(100.0f, 100.0f);
    b2Body* probe = controller.getWorld()->CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 0.1f;
    probe->CreateFixture(&circle, 1.0f);

    controller.update(0.1f);
    EXPECT_EQ(stages,
              (std::vector<std::string>{"lives", "net", "forces", "step", "sync", "events", "opponents", "removals",
                                        "teleports", "hoop", "shadows", "scene"}));
    EXPECT_NEAR(probe->GetLinearVelocity().y, context->model.field.gravity * 0.02f, 1e-5f);

    // Paused: nothing of the frame runs, the world stands still.
    stages.clear();
    const b2Vec2 velocity = probe->GetLinearVelocity();
    controller.setState(XJMatchState::paused);
    controller.update(0.1f);
    EXPECT_TRUE(stages.empty());
    EXPECT_EQ(probe->GetLinearVelocity().y, velocity.y);
    controller.getWorld()->DestroyBody(probe);
}

// The throw a player makes from the ball's place through the middle of the ring: up to 310 points
// above the ring, and across at the speed that brings it down through the ring on the match's fixed
// step.
XJPlayerAction throughTheRing(const XJGameController& controller) {
    const dk::Vec2 origin = dk::Director::getInstance()->getVisibleOrigin();
    const dk::Vec2 release = controller.getLocalPlayer()->getBallIndicator()->getPosition();
    const dk::Vec2 ball = release + origin;
    const dk::Vec2 rim = controller.getBasketPosition();
    const dk::Vec2 ring(rim.x - 38.0f, rim.y);
    const auto& model = controller.getGame()->getContext()->model;
    const float ptm = static_cast<float>(static_cast<int>(model.ptm));
    const float g = std::fabs(model.field.gravity);
    const float apexY = std::max(ball.y, ring.y) + 310.0f;
    const float vy = std::sqrt(2.0f * g * (apexY - ball.y) / ptm);
    // On a fixed step the ball falls g * step * t / 2 further than the true parabola by the time t.
    const float b = vy - g * model.timestep / 2.0f;
    const float landing = (b + std::sqrt(std::max(0.0f, b * b + 2.0f * g * (ball.y - ring.y) / ptm))) / g;
    XJPlayerAction action;
    action.releaseX = release.x;
    action.releaseY = release.y;
    action.velocityX = (ring.x - ball.x) / ptm / landing;
    action.velocityY = vy;
    return action;
}

// The match steps its physics once an update, whatever the update's time; a thrown ball's life
// counts the same steps. So the throw that scores at 60 frames a second scores at 10 as well,
// where its flight takes seven seconds of frames, and the ball is retired after as many updates
// at both rates: four seconds' worth at 60 a second.
TEST_F(ControllerMatch, AThrowThroughTheRingScoresAtSixtyAndAtTenFramesASecond) {
    std::vector<int> lives;
    for (const float dt : {1.0f / 60.0f, 1.0f / 10.0f}) {
        SCOPED_TRACE(dt);
        auto context = contextFor("classic", XJMatchMode::local);
        ASSERT_NE(context, nullptr);
        XJGameController& controller = start(context);
        // On screen, as a match runs (the nodes of a scene that does not run keep their actions
        // still); a second match fades in over the first.
        for (int i = 0; i < 10000 && _director->getRunningScene() != controller.getScene(); ++i) runFrame();
        ASSERT_EQ(_director->getRunningScene(), controller.getScene());
        controller.setState(XJMatchState::playing);
        std::vector<std::string> events;
        controller.onBallScored = [&](int n, bool) { events.push_back("scored " + std::to_string(n)); };
        controller.onBallMissed = [&](int n) { events.push_back("missed " + std::to_string(n)); };
        controller.onBallFinished = [&] { events.emplace_back("finished"); };
        auto player = controller.getLocalPlayer();
        ASSERT_NE(player, nullptr);
        ASSERT_NE(player->getBallIndicator(), nullptr);
        player->throwBall(throughTheRing(controller));
        ASSERT_EQ(player->getBallsInFlight(), 1);

        auto* scheduler = _director->getScheduler();
        int updates = 0;
        while (player->getBallsInFlight() > 0 && updates < 100000) {
            scheduler->update(dt);
            ++updates;
        }
        EXPECT_EQ(events, (std::vector<std::string>{"scored 0", "finished"}));
        EXPECT_EQ(player->getScoreModel()->getInShots(), 1);
        lives.push_back(updates);
        controller_.reset();
    }
    ASSERT_EQ(lives.size(), 2u);
    EXPECT_EQ(lives[0], 242) << "the update of the throw and 240 more the ball flies, the next retires it";
    EXPECT_EQ(lives[1], lives[0]);
}

TEST_F(ControllerMatch, TheEntranceCountsDownAndTheMatchEndsOnce) {
    auto context = contextFor("classic", XJMatchMode::onlineSubstitute);
    ASSERT_NE(context, nullptr);
    context->model.field.maxTime = 1;
    XJGameController& controller = start(context);
    int ended = 0;
    controller.onGameEnded = [&](bool) { ++ended; };
    runFrame();
    EXPECT_EQ(_director->getRunningScene(), controller.getScene());
    EXPECT_EQ(context->state, XJMatchState::intro);

    // The countdown (its last digit 4.7 s in), one second of play and the time-up picture (4.5 s
    // online), run on the scheduler as the director would.
    auto* scheduler = _director->getScheduler();
    for (int i = 0; i < 1200 && ended == 0; ++i) scheduler->update(0.01f);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(matchtest::gameHUD(controller.getHUD())->getClock()->getTime(), 0);
    for (int i = 0; i < 50; ++i) scheduler->update(0.01f);
    EXPECT_EQ(ended, 1);
}

TEST_F(ControllerMatch, ATornDownMatchLeavesNothingInTheScheduler) {
    auto context = contextFor("classic", XJMatchMode::local, true);
    ASSERT_NE(context, nullptr);
    start(context);
    runFrame();
    auto* scheduler = _director->getScheduler();
    for (int i = 0; i < 10; ++i) scheduler->update(0.02f);
    // Frame update, countdown and opponents are scheduled; after the controller is gone none of
    // them may run (under ASan a leftover entry is a use after free).
    controller_.reset();
    for (int i = 0; i < 400; ++i) scheduler->update(0.02f);
    runFrame();
    SUCCEED();
}

// The director keeps the field scene on screen after the match, obstacles and all. Their motion,
// their per-frame updates and their delayed starts must not outlive the physics world they act on
// (under ASan a body reached after the world has gone is a use after free).
TEST_F(ControllerMatch, TearingDownALevelStopsItsObstaclesBeforeTheWorldGoes) {
    auto context = contextFor("level_03", XJMatchMode::challenge);
    ASSERT_NE(context, nullptr);
    auto obstacle = [](const std::string& key, int kind, float x, float y) {
        XJObstacleModel model;
        model.key = key;
        model.image = kind == 1 ? "obs_meteor.png" : "obs_block.png";
        model.kind = kind;
        model.shape.radius = 20.0f;
        model.x = x;
        model.y = y;
        return model;
    };
    // Back and forth along a path, by its node's actions and its own update.
    XJObstacleModel moving = obstacle("moving", 3, 600.0f, 500.0f);
    moving.isMoving = true;
    moving.finalX = 900.0f;
    moving.finalY = 500.0f;
    moving.duration = 1.0f;
    // A meteorite crossing the screen, and one whose start is still to come.
    XJObstacleModel flying = obstacle("flying", 1, 100.0f, 600.0f);
    flying.duration = 2.0f;
    flying.angularVelocity = 1.0f;
    XJObstacleModel later = obstacle("later", 1, 100.0f, 650.0f);
    later.duration = 2.0f;
    later.delay = 3.0f;
    context->model.obstacles.insert(context->model.obstacles.end(), {moving, flying, later});

    XJGameController& controller = start(context);
    ASSERT_TRUE(controller.isLevelMode());
    runFrame();
    ASSERT_EQ(_director->getRunningScene(), controller.getScene());
    auto local = controller.getLocalPlayer();
    XJPlayerAction action;
    action.releaseX = 900.0f;
    action.releaseY = 300.0f;
    action.velocityX = -2.0f;
    action.velocityY = 5.0f;
    local->throwBall(action);

    auto* scheduler = _director->getScheduler();
    for (int i = 0; i < 30; ++i) scheduler->update(1.0f / 60.0f);
    // Kept beyond the match, so what becomes of them can be read.
    std::vector<dk::RefPtr<XJObstacle>> obstacles;
    for (const auto& o : controller.getGame()->getObstacles()) {
        if (o->getKey() == "moving" || o->getKey() == "flying" || o->getKey() == "later") obstacles.push_back(o);
    }
    ASSERT_EQ(obstacles.size(), 3u);
    const dk::Vec2 movingAt = obstacles[0]->getPosition();
    ASSERT_GT(movingAt.x, 600.0f - _director->getVisibleOrigin().x) << "on its way";
    ASSERT_TRUE(obstacles[1]->getBody()->IsEnabled());
    ASSERT_GT(obstacles[1]->getBody()->GetLinearVelocity().x, 0.0f) << "in flight";
    ASSERT_FALSE(obstacles[2]->getBody()->IsEnabled()) << "not started yet";
    ASSERT_EQ(local->getBallsInFlight(), 1);

    controller_.reset();
    for (const auto& o : obstacles) {
        SCOPED_TRACE(o->getKey());
        EXPECT_EQ(o->getBody(), nullptr) << "let go of its body";
        EXPECT_EQ(o->getFixture(), nullptr);
        EXPECT_EQ(_director->getActionManager()->getNumberOfRunningActionsInTarget(o.get()), 0u) << "stopped";
    }
    // Frames go on with the scene on screen, past the late meteorite's start.
    for (int i = 0; i < 240; ++i) scheduler->update(1.0f / 60.0f);
    runFrame();
    EXPECT_EQ(obstacles[0]->getPosition(), movingAt) << "the moving obstacle stands still";
}

TEST_F(ControllerMatch, GameEventsPlayTheCelebrationsAndShakeTheScreen) {
    auto context = contextFor("classic", XJMatchMode::local);
    ASSERT_NE(context, nullptr);
    XJGameController& controller = start(context);
    runFrame();
    XJGameplayScene* scene = matchtest::gameScene(controller.getScene());
    ASSERT_NE(scene->getYeeHawAnim(), nullptr);
    ASSERT_NE(scene->getCleanShotAnim(), nullptr);
    EXPECT_EQ(scene->getYeeHawAnim()->getParent(), controller.getHUD());
    auto* dispatcher = _director->getEventDispatcher();
    const bool wasEnabled = dispatcher->isEnabled();
    dispatcher->setEnabled(true);

    int multiplier = 2;
    dispatcher->dispatchCustom(XJScoreModel::kMultiplierEvent, &multiplier);
    EXPECT_FALSE(scene->getYeeHawAnim()->getSprite()->isVisible());
    multiplier = 3;
    dispatcher->dispatchCustom(XJScoreModel::kMultiplierEvent, &multiplier);
    EXPECT_TRUE(scene->getYeeHawAnim()->getSprite()->isVisible());

    EXPECT_EQ(_director->getActionManager()->getNumberOfRunningActionsInTarget(scene), 0u);
    controller.queueGameEvent(XJGameController::eventCleanShot);
    controller.queueGameEvent(XJGameController::eventShake);
    controller.processGameEvents();
    EXPECT_TRUE(scene->getCleanShotAnim()->isVisible());
    EXPECT_EQ(_director->getActionManager()->getNumberOfRunningActionsInTarget(scene), 1u);
    dispatcher->setEnabled(wasEnabled);
}

TEST_F(ControllerMatch, TheSetUpClassicMatchIsDrawn) {
    auto context = contextFor("classic", XJMatchMode::local);
    ASSERT_NE(context, nullptr);
    XJGameController& controller = start(context);
    runFrame();
    XJNodeTimer* clock = matchtest::gameHUD(controller.getHUD())->getClock();
    ASSERT_NE(clock->getTimeLabel(), nullptr);
    EXPECT_EQ(clock->getTimeLabel()->getString(), "90:00");
    controller.update(0.02f);
    dk::Scene* scene = controller.getScene();
    renderThroughCamera(scene, scene->getDefaultCamera());
    const dk::test::Frame frame = readFrame();
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(frame.writePng("match_setup.png"));
    int lit = 0;
    for (std::size_t i = 0; i < frame.pixels.size(); i += 4) {
        lit += frame.pixels[i] + frame.pixels[i + 1] + frame.pixels[i + 2] > 60;
    }
    // Net, basket structure, fire and the head-up text show over the empty field.
    EXPECT_GT(lit, 2000);
}

}  // namespace
