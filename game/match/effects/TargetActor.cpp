/*
 * Builds the pulsing aim-marker node. create allocates without throwing, runs init and
 * autoreleases the node. init adds the target sprite as a child and starts its endless scale
 * pulse.
 */
#include "game/match/effects/TargetActor.h"

#include <new>

#include "engine/core/base/Log.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/ScaleActions.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/sprites/Sprite.h"

TargetActor* TargetActor::create() {
    auto* actor = new (std::nothrow) TargetActor();
    if (!actor) return nullptr;
    // A failed init deletes the node directly, because it is not autoreleased yet.
    if (!actor->init()) {
        delete actor;
        return nullptr;
    }
    actor->autorelease();
    return actor;
}

bool TargetActor::init() {
    if (!dk::Node::init()) return false;
    setAnchorPoint(dk::Vec2(0.5f, 0.5f));
    dk::Sprite* target = dk::Sprite::createWithSpriteFrameName(kTargetFrame);
    if (!target) {
        // Aiming still works without the picture.
        dk::log("TargetActor: sprite frame \"%s\" is not loaded", kTargetFrame);
        // An empty sprite stands in, so target_ and the pulse still exist.
        target = dk::Sprite::create();
        if (!target) return false;
    }
    addChild(target);
    target_ = target;
    // The pulse takes 0.2 s down to scale 0.6 and 0.2 s back to 1, repeated, giving the 0.4 s
    // period.
    auto* pulse = dk::Sequence::create(dk::ScaleTo::create(kPulseHalfPeriod, kPulseScale),
                                       dk::ScaleTo::create(kPulseHalfPeriod, 1.0f), nullptr);
    if (auto* forever = pulse ? dk::RepeatForever::create(pulse) : nullptr) target->runAction(forever);
    return true;
}
