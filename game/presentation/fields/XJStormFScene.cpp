/*
 * Builds the storm field and runs its weather. The build hooks lay out clouds with lightning, hoop
 * sprites, rain and leaves, and a hidden white overlay. A cloud's white-screen event flashes that
 * overlay with thunder, throttled by flashBusy_. At the first end of the entrance, on a field with
 * changing forces, a plain node holds the wind vector as its position. changeForcesDirection
 * schedules turns that tween it to the reversed wind, and update copies it into the match's storm
 * force and the rain while windState_ is windTurning. getOwnedParticleSystem guards each particle
 * access, because the systems are shared between scenes.
 */
#include "game/presentation/fields/XJStormFScene.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/Log.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Rect.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/FadeActions.h"
#include "engine/scene/actions/Hide.h"
#include "engine/scene/actions/MoveActions.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/easing/EaseActions.h"
#include "engine/scene/particles/ParticleSystem.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/match/control/XJGameController.h"
#include "game/match/effects/XJParticleManager.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"
#include "game/match/world/XJWorldForce.h"
#include "game/presentation/fields/XJCloud.h"

namespace {

dk::Vec2 toLayer(dk::Vec2 point) { return XJUtilities::subtractVisibleOrigin(point); }

// Degrees counterclockwise from +x: a wind of (-1, -1) gives -135.
float angleOf(const dk::Vec2& v) { return XJUtilities::radiansToDegrees(std::atan2(v.y, v.x)); }

// The match's context, or null for a scene without a match.
std::shared_ptr<XJGameContext> contextOf(const XJGameController* controller) {
    if (!controller || !controller->getGame()) return nullptr;
    return controller->getGame()->getContext();
}

}  // namespace

XJStormFScene* XJStormFScene::create() { return createScene<XJStormFScene>(); }

std::shared_ptr<XJWorldForce> XJStormFScene::findStormForce() const {
    const XJGameController* controller = getController();
    return controller && controller->getGame() ? controller->getGame()->getForce(kStormForce) : nullptr;
}

dk::ParticleSystem* XJStormFScene::getOwnedParticleSystem(const std::string& name) const {
    // The systems are shared by every match: one that a later scene has taken is no longer ours.
    dk::ParticleSystem* system = XJParticleManager::getInstance()->getParticleSystem(name);
    return system && particleLayer_ && system->getParent() == particleLayer_ ? system : nullptr;
}

void XJStormFScene::initEventListeners() {
    XJGameplayScene::initEventListeners();
    addEventListener(XJCloud::kWhiteScreenEvent, [this](dk::EventCustom*) {
        // However many clouds flash together, the screen flashes once in 3 to 5 seconds.
        if (flashBusy_) return;
        flashBusy_ = true;
        runWhiteScreenEffect();
        // The clap is thunder00 or thunder01, from the sound set preloaded in buildBackground.
        getSoundManager()->playEffect("thunder0" + std::to_string(XJUtilities::randomInt(0, 1)), false, 0.0f, 1.0f);
        // The busy flag is cleared by a delayed action on the scene itself, 3 to 5 seconds after
        // the flash.
        runAction(dk::Sequence::create(dk::DelayTime::create(XJUtilities::randomFloat(3.0f, 5.0f)),
                                       dk::CallFunc::create([this] { flashBusy_ = false; }), nullptr));
    });
}

