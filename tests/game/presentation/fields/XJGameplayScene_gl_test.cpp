// The gameplay scene under a real match: the celebrations of each multiplier, the fire following a
// moving hoop, the back key, the pause menu over every layer of the match, listeners that die with the
// scene, and pausing everything on screen.
// The x3 celebration is written as multiplier.png.
#include "game/presentation/fields/XJGameplayScene.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventKeyboard.h"
#include "engine/scene/Camera.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/actions/ActionManager.h"
#include "engine/scene/particles/ParticleSystem.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/gui/dialogs/XJAlert.h"
#include "game/gui/dialogs/XJDialog.h"
#include "game/match/control/XJGameController.h"
#include "game/match/effects/XJCleanShotAnim.h"
#include "game/match/effects/XJParticleManager.h"
#include "game/match/effects/XJYeeHawAnim.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJHoopInMotionController.h"
#include "game/match/world/XJNet.h"
#include "game/presentation/fields/XJClassicFScene.h"
#include "game/presentation/fields/XJKite.h"
#include "game/presentation/hud/XJMultiplierAnim.h"
#include "tests/game/match/GameViews.h"
#include "tests/game/match/OverTheOverlay.h"
#include "tests/game/presentation/fields/FieldSceneTest.h"

namespace {

// The fixture turns the event dispatcher on for each test and restores its earlier state
// afterwards; TearDown first closes every dialog still open.
class GameplayScene : public fieldtest::FieldSceneTest {
protected:
    void SetUp() override {
        FieldSceneTest::SetUp();
        // If the base SetUp failed, dispatcher stays null, and TearDown skips restoring it.
        if (HasFatalFailure()) return;
        dispatcher = _director->getEventDispatcher();
        wasEnabled = dispatcher->isEnabled();
        dispatcher->setEnabled(true);
    }
    void TearDown() override {
        while (XJDialog* dialog = XJDialog::getTopDialog()) dialog->close(false, -1);
        if (dispatcher) dispatcher->setEnabled(wasEnabled);
        FieldSceneTest::TearDown();
    }

    // The event carries a pointer to the local value, which stays valid only while the dispatch
    // runs.
    void multiplier(int value) { dispatcher->dispatchCustom(XJGameplayScene::kMultiplierEvent, &value); }
    static void escape() {
        // An escape keyboard event is built and sent straight through the director's dispatcher.
        dk::EventKeyboard key(dk::EventKeyboard::KeyCode::KEY_ESCAPE, false);
        dk::Director::getInstance()->getEventDispatcher()->dispatchEvent(&key);
    }
    // The picture a multiplier animation shows: its only child.
    static dk::Node* badge(XJMultiplierAnim* anim) {
        // Returns null when the animation has no child.
        return anim->getChildren().empty() ? nullptr : anim->getChildren().front();
    }
    // The head-up display: the layer the match core puts at z 9.
    static dk::Node* hud(dk::Node* scene) {
        for (dk::Node* child : scene->getChildren()) {
            // The first child found at z 9 is returned; the result is null if no child sits there.
            if (child->getLocalZOrder() == 9) return child;
        }
        return nullptr;
    }
    static dk::ParticleSystem* fire() {
        return XJParticleManager::getInstance()->getParticleSystem(XJParticleManager::kFire);
    }

