// Matches played one after the other in one run, each kept by its handler as the menu keeps the
// last handler of each mode: the streak fire burns on the rim of the match that has the streak, only
// while the streak lasts, and every match starts without it; a match that has ended (left through
// the pause menu, finished, replaced by a replay) answers none of the events of the matches after it
// and leaves no timer behind. streak_fire_classic.png shows a classic streak, streak_fire_next.png
// the countdown of the replay after it.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Director.h"
#include "engine/scene/actions/ActionManager.h"
#include "engine/scene/particles/ParticleSystem.h"
#include "game/flow/handlers/XJMatchHandlerTutorial.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/control/XJScoreModel.h"
#include "game/match/effects/XJParticleManager.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJHoopInMotionController.h"
#include "game/match/world/XJNet.h"
#include "game/presentation/fields/XJGameplayScene.h"
#include "game/presentation/fields/XJJupiterFScene.h"
#include "game/presentation/screens/XJResultsScene.h"
#include "game/services/XJAchievementManager.h"
#include "game/services/XJPolicyController.h"
#include "game/services/XJRateController.h"
#include "tests/game/flow/handlers/HandlerTestSupport.h"

namespace {

using dk::Vec2;
using handlertest::ScriptedHandler;

class MatchesInARow : public handlertest::HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        if (HasFatalFailure()) return;
        loadSheets({"jupiter_f"});
        if (HasFatalFailure()) return;
        // The start-up loader registers the fire every match attaches.
        XJParticleManager::getInstance()->addParticleSystem(XJParticleManager::kFireFile, XJParticleManager::kFire);
        ASSERT_NE(fire(), nullptr);
        // The field scenes play through the shared sound manager: the recorder, so "yehaa" is counted.
        XJSoundManager::setInstance(sounds->manager.get());
        auto* facade = ExternalService::getInstance();
        savedAchievements = facade->achievementManager;
        facade->achievementManager = std::make_shared<XJAchievementManager>();
    }
    void TearDown() override {
        // Each finished match counted towards the rating question; later tests start from none.
        if (auto policy = XJRateController::getInstance()->getPolicy()) policy->reset();
        HandlerTest::TearDown();
        ExternalService::getInstance()->achievementManager = savedAchievements;
        XJSoundManager::setInstance(nullptr);
    }

    static dk::ParticleSystem* fire() {
        return XJParticleManager::getInstance()->getParticleSystem(XJParticleManager::kFire);
    }
    static bool fireBurns() { return fire()->isVisible() && fire()->isActive(); }

    // Frames until the condition holds; the ceiling is reached only by a hang.
    bool runUntil(const std::function<bool()>& condition) {
        for (int i = 0; i < 64 * 30 && !condition(); ++i) tick();
        return condition();
    }

    // A local match on the field, built and past its countdown unless `toPlay` is false.
    std::shared_ptr<ScriptedHandler> startMatch(const std::string& key, bool toPlay = true) {
        auto handler = makeHandler(configurationFor(key), XJMatchMode::local);
        handler->run();
        EXPECT_NE(handler->controller, nullptr);
        if (!handler->controller) return handler;
        EXPECT_TRUE(runUntilShown(handler->controller->getScene()));
        if (toPlay) {
            EXPECT_TRUE(runUntil([&] { return handler->controller->getState() == XJMatchState::playing; }));
        }
        return handler;
    }

    // Baskets of the local player on a clock of the test's, `gapMs` apart, through the real score
    // model: the third raises the multiplier to 2, the fifth to 3.
    struct Streak {
        std::shared_ptr<XJScoreModel> score;
        std::shared_ptr<std::uint64_t> now = std::make_shared<std::uint64_t>(1000000);

        explicit Streak(const XJGameController& match) : score(match.getLocalPlayer()->getScoreModel()) {
            score->setClock([now = now] { return *now; });
        }
        ~Streak() { score->setClock({}); }
        Streak(const Streak&) = delete;
        Streak& operator=(const Streak&) = delete;
        void basket(std::uint64_t gapMs) {
            *now += gapMs;
            score->addBasket(50);
        }
    };

    // The fire's place on a still hoop, where the match attached it.
    static Vec2 fireOnRim(const XJGameController& match) {
        return XJUtilities::subtractVisibleOrigin(match.getNetAnchor()) + Vec2(10.0f, 20.0f);
    }
    // Its place on a moving hoop: right of the net's top-left node.
    static Vec2 fireOnMovingNet(const XJGameController& match) {
        const b2Vec2 node = match.getNet()->getRows().front().front()->GetPosition();
        const float ptm = match.getGame()->getContext()->model.ptm;
        return XJUtilities::subtractVisibleOrigin(
            Vec2((node.x + XJGameplayScene::kFireOffsetMetres) * ptm, node.y * ptm));
    }

    void tapNode(const dk::Node* node) {
        const dk::Size size = node->getContentSize();
        tap(node->convertNodeToWorld(Vec2(size.width / 2, size.height / 2)));
    }

    int played(const std::string& effect) const {
        int count = 0;
        for (const auto& name : sounds->effects()) count += name == effect;
        return count;
    }
    int triples() const { return ExternalService::getInstance()->achievementManager->getTripleMultiplierCount(); }

    // Pixels of the frame around scene point p that differ from the other frame.
    int changedAround(const dk::test::Frame& a, const dk::test::Frame& b, Vec2 p) const {
        int changed = 0;
        for (float y = p.y - 40.0f; y <= p.y + 120.0f; y += 4.0f) {
            for (float x = p.x - 60.0f; x <= p.x + 60.0f; x += 4.0f) {
                changed += !dk::test::near(pixelAt(a, Vec2(x, y)), pixelAt(b, Vec2(x, y)), 24);
            }
        }
        return changed;
    }

    std::shared_ptr<XJAchievementManager> savedAchievements;
};