void XJStormFScene::buildBackground(dk::Node* layer) {
    // Loads the set that holds the thunder claps the flash listener plays.
    getSoundManager()->preloadSoundSet(kSoundSet);
    backgroundLayer_ = layer;
    addBackdrop(kBackdrop, layer, zBackdrop);

    const dk::Color3B colour(71, 85, 93);
    // Each cloud's point is 100 above a top point of the visible rectangle, and its anchor pins
    // the matching corner or edge of the cloud there.
    const dk::Vec2 above(0.0f, 100.0f);
    struct Bolt {
        const char* frame;
        float x, y;  // share of the cloud's width and height
        float scale, rotation;
        bool mirrored;
    };
    struct Cloud {
        const char* frame;
        dk::Vec2 point;
        dk::Vec2 anchor;
        float scale;
        int z;
        std::vector<Bolt> bolts;
    };
    // Bolt x and y are shares of the cloud's content size: a 400 by 200 cloud puts its left bolt
    // at (40, 150).
    const Cloud table[3] = {
        {"sf_cloud00.png",
         VisibleRect::getLeftTop() + above,
         {0.0f, 1.0f},
         0.9f,
         zCloudLeft,
         {{"sf_lightning00.png", 0.1f, 0.75f, 0.8f, -30.0f, false}}},
        {"sf_cloud01.png",
         VisibleRect::getTop() + above,
         {0.5f, 1.0f},
         0.8f,
         zCloudMiddle,
         {{"sf_lightning00.png", 0.25f, 0.6f, 1.0f, 0.0f, false},
          {"sf_lightning01.png", 0.65f, 0.7f, 1.0f, 0.0f, false}}},
        {"sf_cloud02.png",
         VisibleRect::getRightTop() + above,
         {1.0f, 1.0f},
         0.9f,
         zCloudRight,
         {{"sf_lightning01.png", 0.9f, 0.7f, 1.0f, 0.0f, true}}},
    };
    for (const Cloud& c : table) {
        XJCloud* cloud = XJCloud::create(c.frame, toLayer(c.point), c.anchor, colour, c.scale);
        // A cloud that fails to build is skipped, so clouds_ can hold fewer than three.
        if (!cloud) continue;
        const dk::Size size = cloud->getContentSize();
        for (const Bolt& b : c.bolts) {
            cloud->addLightning(b.frame, dk::Vec2(b.x * size.width, b.y * size.height), b.scale, b.rotation,
                                b.mirrored);
        }
        layer->addChild(cloud, c.z);
        clouds_.push_back(cloud);
    }
    addFrameSprite("sf_basketBackboard.png", basketInLayer() + dk::Vec2(-80.0f, 51.0f), layer, zBackboard);
}

void XJStormFScene::buildForeground(dk::Node* layer) {
    const dk::Vec2 hoop = basketInLayer() + dk::Vec2(-40.0f, -8.0f);
    addFrameSprite("sf_basketHoop.png", hoop, layer, zHoop);
    addFrameSprite("sf_basketBackboard_half.png", hoop + dk::Vec2(-58.0f, 60.0f), layer, zHalfBackboard);
}

void XJStormFScene::addAmbientParticles(dk::Node* layer) {
    const auto context = contextOf(getController());
    // Without a match context or any world forces there is no rain or leaves, and particleLayer_
    // stays null, so every later getOwnedParticleSystem call returns null.
    if (!context || context->model.forces.empty() || !layer) return;
    particleLayer_ = layer;
    auto* particles = XJParticleManager::getInstance();
    particles->addParticleSystem(XJParticleManager::kRainFile, XJParticleManager::kRain);
    // Rain starts at the top centre and leaves at the left edge, in layer coordinates.
    particles->attachParticleSystem(XJParticleManager::kRain, layer, toLayer(VisibleRect::getTop()), 1.0f);
    particles->playParticleSystem(XJParticleManager::kRain);
    particles->addParticleSystem(XJParticleManager::kLeavesFile, XJParticleManager::kLeave);
    particles->attachParticleSystem(XJParticleManager::kLeave, layer, toLayer(VisibleRect::getLeft()), 1.0f);
    particles->playParticleSystem(XJParticleManager::kLeave);

    // Null when another scene has taken the system over; each use below checks for that.
    dk::ParticleSystem* rain = getOwnedParticleSystem(XJParticleManager::kRain);
    dk::ParticleSystem* leaves = getOwnedParticleSystem(XJParticleManager::kLeave);
    // Set from the lists' own directions, whatever an earlier storm left them at.
    particles->restoreDefinedDirection(XJParticleManager::kRain);
    particles->restoreDefinedDirection(XJParticleManager::kLeave);
    // A layout without the storm's force keeps the lists' directions rather than reading a force
    // that is not there.
    const auto storm = findStormForce();
    if (rain && leaves && storm) {
        const dk::Vec2 wind = storm->getForce();
        pointRainAlong(rain, wind);
        // The leaves are attached at the left edge; a wind whose x is at or below zero moves them
        // to the right edge and turns their angle by 180 degrees.
        if (wind.x <= 0.0f) {
            leaves->setPosition(toLayer(VisibleRect::getRight()));
            leaves->setAngle(leaves->getAngle() - 180.0f);
        }
    }
    // Shrinking keeps 30 % of each system; the rain's size is set only while this scene still owns
    // it.
    if (isLowEnd()) {
        particles->shrinkParticleSystem(XJParticleManager::kRain, kLowEndParticleShare);
        particles->shrinkParticleSystem(XJParticleManager::kLeave, kLowEndParticleShare);
        if (rain) {
            rain->setStartSize(kLowEndRainSize);
            rain->setEndSize(kLowEndRainSize);
        }
    }
}

