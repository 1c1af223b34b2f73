#pragma once
// A tutorial match (state 7, mode 5) built for real on the offscreen context from the generated
// catalogue, the way matches start today, with a script the test writes: frames of a fixed step,
// the platform's touches and keys, the ball container's touch callbacks counted, the analytics
// recorded.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/core/events/EventListenerTouchOneByOne.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "game/flow/tutorial/MGNodeTutorialActor.h"
#include "game/flow/tutorial/MGTutorialStep.h"
#include "game/flow/tutorial/XJTutorialController.h"
#include "game/gui/dialogs/XJDialog.h"
#include "game/match/control/XJBallContainer.h"
#include "game/match/control/XJGameController.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/model/XJGameConfiguration.h"
#include "game/match/support/XJLocalization.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"
#include "game/presentation/fields/XJGameplayScene.h"
#include "tests/assets/GameData.h"
#include "tests/game/gui/GUITestScene.h"
#include "tests/game/match/GameViews.h"
#include "tests/game/match/TestPlayerModel.h"
#include "tests/game/presentation/DialogTestScreen.h"
#include "tests/support/RecordingAnalytics.h"

namespace tutorialtest {

// What a test script is made from: the basket point B and the two hands.
struct ScriptInput {
    dk::Vec2 basket;
    MGNodeTutorialActor* h1 = nullptr;
    MGNodeTutorialActor* h2 = nullptr;
    bool masters = false;
};
using Script = std::function<XJTutorialController::StepList(const ScriptInput&)>;

template <class T, class... Args>
dk::RefPtr<MGTutorialStep> step(Args&&... args) {
    return dk::RefPtr<MGTutorialStep>::adopt(new T(std::forward<Args>(args)...));
}

class TutorialMatch : public guitest::GUISceneTest {
protected:
    // Whole tutorials: small frames, pixels probed at scene points only.
    float drawScale() const override { return 0.4f; }

    void SetUp() override {
        GUISceneTest::SetUp();
        if (HasFatalFailure()) return;
        for (const char* name : {"gameplay", "classic_f"}) {
            dk::Texture2D* texture = _director->getTextureCache()->addImage(std::string(name) + ".webp");
            ASSERT_NE(texture, nullptr) << name;
            dk::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(std::string(name) + ".plist", texture);
        }
        ASSERT_TRUE(gamedata::loadShapes());
        XJLocalization::getInstance()->loadFile("en.json");
    }

    void TearDown() override {
        dialogtest::closeEveryDialog();
        controller_.reset();
        XJTutorialController::setScriptSource(nullptr);
        XJLocalization::getInstance()->loadText("{}");
        GUISceneTest::TearDown();
    }

    // The tutorial match of the field or challenge `key` with `script` in place of the game's (none:
    // the game's own scripts), built and on screen.
    void start(const std::string& key, Script script = {}) {
        if (script) {
            XJTutorialController::setScriptSource(
                [script](const dk::Vec2& basket, MGNodeTutorialActor* h1, MGNodeTutorialActor* h2, bool masters) {
                    return script(ScriptInput{basket, h1, h2, masters});
                });
        }
        XJGameConfiguration config;
        config.fieldItem = gamedata::findItem(key);
        ASSERT_NE(config.fieldItem, nullptr) << key;
        context_ = config.createGameContext();
        context_->model.mode = XJMatchMode::tutorial;
        context_->model.tutorial = true;
        context_->players.push_back(matchtest::basketballPlayerModel("local", XJPlayerKind::local));
        controller_ = std::make_unique<XJGameController>();
        // The indicator moves on to the next ball only after the throw.
        controller_->onBallThrown = [this](int number) {
            thrownFrom_.push_back(controller_->getLocalPlayer()->getBallIndicator()->getPosition());
            thrownNumbers_.push_back(number);
        };
        controller_->onBallScored = [this](int, bool) { ++scored_; };
        controller_->onGameEnded = [this](bool finished) {
            ++gameEnded_;
            endedFinished_ = finished;
        };
        controller_->init(context_);
        tutorial_ = matchtest::gameTutorial(controller_->getTutorial());
        ASSERT_NE(tutorial_, nullptr);
        countContainerTouches();
        // Until the fade has put the match's scene on screen.
        for (int i = 0; i < 64 && _director->getRunningScene() != controller_->getScene(); ++i) tick();
        ASSERT_EQ(_director->getRunningScene(), controller_->getScene());
    }

    // The ball container's callbacks count what reaches the game controller.
    void countContainerTouches() {
        dk::EventListenerTouchOneByOne* listener = controller_->getBallContainer()->getTouchListener();
        ASSERT_NE(listener, nullptr);
        auto began = listener->onTouchBegan;
        auto moved = listener->onTouchMoved;
        auto ended = listener->onTouchEnded;
        listener->onTouchBegan = [this, began](dk::Touch* t, dk::Event* e) {
            ++began_;
            return began(t, e);
        };
        listener->onTouchMoved = [this, moved](dk::Touch* t, dk::Event* e) {
            ++moved_;
            moved(t, e);
        };
        listener->onTouchEnded = [this, ended](dk::Touch* t, dk::Event* e) {
            ++endedTouches_;
            ended(t, e);
        };
    }

    // Frames until the current step is `index` (at most `seconds`); the frames run.
    int runUntilStep(int index, double seconds = 10.0) {
        int frames = 0;
        while (tutorial_->getCurrentStepIndex() < index && frames * kStep < seconds) {
            tick();
            ++frames;
        }
        return frames;
    }

    static dk::Vec2 centreOf(const dk::Node* node) {
        const dk::Size s = node->getContentSize();
        return node->convertNodeToWorld(dk::Vec2(s.width / 2.0f, s.height / 2.0f));
    }

    dk::test::ScopedRecordingAnalytics analytics_;
    std::shared_ptr<XJGameContext> context_;
    std::unique_ptr<XJGameController> controller_;
    XJTutorialController* tutorial_ = nullptr;  // the controller's
    std::vector<dk::Vec2> thrownFrom_;
    std::vector<int> thrownNumbers_;
    int scored_ = 0;
    int gameEnded_ = 0;
    bool endedFinished_ = false;
    int began_ = 0;
    int moved_ = 0;
    int endedTouches_ = 0;
};

}  // namespace tutorialtest
