/*
 * Builds the cheer node around one hidden sprite at the middle of the visible screen and replays
 * its animation on demand. create runs init and returns null when the frame is missing. resetAnim
 * uses the sprite without a null check, so it needs a node that init completed.
 */
#include "game/match/effects/XJYeeHawAnim.h"

#include <new>

#include "engine/core/base/Log.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/FadeActions.h"
#include "engine/scene/actions/RotateActions.h"
#include "engine/scene/actions/ScaleActions.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/actions/Spawn.h"
#include "engine/scene/easing/EaseActions.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/support/XJUtilities.h"

XJYeeHawAnim* XJYeeHawAnim::create() {
    auto* anim = new (std::nothrow) XJYeeHawAnim();
    if (!anim) return nullptr;
    if (!anim->init()) {
        // The node was not yet autoreleased, so nothing else holds it and it is deleted here.
        delete anim;
        return nullptr;
    }
    anim->autorelease();
    return anim;
}

XJYeeHawAnim::~XJYeeHawAnim() = default;

bool XJYeeHawAnim::init() {
    if (!dk::Node::init()) return false;
    dk::Sprite* sprite = dk::Sprite::createWithSpriteFrameName(kFrame);
    if (!sprite) {
        dk::log("XJYeeHawAnim: sprite frame \"%s\" is not loaded", kFrame);
        return false;
    }
    // The centre of the visible rectangle is taken relative to the visible origin before it is
    // used as a position in this node.
    sprite->setPosition(XJUtilities::subtractVisibleOrigin(VisibleRect::getCenter()));
    sprite->setVisible(false);
    addChild(sprite);
    sprite_ = sprite;
    return true;
}

void XJYeeHawAnim::resetAnim() {
    dk::Sprite* sprite = sprite_;
    // Stopping first cuts short a running cheer; scale, opacity and rotation are reset so each
    // play starts unseen at 10 degrees.
    sprite->stopAllActions();
    sprite->setScale(0.0f);
    sprite->setOpacity(0);
    sprite->setVisible(true);
    sprite->setRotation(10.0f);

    // Grows to 1.2 with a settling ease, holds, then shoots up out of sight and is hidden at 0.7 s.
    auto* grow = dk::Sequence::create(dk::EaseOut::create(dk::ScaleTo::create(0.2f, 1.2f), 3.0f),
                                      dk::DelayTime::create(0.2f), dk::ScaleTo::create(0.3f, 40.0f),
                                      dk::CallFunc::create([sprite] { sprite->setVisible(false); }), nullptr);
    // The fade lasts 0.55 s, so the picture is fully transparent 0.15 s before the grow sequence
    // hides it at 0.7 s.
    auto* fade = dk::Sequence::create(dk::FadeIn::create(0.2f), dk::DelayTime::create(0.2f), dk::FadeOut::create(0.15f),
                                      nullptr);
    // The turn from 10 to -10 degrees ends at 0.4 s; the spawn lasts as long as its longest part,
    // 0.7 s.
    auto* turn = dk::EaseIn::create(dk::RotateTo::create(0.4f, -10.0f), 3.0f);
    // If the spawn cannot be built, the sprite stays visible at scale 0 and opacity 0, so nothing
    // shows.
    if (auto* cheer = dk::Spawn::create(grow, fade, turn, nullptr)) sprite->runAction(cheer);
}