    dk::EventDispatcher* dispatcher = nullptr;
    bool wasEnabled = false;
};

TEST_F(GameplayScene, EachMultiplierPlaysItsCelebration) {
    auto context = contextFor("classic", XJMatchMode::local);
    ASSERT_NE(context, nullptr);
    XJGameController& controller = startMatch(context);
    XJGameplayScene* scene = matchtest::gameScene(controller.getScene());
    ASSERT_NE(scene->getDoubleAnim(), nullptr);
    ASSERT_NE(scene->getTripleAnim(), nullptr);
    ASSERT_NE(scene->getYeeHawAnim(), nullptr);
    ASSERT_NE(scene->getCleanShotAnim(), nullptr);
    const std::vector<dk::Node*> anims{scene->getCleanShotAnim(), scene->getDoubleAnim(), scene->getTripleAnim(),
                                       scene->getYeeHawAnim()};
    for (dk::Node* anim : anims) {
        EXPECT_EQ(anim->getParent(), hud(scene));
    }
    ASSERT_NE(fire(), nullptr);
    int triples = 0;
    // The callback counts triple celebrations, so a test can check that exactly one fires per x3.
    scene->onTripleMultiplier = [&] { ++triples; };
    // The basket position is made relative to the visible origin, the same frame the badge
    // positions are checked in.
    const dk::Vec2 basket = XJUtilities::subtractVisibleOrigin(controller.getBasketPosition());

    struct Case {
        int value;
        bool x2, x3, yeeHaw, fire;
    };
    // For example, 3 gives the x3 badge, the yee-haw, its sound, the triple callback and fire; 2
    // gives the x2 badge and fire; 1 gives nothing; 4 gives fire alone.
    for (const Case& c : {Case{3, false, true, true, true}, Case{2, true, false, false, true},
                          Case{1, false, false, false, false}, Case{4, false, false, false, true}}) {
        SCOPED_TRACE(c.value);
        // Every cue is hidden or stopped before each case, so only what this value triggers shows
        // afterwards.
        badge(scene->getDoubleAnim())->setVisible(false);
        badge(scene->getTripleAnim())->setVisible(false);
        scene->getYeeHawAnim()->getSprite()->setVisible(false);
        XJParticleManager::getInstance()->stopParticleSystem(XJParticleManager::kFire);
        const int yehaaBefore = played("yehaa");
        const int triplesBefore = triples;
        const dk::Vec2 fireAt = fire()->getPosition();

        multiplier(c.value);
        EXPECT_EQ(badge(scene->getDoubleAnim())->isVisible(), c.x2);
        EXPECT_EQ(badge(scene->getTripleAnim())->isVisible(), c.x3);
        EXPECT_EQ(scene->getYeeHawAnim()->getSprite()->isVisible(), c.yeeHaw);
        EXPECT_EQ(played("yehaa") - yehaaBefore, c.x3 ? 1 : 0);
        EXPECT_EQ(triples - triplesBefore, c.x3 ? 1 : 0);
        EXPECT_EQ(fire()->isVisible(), c.fire);
        EXPECT_EQ(fire()->isActive(), c.fire);
        // The hoop stands still: the fire burns where the match put it.
        EXPECT_EQ(fire()->getPosition(), fireAt);
        if (c.x2 || c.x3) {
            XJMultiplierAnim* anim = c.x2 ? scene->getDoubleAnim() : scene->getTripleAnim();
            const dk::Size size = badge(anim)->getContentSize();
            // The badge sits left of the basket by 0.3 of its width and above it by half its
            // height; for example, a 100 by 60 badge is offset by (-30, 30).
            EXPECT_EQ(badge(anim)->getPosition(), basket + dk::Vec2(-0.3f * size.width, 0.5f * size.height));
        }
    }
}

TEST_F(GameplayScene, TheFireFollowsAMovingHoop) {
    auto context = contextFor("hoopInMotion", XJMatchMode::challenge);
    ASSERT_NE(context, nullptr);
    XJGameController& controller = startMatch(context);
    ASSERT_NE(controller.getHoopController(), nullptr);
    ASSERT_TRUE(controller.getHoopController()->isStarted()) << "the entrance starts the hoop";
    // Let the hoop travel, with the physics following it.
    step(150 * kDt);
    const b2Vec2 topLeft = controller.getNet()->getRows().front().front()->GetPosition();
    const float ptm = context->model.ptm;
    // The expected point is the net's top-left body, moved 0.22 in physics units along x and then
    // scaled by ptm; for example, with ptm 32 and the body at (10, 12), this gives (327.04, 384)
    // before the origin is subtracted.
    const dk::Vec2 expected = XJUtilities::subtractVisibleOrigin(dk::Vec2((topLeft.x + 0.22f) * ptm, topLeft.y * ptm));
    // This guard makes sure the hoop really moved, so matching the expected point shows that the
    // fire follows the hoop.
    ASSERT_NE(controller.getHoopController()->getMotionNode()->getPosition(),
              controller.getHoopController()->getStartPosition())
        << "the hoop has moved";

    multiplier(2);
    EXPECT_TRUE(fire()->isVisible());
    EXPECT_NEAR(fire()->getPositionX(), expected.x, 1e-3f);
    EXPECT_NEAR(fire()->getPositionY(), expected.y, 1e-3f);
    // On a moving hoop the fire must be drawn at 0.6 scale.
    EXPECT_FLOAT_EQ(fire()->getScale(), 0.6f);
}

TEST_F(GameplayScene, EscapeOpensThePauseAlertAndClosesItWithMinusOne) {
    auto context = contextFor("classic", XJMatchMode::local);
    ASSERT_NE(context, nullptr);
    XJGameController& controller = startMatch(context);
    escape();
    auto* alert = dynamic_cast<XJAlert*>(XJDialog::getTopDialog());
    ASSERT_NE(alert, nullptr);
    // The alert must be drawn above the match's overlay.
    EXPECT_TRUE(matchtest::isOverTheOverlay(controller, alert));
    EXPECT_EQ(context->state, XJMatchState::paused);
    dk::Node* kite = static_cast<XJClassicFScene*>(controller.getScene())->getKites().front()->getKiteSprite();
    // Pausing stops the actions of on-screen nodes, checked here on the first kite's sprite.
    EXPECT_TRUE(_director->getActionManager()->isTargetPaused(kite));

    // Everything on screen is paused, and the back key still reaches the open alert.
    int result = 0;
    auto dismissed = alert->onDismiss;
    // The alert's own dismiss handler is kept and still called, so the test records the result
    // without replacing its behaviour.
    alert->onDismiss = [&](int r) {
        result = r;
        if (dismissed) dismissed(r);
    };
    // The second escape goes to the open alert, closing it with -1, which returns the match to
    // intro and restarts the kite.
    escape();
    EXPECT_EQ(XJDialog::getTopDialog(), nullptr);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(context->state, XJMatchState::intro) << "-1 continues the match";
    EXPECT_FALSE(_director->getActionManager()->isTargetPaused(kite));
}

// Whatever any layer of a match draws, at any depth inside it, the open pause menu's box covers: a
// bright patch in the middle of each layer shows while the match runs and changes nothing once the
// menu is open, on every field.
class PauseOverField : public GameplayScene, public ::testing::WithParamInterface<const char*> {
protected:
    // Pixels in the middle of the screen that patches on every child of the scene but `spared`
    // change.
    int patchesShown(dk::Scene* scene, const dk::Node* spared) {
        // A 300 by 120 magenta patch is centred on screen in every scene child except `spared` and
        // the default camera.
        const dk::Vec2 centre = VisibleRect::getCenter();
        const dk::Size size(300.0f, 120.0f);
        std::vector<dk::Node*> patches;
        for (dk::Node* layer : scene->getChildren()) {
            if (layer == spared || layer == static_cast<dk::Node*>(scene->getDefaultCamera())) continue;
            dk::LayerColor* patch = dk::LayerColor::create(dk::Color4B(255, 0, 255, 255), size.width, size.height);
            if (!patch) continue;
            // Converting the screen centre into each layer's own space puts the patch at the same
            // screen spot whatever that layer's transform.
            patch->setPosition(layer->convertWorldToNode(centre) - dk::Vec2(size.width, size.height) / 2.0f);
            // z 1000 puts each patch above that layer's other children.
            layer->addChild(patch, 1000);
            patches.push_back(patch);
        }
        // A count under nine would mean the scene is missing some of the match's layers.
        EXPECT_GE(patches.size(), 9u) << "the match's layers and display";
        renderThroughCamera(scene, scene->getDefaultCamera());
        const dk::test::Frame with = readFrame();
        for (dk::Node* patch : patches) patch->setVisible(false);
        renderThroughCamera(scene, scene->getDefaultCamera());
        // The frame is read once with the patches shown and once with them hidden; any sample
        // where the two frames differ is a patch showing through.
        const dk::test::Frame without = readFrame();
        for (dk::Node* patch : patches) patch->removeFromParent(true);
        int shown = 0;
        // Every fourth unit across the patch area is sampled, giving 75 columns by 30 rows, 2250
        // samples, each counted when the frames differ by more than 8.
        for (float y = -size.height / 2.0f; y < size.height / 2.0f; y += 4.0f) {
            for (float x = -size.width / 2.0f; x < size.width / 2.0f; x += 4.0f) {
                const dk::Vec2 p = XJUtilities::subtractVisibleOrigin(centre + dk::Vec2(x, y));
                const int px = static_cast<int>(p.x), py = static_cast<int>(p.y);
                shown += !dk::test::near(with.at(px, py), without.at(px, py), 8);
            }
        }
        return shown;
    }
};

TEST_P(PauseOverField, ThePauseMenuCoversEveryLayerOfTheMatch) {
    auto context = contextFor(GetParam(), XJMatchMode::local);
    ASSERT_NE(context, nullptr);
    XJGameController& controller = startMatch(context);
    dk::Scene* scene = controller.getScene();
    // While the match runs, every one of the 2250 samples must show a patch.
    EXPECT_EQ(patchesShown(scene, nullptr), 30 * 75) << "every patch shows while the match runs";

    controller.showPauseMenu();
    auto* menu = dynamic_cast<XJAlert*>(XJDialog::getTopDialog());
    ASSERT_NE(menu, nullptr);
    // Half a second of frames lets the menu finish its entrance before its box is checked.
    step(0.5f);  // its entrance
    dk::Node* ownLayer = menu->getParent();
    while (ownLayer && ownLayer->getParent() != scene) ownLayer = ownLayer->getParent();
    EXPECT_EQ(patchesShown(scene, ownLayer), 0) << "pixels of the match drawn over the menu's box";
}

// The check is run on four fields.
INSTANTIATE_TEST_SUITE_P(Fields, PauseOverField, ::testing::Values("classic", "street", "jupiter", "storm"));

TEST_F(GameplayScene, EventsAfterTheSceneIsGoneChangeNothing) {
    std::vector<dk::RefPtr<dk::EventListenerCustom>> listeners;
    // However the test ends, the dispatcher lets go of them, so no later event reaches a gone scene.
    struct Forget {
        // Forget's destructor removes every collected listener from the dispatcher, even if an
        // ASSERT leaves the test early.
        std::vector<dk::RefPtr<dk::EventListenerCustom>>& listeners;
        ~Forget() {
            for (const auto& listener : listeners) {
                dk::Director::getInstance()->getEventDispatcher()->removeEventListener(listener.get());
            }
        }
    } forget{listeners};
    int three = 3;
    {
        // The scene lives only inside this block; clearing the autorelease pool afterwards lets it
        // be destroyed.
        auto scene = dk::retained(XJClassicFScene::create());
        ASSERT_NE(scene, nullptr);
        scene->setSoundManager(sounds.get());
        // The scene's three listeners are copied out so their lifetime can be checked after the
        // scene is gone.
        for (const auto& listener : scene->getEventListeners()) listeners.push_back(listener);
        ASSERT_EQ(listeners.size(), 3u);
        // While the scene lives, a triple is heard on the recorder.
        dispatcher->dispatchCustom(XJGameplayScene::kMultiplierEvent, &three);
        ASSERT_EQ(played("yehaa"), 1);
    }
    dk::AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
    // The dispatcher let go of every listener: only the test holds them now.
    for (const auto& listener : listeners) ASSERT_EQ(listener->getReferenceCount(), 1u);
    // The multiplier, shake and clean-shot events are sent after the scene is gone; the "yehaa"
    // count must stay at 1.
    dispatcher->dispatchCustom(XJGameplayScene::kMultiplierEvent, &three);
    dispatcher->dispatchCustom(XJGameplayScene::kShakeEvent);
    dispatcher->dispatchCustom(XJGameplayScene::kCleanShotEvent);
    EXPECT_EQ(played("yehaa"), 1) << "a gone scene heard the triple";
}

TEST_F(GameplayScene, PausingAndResumingTwiceLeavesEveryNodeRunning) {
    auto context = contextFor("classic", XJMatchMode::local);
    ASSERT_NE(context, nullptr);
    XJGameController& controller = startMatch(context);
    XJGameplayScene* scene = matchtest::gameScene(controller.getScene());
    std::vector<dk::Node*> nodes;
    // Every node under the scene is collected depth first; the animated ones are those with at
    // least one running action.
    std::function<void(dk::Node*)> collect = [&](dk::Node* node) {
        nodes.push_back(node);
        for (dk::Node* child : node->getChildren()) collect(child);
    };
    collect(scene);
    auto* actions = _director->getActionManager();
    std::vector<dk::Node*> animated;
    for (dk::Node* node : nodes) {
        if (actions->getNumberOfRunningActionsInTarget(node) > 0) animated.push_back(node);
    }
    // Clouds, cars, tram, birds, kites and more.
    ASSERT_GT(animated.size(), 30u);
    dk::Node* leaf = static_cast<XJClassicFScene*>(scene)->getKites().front()->getKiteSprite();
    int ticks = 0;
    // The probe timer, with interval 0, counts frames on the kite sprite, so the pause can be
    // checked on schedules as well as on actions.
    leaf->schedule([&](float) { ++ticks; }, 0.0f, "probe");

    // Two pauses in a row, then two resumes, must still leave every animated node paused and then
    // running again.
    scene->pauseAll();
    scene->pauseAll();
    for (dk::Node* node : animated) ASSERT_TRUE(actions->isTargetPaused(node));
    // A node's timer stands still while paused.
    step(0.5f);
    EXPECT_EQ(ticks, 0);

    scene->resumeAll();
    scene->resumeAll();
    for (dk::Node* node : animated) EXPECT_FALSE(actions->isTargetPaused(node));
    step(0.5f);
    EXPECT_GT(ticks, 0);
    // The probe is unscheduled here, because its lambda holds a reference to the local `ticks`.
    leaf->unschedule("probe");
}

TEST_F(GameplayScene, TheTripleCelebrationIsDrawn) {
    auto context = contextFor("classic", XJMatchMode::local);
    ASSERT_NE(context, nullptr);
    XJGameController& controller = startMatch(context);
    multiplier(3);
    // The badge has grown and the fire burns; the yee-haw is on its way out.
    step(0.4f);
    XJGameplayScene* scene = matchtest::gameScene(controller.getScene());
    ASSERT_TRUE(badge(scene->getTripleAnim())->isVisible());
    EXPECT_GT(badge(scene->getTripleAnim())->getOpacity(), 200);
    renderThroughCamera(scene, scene->getDefaultCamera());
    const dk::test::Frame frame = readFrame();
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(frame.writePng("multiplier.png"));
}

}  // namespace