void XJStormFScene::buildOverlay(dk::Node* layer) {
    dk::Sprite* white = dk::Sprite::createWithSpriteFrameName(kWhiteFrame);
    if (!white) {
        dk::log("XJStormFScene: sprite frame \"%s\" is not loaded", kWhiteFrame);
        return;
    }
    const dk::Rect visible = VisibleRect::getRect();
    // Each axis is scaled by the visible rectangle's far edge, and the sprite is centred on that
    // rectangle.
    white->setScaleX(visible.getMaxX());
    white->setScaleY(visible.getMaxY());
    white->setPosition(toLayer(VisibleRect::getCenter()));
    white->setVisible(false);
    layer->addChild(white, 0);
    whiteSprite_ = white;
}

void XJStormFScene::runWhiteScreenEffect() {
    if (!whiteSprite_) return;
    // Opacity starts at 0, so each flash fades in from clear, even right after the previous one.
    whiteSprite_->setOpacity(0);
    whiteSprite_->setVisible(true);
    // The peak is 0.5 to 0.7 of full, about 127 to 178 out of 255. Each fade lasts 0.02 to 0.1
    // seconds, and the sprite is then hidden again.
    const auto peak = static_cast<std::uint8_t>(XJUtilities::randomFloat(0.5f, 0.7f) * 255.0f);
    const float in = XJUtilities::randomFloat(0.02f, 0.1f);
    const float out = XJUtilities::randomFloat(0.02f, 0.1f);
    whiteSprite_->runAction(
        dk::Sequence::create(dk::FadeTo::create(in, peak), dk::FadeOut::create(out), dk::Hide::create(), nullptr));
}

void XJStormFScene::onEnterTransitionEnd() {
    // Read before the base call; only the first entrance end starts the clouds and the wind.
    const bool first = !hasEntranceEnded();
    XJGameplayScene::onEnterTransitionEnd();
    if (!first) return;
    for (XJCloud* cloud : clouds_) cloud->startAnim();

    const auto context = contextOf(getController());
    if (!context || !context->model.field.changingForces) return;
    // A layout without the storm's force has no wind to turn.
    stormForce_ = findStormForce();
    if (!stormForce_) return;
    windTarget_ = stormForce_->getForce();
    // A plain node holds the wind vector as its position, so move actions can tween the wind.
    windNode_ = dk::Node::create();
    windNode_->setPosition(windTarget_);
    addChild(windNode_);
    changeForcesDirection();
    // From here update runs every frame, but it acts only while a turn is in progress.
    scheduleUpdate();
}

