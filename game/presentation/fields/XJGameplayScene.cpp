/*
 * Hosts a match on screen and turns the match's custom events into effects. The scene's init
 * registers listeners that stay in listeners_ until endMatch or the destructor removes them; the
 * multiplier listener drives the celebration animations and the shared fire, and followMatch keeps
 * that fire on a moving hoop or puts it out once the local multiplier falls. fireLit_ is shared
 * state between playFire, putOutFire and followMatch, and only a fire that sits on this scene is
 * moved or stopped. Pausing walks the node tree itself so that it can skip a scene-change cover.
 */
#include "game/presentation/fields/XJGameplayScene.h"

#include <box2d/box2d.h>

#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/core/events/EventCustom.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/scene/particles/ParticleSystem.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/match/control/XJGameController.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/control/XJScoreModel.h"
#include "game/match/effects/FShake.h"
#include "game/match/effects/XJCleanShotAnim.h"
#include "game/match/effects/XJParticleManager.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/effects/XJYeeHawAnim.h"
#include "game/match/support/GUIUtilities.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"
#include "game/match/world/XJHoopInMotionController.h"
#include "game/match/world/XJMovBasketStruct.h"
#include "game/match/world/XJNet.h"
#include "game/presentation/hud/XJMultiplierAnim.h"
#include "game/services/Analytics.h"

namespace {

// The black cover of a scene change in progress belongs to the change, not to the match: paused, it
// would stop fading and hide the pause menu until the match resumed.
void pauseTree(dk::Node* node) {
    // The return comes before the recursion, so the cover's whole subtree keeps running, not only
    // the cover itself.
    if (node->getTag() == GUIUtilities::kTransitionCoverTag) return;
    node->pause();
    for (dk::Node* child : node->getChildren()) pauseTree(child);
}

// No tag check is needed here: resuming the cover, which never stopped, changes nothing.
void resumeTree(dk::Node* node) {
    node->resume();
    for (dk::Node* child : node->getChildren()) resumeTree(child);
}

}  // namespace

// The listener callbacks capture this, so they must leave the dispatcher before the scene is gone.
XJGameplayScene::~XJGameplayScene() {
    removeEventListeners();
    if (fireLit_) putOutFire();
}

// Clearing the list makes a second call a no-op, so endMatch followed by the destructor removes
// each listener once.
void XJGameplayScene::removeEventListeners() {
    if (listeners_.empty()) return;
    auto* dispatcher = dk::Director::getInstance()->getEventDispatcher();
    for (const auto& listener : listeners_) {
        if (listener) dispatcher->removeEventListener(listener.get());
    }
    listeners_.clear();
}

void XJGameplayScene::endMatch() {
    // A finished match kept by its handler must not answer the events of the matches after it.
    removeEventListeners();
    if (fireLit_) putOutFire();
}

// The listeners are registered here, so a scene whose base init fails never puts any on the
// dispatcher.
bool XJGameplayScene::init() {
    if (!GUIScene::init()) return false;
    setAnalyticsScreen("screen_gameplay");
    initEventListeners();
    lowEnd_ = XJUtilities::isLowResDevice();
    return true;
}

XJSoundManager* XJGameplayScene::getSoundManager() const { return sounds_ ? sounds_ : XJSoundManager::getInstance(); }

// A listener the dispatcher fails to create is not kept; the kept ones are held by reference until
// removeEventListeners.
void XJGameplayScene::addEventListener(const std::string& eventName, std::function<void(dk::EventCustom*)> callback) {
    auto* dispatcher = dk::Director::getInstance()->getEventDispatcher();
    if (dk::EventListenerCustom* listener = dispatcher->addCustomListener(eventName, std::move(callback))) {
        listeners_.emplace_back(listener);
    }
}

