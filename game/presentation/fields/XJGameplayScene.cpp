#include "game/presentation/fields/XJGameplayScene.h"

#include <new>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/events/EventCustom.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerCustom.h"
#include "engine/scene/actions/ActionManager.h"
#include "game/match/control/XJGameController.h"
#include "game/match/control/XJScoreModel.h"
#include "game/match/effects/FShake.h"
#include "game/match/effects/XJCleanShotAnim.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/effects/XJYeeHawAnim.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"
#include "game/match/world/XJHoopInMotionController.h"

namespace {

void setPausedRecursive(dk::Node* node, bool paused) {
    auto* director = dk::Director::getInstance();
    if (paused) {
        director->getScheduler()->pauseTarget(node);
        director->getActionManager()->pauseTarget(node);
    } else {
        director->getScheduler()->resumeTarget(node);
        director->getActionManager()->resumeTarget(node);
    }
    for (dk::Node* child : node->getChildren()) {
        setPausedRecursive(child, paused);
    }
}

}  // namespace

XJGameplayScene::~XJGameplayScene() {
    if (listeners_.empty()) return;
    auto* dispatcher = dk::Director::getInstance()->getEventDispatcher();
    for (const auto& listener : listeners_) dispatcher->removeEventListener(listener);
}

void XJGameplayScene::update(float dt) { dk::Scene::update(dt); }

void XJGameplayScene::handleBack() {
    if (controller_) {
        controller_->handleBack();
    }
}

void XJGameplayScene::onEnterTransitionEnd() {
    dk::Scene::onEnterTransitionEnd();
    finishEntrance();
}

void XJGameplayScene::finishEntrance() {
    if (entranceFinished_ || !controller_) {
        return;
    }
    entranceFinished_ = true;
    XJSoundManager::getInstance()->playFieldMusic(getFieldType());
    controller_->onSceneTransitionFinished();
    if (auto hoop = controller_->getHoopController()) {
        hoop->initMotion();
    }
}

void XJGameplayScene::buildBackground(dk::Node*) {}
void XJGameplayScene::buildForeground(dk::Node*) {}
void XJGameplayScene::buildOverlay(dk::Node*) {}
void XJGameplayScene::addAmbientParticles(dk::Node*) {}
void XJGameplayScene::addBasketStructure(XJMovBasketStruct*, dk::Node*) {}
void XJGameplayScene::addCelebrationAnims(dk::Node* layer) {
    if (!layer || !listeners_.empty()) return;
    yeeHaw_ = XJYeeHawAnim::create();
    if (yeeHaw_) layer->addChild(yeeHaw_);
    cleanShot_ = XJCleanShotAnim::create();
    if (cleanShot_) layer->addChild(cleanShot_);

    auto* dispatcher = dk::Director::getInstance()->getEventDispatcher();
    auto* multiplier = dispatcher->addCustomListener(XJScoreModel::kMultiplierEvent, [this](dk::EventCustom* event) {
        const auto* value = event ? static_cast<const int*>(event->getUserData()) : nullptr;
        if (yeeHaw_ && value && *value == 3) yeeHaw_->resetAnim();
    });
    auto* cleanShot = dispatcher->addCustomListener("GAMEPLAY_CLEAN_SHOT", [this](dk::EventCustom*) {
        if (cleanShot_ && controller_) {
            cleanShot_->resetAnim(XJUtilities::subtractVisibleOrigin(controller_->getBasketPosition()));
        }
    });
    auto* shake = dispatcher->addCustomListener("GAMEPLAY_SHAKE_SCREEN", [](dk::EventCustom*) {
        if (dk::Scene* running = dk::Director::getInstance()->getRunningScene()) {
            if (FShake* action = FShake::create(0.3f, 4.0f)) running->runAction(action);
        }
    });
    for (auto* listener : {multiplier, cleanShot, shake}) {
        if (listener) listeners_.emplace_back(listener);
    }
}

void XJGameplayScene::pauseAll() { setPausedRecursive(this, true); }

void XJGameplayScene::resumeAll() { setPausedRecursive(this, false); }
