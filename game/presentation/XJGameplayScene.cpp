/*
 * Base for a match's field scene. The controller given through setController receives back key
 * presses, and it gets the start of play once the enter transition ends. finishEntrance runs its
 * work at most once per scene, and only while a controller is set. The decoration hooks do nothing
 * here. pauseAll and resumeAll walk the whole node tree below the scene.
 */
#include "game/presentation/XJGameplayScene.h"

#include <new>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/ActionManager.h"
#include "game/match/XJGame.h"
#include "game/match/XJGameContext.h"
#include "game/match/XJGameController.h"
#include "game/match/XJHoopInMotionController.h"
#include "game/match/XJSoundManager.h"

namespace {

// Timers and actions are paused per target node, so the walk visits the node and then every
// descendant, depth first.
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

XJGameplayScene::~XJGameplayScene() = default;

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
    // A scene that ends its transition before it has a controller does not mark itself finished,
    // so a later call can still play the music and start the controller.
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
void XJGameplayScene::addCelebrationAnims(dk::Node*) {}

void XJGameplayScene::pauseAll() { setPausedRecursive(this, true); }

void XJGameplayScene::resumeAll() { setPausedRecursive(this, false); }