void XJGameplayScene::initEventListeners() {
    addEventListener(kMultiplierEvent, [this](dk::EventCustom* event) {
        // The event carries a pointer to an int; a null event or null data is ignored instead of
        // being read.
        const auto* value = event ? static_cast<const int*>(event->getUserData()) : nullptr;
        if (value) onMultiplier(*value);
    });
    addEventListener(kShakeEvent, [this](dk::EventCustom*) {
        if (FShake* shake = FShake::create(0.3f, 4.0f)) runAction(shake);
    });
    addEventListener(kCleanShotEvent, [this](dk::EventCustom*) {
        if (cleanShot_) cleanShot_->resetAnim(basketInLayer());
    });
}

// Multipliers below 2 do nothing; 2 plays the x2 animation, 3 plays x3 with the yee-haw and the
// achievement hook, and any higher value only lights the fire. For example, 4 skips both branches
// and reaches playFire.
void XJGameplayScene::onMultiplier(int multiplier) {
    if (multiplier < 2) return;
    if (multiplier == 3) {
        if (tripleAnim_) tripleAnim_->resetAnim(basketInLayer());
        if (yeeHaw_) yeeHaw_->resetAnim();
        getSoundManager()->playEffect("yehaa", false, 0.0f, 1.0f);
        if (onTripleMultiplier) onTripleMultiplier();
    } else if (multiplier == 2) {
        if (doubleAnim_) doubleAnim_->resetAnim(basketInLayer());
    }
    playFire();
}

// The hoop counts as moving only when a hoop controller exists. Example: a top-left node at (3.0,
// 5.0) metres with ptm 32 gives ((3.0 + 0.22) × 32, 5.0 × 32) = (103.04, 160) screen points,
// before the visible origin is subtracted.
bool XJGameplayScene::fireOnMovingHoop(dk::Vec2& at) const {
    XJNet* net = controller_ && controller_->getHoopController() ? controller_->getNet() : nullptr;
    if (!net || net->getRows().empty() || net->getRows().front().empty() || !controller_->getGame()) return false;
    // The net's top-left node moves with the hoop.
    const b2Vec2 node = net->getRows().front().front()->GetPosition();
    const float ptm = controller_->getGame()->getContext()->model.ptm;
    at = XJUtilities::subtractVisibleOrigin(dk::Vec2((node.x + kFireOffsetMetres) * ptm, node.y * ptm));
    return true;
}

void XJGameplayScene::playFire() {
    auto* particles = XJParticleManager::getInstance();
    // This is set before the placement, so followMatch and endMatch treat the fire as this match's
    // own whichever branch plays it.
    fireLit_ = true;
    dk::Vec2 at;
    if (fireOnMovingHoop(at)) {
        particles->playParticleSystemAt(kFireName, at, kMovingFireScale);
        return;
    }
    particles->playParticleSystem(kFireName);
}

// The flag drops even when the fire now belongs to another scene, so this match stops following
// it.
void XJGameplayScene::putOutFire() {
    fireLit_ = false;
    // The fire is shared: once a later match has taken it onto its own scene it is that match's.
    auto* particles = XJParticleManager::getInstance();
    dk::ParticleSystem* fire = particles->getParticleSystem(kFireName);
    if (fire && fire->getScene() == this) particles->stopParticleSystem(kFireName);
}

// It falls back to 1 whenever the controller, player or score model is missing, which makes
// followMatch put the fire out.
int XJGameplayScene::localMultiplier() const {
    const auto player = controller_ ? controller_->getLocalPlayer() : nullptr;
    const auto score = player ? player->getScoreModel() : nullptr;
    return score ? score->getMultiplier() : 1;
}

void XJGameplayScene::followMatch() {
    if (!fireLit_) return;
    // A multiplier falling from 3 to 1 ends the fire here; a value still at 2 or more keeps it
    // lit.
    if (localMultiplier() < 2) {
        putOutFire();
        return;
    }
    dk::Vec2 at;
    dk::ParticleSystem* fire = XJParticleManager::getInstance()->getParticleSystem(kFireName);
    // The fire is moved only while it sits on this scene and the hoop moves; on a still hoop it
    // stays where the particle manager placed it.
    if (fire && fire->getScene() == this && fireOnMovingHoop(at)) fire->setPosition(at);
}

dk::Vec2 XJGameplayScene::basketInLayer() const {
    return controller_ ? XJUtilities::subtractVisibleOrigin(controller_->getBasketPosition()) : dk::Vec2::ZERO;
}