TEST_F(MatchesInARow, AfterAJupiterMatchAClassicStreakBurnsOnItsOwnRimOnlyWhileItLasts) {
    for (const bool leftThroughPause : {true, false}) {
        SCOPED_TRACE(leftThroughPause ? "Jupiter left through the pause menu" : "Jupiter finished");
        handlers.clear();
        sounds->player->calls.clear();

        // Jupiter: a streak lights the fire, which stays on the net while the hoop travels.
        auto jupiter = startMatch("jupiter");
        ASSERT_NE(jupiter->controller, nullptr);
        auto jupiterMatch = jupiter->controller;
        auto* jupiterScene = dynamic_cast<XJJupiterFScene*>(jupiterMatch->getScene());
        ASSERT_NE(jupiterScene, nullptr);
        EXPECT_FALSE(fireBurns()) << "no streak yet";
        {
            Streak streak(*jupiterMatch);
            for (int i = 0; i < 5; ++i) streak.basket(1000);
        }
        ASSERT_TRUE(fireBurns());
        const Vec2 litAt = fire()->getPosition();
        ASSERT_TRUE(runUntil([&] { return fireOnMovingNet(*jupiterMatch).distance(litAt) > 20.0f; }))
            << "the hoop travels";
        EXPECT_TRUE(fireBurns()) << "the streak lasts";
        EXPECT_LT(fire()->getPosition().distance(fireOnMovingNet(*jupiterMatch)), 1e-3f) << "on the moving net";

        // A satellite beep waits for its time (1.5 to 4.5 s) when the match ends: the satellite
        // re-enters until one comes.
        for (int i = 0; i < 1000 && !jupiterScene->isBeepPending(); ++i) {
            for (auto& record : jupiterScene->getRecords()) {
                if (record.kind == XJJupiterFScene::kindSatellite) jupiterScene->resetPrlNode(record);
            }
        }
        ASSERT_TRUE(jupiterScene->isBeepPending());
        const int beepsBefore = played("satellite");

        if (leftThroughPause) {
            jupiterMatch->showPauseMenu();
            ASSERT_TRUE(runUntil([&] { return topAlert() != nullptr; }));
            run(0.5);  // its entrance
            ASSERT_EQ(topAlert()->getButtons().size(), 2u);
            tapNode(topAlert()->getButtons().at(1));  // "Exit"
            ASSERT_TRUE(runUntilShown(menu.get()));
        } else {
            jupiterMatch->finishGame();
            ASSERT_TRUE(runUntil([&] { return runningAs<XJResultsScene>() != nullptr; }));
        }
        EXPECT_FALSE(fireBurns()) << "the match is over";
        EXPECT_FALSE(jupiterScene->isBeepPending());
        EXPECT_EQ(jupiter->controller, jupiterMatch) << "the handler keeps its last match";

        // Classic: the countdown starts without the fire.
        auto classic = startMatch("classic", false);
        ASSERT_NE(classic->controller, nullptr);
        auto classicMatch = classic->controller;
        ASSERT_EQ(classicMatch->getState(), XJMatchState::intro) << "the countdown";
        EXPECT_FALSE(fireBurns()) << "a match starts without the fire";
        ASSERT_TRUE(runUntil([&] { return classicMatch->getState() == XJMatchState::playing; }));
        EXPECT_FALSE(fireBurns());

        // A streak: the fire from the third basket on, on this match's rim; the x3 celebrated once.
        const int yehaaBefore = played("yehaa");
        const int triplesBefore = triples();
        Streak streak(*classicMatch);
        for (int i = 0; i < 5; ++i) {
            streak.basket(1000);
            tick();
            EXPECT_EQ(fireBurns(), i >= 2) << "after basket " << i + 1;
        }
        ASSERT_TRUE(fireBurns());
        EXPECT_EQ(fire()->getScene(), classicMatch->getScene());
        EXPECT_EQ(fire()->getPosition(), fireOnRim(*classicMatch));
        EXPECT_FLOAT_EQ(fire()->getScale(), 0.6f);
        EXPECT_EQ(played("yehaa") - yehaaBefore, 1) << "one x3, one yee-haw";
        EXPECT_EQ(triples() - triplesBefore, 1) << "one x3 counted once";

        // Drawn for real, once the celebrations are over and while the streak lasts: the fire over
        // the rim is what changes the picture there.
        classicMatch->updateHudScores();
        run(2.0);
        ASSERT_TRUE(fireBurns());
        const Vec2 rim = fire()->getParent()->convertNodeToWorld(fire()->getPosition());
        const dk::test::Frame withFire = tick();
        if (leftThroughPause) {
            ASSERT_TRUE(withFire.writePng("streak_fire_classic.png"));
        }
        fire()->setVisible(false);
        const dk::test::Frame without = tick(0.0);
        fire()->setVisible(true);
        EXPECT_GT(changedAround(withFire, without, rim), 20) << "the fire is drawn over the rim";

        // The Jupiter match's beep never comes.
        run(1.0);
        EXPECT_EQ(played("satellite"), beepsBefore) << "the old beep is gone";
        EXPECT_FALSE(jupiterScene->isBeepPending());

        // The streak ends with a basket after more than five seconds: the fire goes out.
        streak.basket(6000);
        ASSERT_EQ(streak.score->getMultiplier(), 1);
        tick();
        EXPECT_FALSE(fireBurns()) << "the streak is over";
        run(0.5);
        EXPECT_FALSE(fireBurns());

        // A new streak lights it again; the match ends with it burning, and the replay starts unlit.
        for (int i = 0; i < 4; ++i) streak.basket(1000);
        tick();
        ASSERT_TRUE(fireBurns());
        classicMatch->finishGame();
        XJResultsScene* results = nullptr;
        ASSERT_TRUE(runUntil([&] { return (results = runningAs<XJResultsScene>()) != nullptr; }));
        EXPECT_FALSE(fireBurns()) << "the match is over";
        run(1.0);
        tapNode(results->getFooterButtons()[0]);  // play again
        ASSERT_NE(classic->controller, classicMatch);
        ASSERT_NE(classic->controller, nullptr);
        ASSERT_TRUE(runUntilShown(classic->controller->getScene()));
        run(1.0);
        ASSERT_EQ(classic->controller->getState(), XJMatchState::intro) << "the countdown";
        EXPECT_EQ(fire()->getScene(), classic->controller->getScene());
        EXPECT_FALSE(fireBurns()) << "the replay starts without the fire";
        if (leftThroughPause) {
            ASSERT_TRUE(tick().writePng("streak_fire_next.png"));
        }
    }
}

