// What a player shows with the real sheet frames: grey balls for computer and remote players, grey
// balls after the first throw of a level challenge, and on the "weirdBalls" field a marker that
// wears the next ball's picture.
#include "game/match/control/XJPlayer.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/actions/ActionManager.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "game/match/control/XJGameController.h"
#include "game/match/model/XJBodyModel.h"
#include "game/match/model/XJPlayerAction.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/world/XJBall.h"
#include "game/match/world/XJGameContext.h"
#include "game/match/world/XJShapeCache.h"
#include "tests/game/match/GameplaySheet.h"
#include "tests/support/RendererFixture.h"

namespace {

// The fixture needs a renderer and the gameplay sheet, and registers the stock greyscale UI shader
// under XJPlayer::kGreyProgram so that players can find it.
class XJPlayerSheetTest : public dk::test::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        // After a fatal failure in the renderer set-up nothing else is built.
        if (HasFatalFailure()) return;
        sheet = std::make_unique<matchtest::ScopedGameplaySheet>();
        ASSERT_TRUE(sheet->has("ball_basket.png"));
        // The catalogue's balls take their outlines from the shape cache, as after start-up.
        ASSERT_TRUE(XJShapeCache::getInstance()->addShapesWithFile("shapes/shapes.plist", 2.0f));
        auto* cache = dk::GLProgramCache::getInstance();
        grey = cache->getGLProgram(dk::GLProgram::SHADER_UI_GRAY_SCALE);
        ASSERT_NE(grey, nullptr);
        cache->addGLProgram(grey, XJPlayer::kGreyProgram);

        context->model.ptm = 113.0f;
        // The field key starts as "classic"; the weirdBalls test changes it before building its
        // player.
        context->model.field.key = "classic";
        context->model.field.spawnAreas = {{dk::Vec2(100.0f, 400.0f), dk::Vec2(300.0f, 200.0f)}};
    }

    void TearDown() override {
        // Balls are removed while their players still exist, before the action manager and the
        // sheet are released.
        for (auto& p : players) p->removeBalls();
        players.clear();
        manager = nullptr;
        sheet.reset();
        RendererTest::TearDown();
    }

    // Ids run p0, p1 and so on by count; each player gets a basketball model of radius 19, the
    // fixture's controller, bodies in the fixture's world and the shared action manager for every
    // ball; the vector keeps the returned player alive.
    XJPlayer& makePlayer(XJPlayerKind kind) {
        auto model = std::make_shared<XJPlayerModel>();
        model->playerId = "p" + std::to_string(players.size());
        model->kind = kind;
        model->ball = std::make_shared<XJBodyModel>();
        model->ball->key = "ball";
        model->ball->image = "ball_basket.png";
        model->ball->shape.radius = 19.0f;
        auto p = std::make_shared<XJPlayer>();
        p->setController(&controller);
        p->init(context, model);
        p->createBallBodies(&world);
        for (auto& ball : p->getBalls()) ball->setActionManager(manager);
        players.push_back(p);
        return *p;
    }

    // A ball counts as grey only if it has at least one turning sprite and all of them use the
    // grey program; a ball with no turning sprites is not grey.
    static bool isGrey(const XJBall& ball, const dk::GLProgram* grey) {
        for (dk::Sprite* s : ball.getTurningSprites())
            if (s->getGLProgram() != grey) return false;
        return !ball.getTurningSprites().empty();
    }

    std::unique_ptr<matchtest::ScopedGameplaySheet> sheet;
    dk::GLProgram* grey = nullptr;
    b2World world{b2Vec2(0.0f, -9.8f)};
    dk::RefPtr<dk::ActionManager> manager = dk::RefPtr<dk::ActionManager>::adopt(new dk::ActionManager());
    std::shared_ptr<XJGameContext> context = std::make_shared<XJGameContext>();
    // Tests switch this controller's levelMode to steer how thrown balls look.
    XJGameController controller;
    std::vector<std::shared_ptr<XJPlayer>> players;
};

TEST_F(XJPlayerSheetTest, ComputerAndRemoteBallsAreGrey) {
    struct Case {
        XJPlayerKind kind;
        bool grey;
    };
    for (const Case c :
         {Case{XJPlayerKind::local, false}, Case{XJPlayerKind::computer, true}, Case{XJPlayerKind::remote, true}}) {
        XJPlayer& p = makePlayer(c.kind);
        // Every kind gets six balls.
        ASSERT_EQ(p.getBalls().size(), 6u);
        for (const auto& ball : p.getBalls())
            EXPECT_EQ(isGrey(*ball, grey), c.grey) << "kind " << static_cast<int>(c.kind);
    }
}

// In level mode the first thrown ball keeps its colours and the second turns grey; once the flag
// is off the third keeps its colours again, so the flag is read on each throw.
TEST_F(XJPlayerSheetTest, ALevelChallengeGreysEveryBallAfterTheFirstThrow) {
    controller.levelMode = true;
    XJPlayer& p = makePlayer(XJPlayerKind::local);
    XJPlayerAction action;
    action.releaseX = 200.0f;
    action.releaseY = 300.0f;
    p.throwBall(action);
    EXPECT_FALSE(isGrey(*p.getBalls()[0], grey));
    p.throwBall(action);
    EXPECT_TRUE(isGrey(*p.getBalls()[1], grey));

    controller.levelMode = false;
    p.throwBall(action);
    EXPECT_FALSE(isGrey(*p.getBalls()[2], grey));
}

TEST_F(XJPlayerSheetTest, OnWeirdBallsTheMarkerWearsTheNextBallsPicture) {
    context->model.field.key = "weirdBalls";
    XJPlayer& p = makePlayer(XJPlayerKind::local);
    // The layer is retained for the whole test, so both markers keep a living parent.
    const auto layer = dk::retained(dk::Node::create());
    p.createBallIndicator(layer);
    auto* frames = dk::SpriteFrameCache::getInstance();
    dk::Sprite* indicator = p.getBallIndicator();
    ASSERT_NE(indicator, nullptr);
    // Before any throw the marker shows sword.png.
    EXPECT_TRUE(indicator->isFrameDisplayed(frames->getSpriteFrameByName("sword.png")));

    const char* next[] = {"banana.png", "ball_rugby.png", "ball8.png", "sword.png", "banana.png", "sword.png"};
    XJPlayerAction action;
    action.releaseX = 200.0f;
    action.releaseY = 300.0f;
    // Each throw followed by placeNextBall moves the marker to the next picture in the list.
    for (const char* name : next) {
        p.throwBall(action);
        p.placeNextBall();
        EXPECT_TRUE(indicator->isFrameDisplayed(frames->getSpriteFrameByName(name))) << name;
        const auto& size = indicator->getContentSize();
        // The ray sits at the centre of the marker, at half its content width and height.
        EXPECT_EQ(p.getRay()->getPosition(), dk::Vec2(size.width * 0.5f, size.height * 0.5f)) << name;
    }

    // Elsewhere the marker keeps the basketball.
    context->model.field.key = "classic";
    // A player built after the key goes back to "classic" is checked to show the basketball.
    XJPlayer& plain = makePlayer(XJPlayerKind::local);
    plain.createBallIndicator(layer);
    plain.throwBall(action);
    plain.placeNextBall();
    EXPECT_TRUE(plain.getBallIndicator()->isFrameDisplayed(frames->getSpriteFrameByName("ball_basket.png")));
}

}  // namespace