void XJGameplayScene::onEnterTransitionEnd() {
    GUIScene::onEnterTransitionEnd();
    // The flag is set before the controller check, so a scene shown without a match never runs
    // this work on a later entrance either.
    if (entranceEnded_) return;
    entranceEnded_ = true;
    if (!controller_) return;
    const auto game = controller_->getGame();
    // The game's context decides the music; the scene's own field type is used only when the game
    // or its context is missing.
    const int fieldType = game && game->getContext() ? game->getContext()->model.field.type : getFieldType();
    getSoundManager()->playFieldMusic(fieldType);
    controller_->onSceneTransitionFinished();
    if (auto hoop = controller_->getHoopController()) hoop->initMotion();
}

void XJGameplayScene::update(float) {}

void XJGameplayScene::handleBack() {
    if (controller_) controller_->handleBack();
}

// A half-scale avatar frame goes at each of the four visible corners, at z 100 on the background
// layer.
void XJGameplayScene::buildBackground(dk::Node* layer) {
    const dk::Vec2 corners[] = {VisibleRect::getLeftTop(), VisibleRect::getLeftBottom(), VisibleRect::getRightTop(),
                                VisibleRect::getRightBottom()};
    for (const dk::Vec2& corner : corners) {
        if (dk::Sprite* avatar =
                addFrameSprite("player_avatar.png", XJUtilities::subtractVisibleOrigin(corner), layer, 100)) {
            avatar->setScale(0.5f);
        }
    }
}

void XJGameplayScene::buildForeground(dk::Node*) {}
void XJGameplayScene::addAmbientParticles(dk::Node*) {}
void XJGameplayScene::buildOverlay(dk::Node*) {}
void XJGameplayScene::addBasketStructure(XJMovBasketStruct*, dk::Node*) {}

// Each pointer stays null when its create fails, and the event handlers check for that before they
// play anything.
void XJGameplayScene::addCelebrationAnims(dk::Node* hud) {
    if (!hud) return;
    cleanShot_ = XJCleanShotAnim::create();
    if (cleanShot_) hud->addChild(cleanShot_);
    doubleAnim_ = XJMultiplierAnim::create(0);
    if (doubleAnim_) hud->addChild(doubleAnim_);
    tripleAnim_ = XJMultiplierAnim::create(1);
    if (tripleAnim_) hud->addChild(tripleAnim_);
    yeeHaw_ = XJYeeHawAnim::create();
    if (yeeHaw_) hud->addChild(yeeHaw_);
}

// With anchor and position both at zero, the picture's lower-left corner sits on the layer's
// origin.
dk::Sprite* XJGameplayScene::addBackdrop(const std::string& imageFile, dk::Node* layer, int z) {
    dk::Sprite* backdrop = dk::Sprite::create(imageFile);
    if (!backdrop) {
        dk::log("XJGameplayScene: backdrop \"%s\" cannot be loaded", imageFile.c_str());
        return nullptr;
    }
    backdrop->setAnchorPoint(dk::Vec2::ZERO);
    backdrop->setPosition(dk::Vec2::ZERO);
    layer->addChild(backdrop, z);
    return backdrop;
}

dk::Sprite* XJGameplayScene::addFrameSprite(const std::string& frameName, dk::Vec2 position, dk::Node* layer, int z) {
    dk::Sprite* sprite = dk::Sprite::createWithSpriteFrameName(frameName);
    if (!sprite) {
        dk::log("XJGameplayScene: sprite frame \"%s\" is not loaded", frameName.c_str());
        return nullptr;
    }
    sprite->setPosition(position);
    layer->addChild(sprite, z);
    return sprite;
}

// Pausing the scene also pauses its own listeners; false brings back only those of the scene
// itself, not those of its children.
void XJGameplayScene::pauseAll() {
    pauseTree(this);
    // The back key stays live: it is how the player leaves the pause menu.
    getEventDispatcher()->resumeListenersForTarget(this, false);
}

void XJGameplayScene::resumeAll() { resumeTree(this); }