void XJStormFScene::changeForcesDirection() {
    // Only a field whose storm force was found at the entrance has a wind to turn.
    if (!windNode_ || !stormForce_) return;
    auto* turn = dk::CallFunc::create([this] {
        // From now on update copies the wind node into the force, until the turn's end callback
        // sets windSteady.
        windState_ = windTurning;
        flipLeaves();
        windNode_->runAction(getWindChangeAction());
        // Scheduling the next turn at this turn's start makes the 16 to 24 second gap run from
        // start to start. A turn lasts 8 to 12 seconds, so one ends before the next begins.
        changeForcesDirection();
    });
    runAction(dk::Sequence::create(dk::DelayTime::create(20.0f * XJUtilities::randomFloat(0.8f, 1.2f)), turn, nullptr));
}

dk::ActionInterval* XJStormFScene::getWindChangeAction() {
    // x is flipped and rescaled by 0.8 to 1.1 on each turn while y is kept: a wind of (50, -10)
    // turns to an x between -55 and -40, with y still -10.
    const dk::Vec2 target(-windTarget_.x * XJUtilities::randomFloat(0.8f, 1.1f), windTarget_.y);
    const float duration = 10.0f * XJUtilities::randomFloat(0.8f, 1.2f);
    auto* turn = dk::Sequence::create(dk::MoveTo::create(duration, target), dk::CallFunc::create([this, target] {
                                          // The turn ends exactly on its target, even when the last
                                          // step and this call share a frame.
                                          windNode_->setPosition(target);
                                          applyWind();
                                          windState_ = windSteady;
                                          windTarget_ = target;
                                          // Leaves that flipLeaves stopped at the turn's start
                                          // begin emitting again from their new edge.
                                          restartParticleSystem(XJParticleManager::kLeave);
                                      }),
                                      nullptr);
    // One of three easings, picked at random, wraps the whole sequence, so the end callback runs
    // once the eased move completes.
    switch (XJUtilities::randomInt(0, 2)) {
        case 0:
            return dk::EaseInOut::create(turn, 2.0f);
        case 1:
            return dk::EaseIn::create(turn, 2.0f);
        default:
            return dk::EaseOut::create(turn, 2.0f);
    }
}

void XJStormFScene::flipLeaves() {
    dk::ParticleSystem* leaves = getOwnedParticleSystem(XJParticleManager::kLeave);
    if (!leaves) return;
    // Stops emission for the turn; restartParticleSystem starts it again when the turn ends.
    leaves->stopSystem();
    // The new wind blows the other way: the leaves come in from the edge it blows from.
    leaves->setPosition(toLayer(windTarget_.x < 0.0f ? VisibleRect::getLeft() : VisibleRect::getRight()));
    // windTarget_ still holds the old wind here, because it changes only when the turn ends: an
    // old x below zero puts the leaves on the left edge, and their angle turns by 180 degrees.
    leaves->setAngle(leaves->getAngle() - 180.0f);
}

void XJStormFScene::restartParticleSystem(const std::string& name) {
    if (dk::ParticleSystem* system = getOwnedParticleSystem(name)) system->resetSystem();
}

void XJStormFScene::update(float) {
    // While the wind is steady there is nothing to copy: the force already holds the last turn's
    // target.
    if (windState_ == windTurning) applyWind();
}

void XJStormFScene::applyWind() {
    if (!stormForce_ || !windNode_) return;
    const dk::Vec2 wind = windNode_->getPosition();
    const dk::Vec2& current = stormForce_->getForce();
    // The match core and the scheduler both call the update each frame: the second call finds
    // everything written already.
    if (wind.x == current.x && wind.y == current.y) return;
    stormForce_->setForce(wind);
    // The rain follows the new wind only while this scene still owns it.
    if (dk::ParticleSystem* rain = getOwnedParticleSystem(XJParticleManager::kRain)) pointRainAlong(rain, wind);
}

void XJStormFScene::pointRainAlong(dk::ParticleSystem* rain, const dk::Vec2& wind) {
    // The drops spin by the negated angle: a wind of (-1, -1) gives an angle of -135 and a spin of
    // 135.
    const float angle = angleOf(wind);
    rain->setAngle(angle);
    rain->setStartSpin(-angle);
    rain->setEndSpin(-angle);
}