TEST_F(MatchesInARow, TheTutorialKeptAllRunGathersNothingOfLaterMatches) {
    auto tutorial = makeHandler<XJMatchHandlerTutorial>(configurationFor("classic"));
    tutorial->run();
    ASSERT_NE(tutorial->controller, nullptr);
    dk::Scene* tutorialScene = tutorial->controller->getScene();
    ASSERT_TRUE(runUntilShown(tutorialScene));
    // The tutorial's last panel ends its match; the player goes on to the menu.
    tutorial->controller->stopGame();
    ASSERT_TRUE(runUntilShown(menu.get()));
    auto* actions = _director->getActionManager();
    const std::size_t before = actions->getNumberOfRunningActionsInTarget(tutorialScene);

    auto classic = startMatch("classic");
    ASSERT_NE(classic->controller, nullptr);
    Streak streak(*classic->controller);
    for (int i = 0; i < 3; ++i) {
        classic->controller->queueGameEvent(XJGameController::eventShake);
        classic->controller->queueGameEvent(XJGameController::eventCleanShot);
        streak.basket(1000);
        tick();
    }
    EXPECT_GT(actions->getNumberOfRunningActionsInTarget(classic->controller->getScene()), 0u) << "the match shakes";
    EXPECT_EQ(actions->getNumberOfRunningActionsInTarget(tutorialScene), before) << "the tutorial does not";
    EXPECT_EQ(tutorial->controller->getScene(), tutorialScene) << "kept all run";
}

}  // namespace
