/*
 * Draws a kite sprite on a string from a fixed ground point, animates it and keeps the string
 * attached. initKite must run first: it places the sprite, works out the string's anchor and
 * creates the string node. runAnim then loops sway cycles on the sprite. update, called each
 * frame, redraws the string to getStringEnd, which follows the sprite's position and scale.
 */
#include "game/presentation/fields/XJKite.h"

#include <new>

#include "engine/core/base/Log.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/MoveActions.h"
#include "engine/scene/actions/ScaleActions.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/actions/Spawn.h"
#include "engine/scene/easing/EaseActions.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/support/XJUtilities.h"

XJKite* XJKite::create() {
    // Null when allocation or the base init fails; the sprite and string exist only after
    // initKite.
    auto* kite = new (std::nothrow) XJKite();
    if (!kite) return nullptr;
    if (!kite->init()) {
        delete kite;
        return nullptr;
    }
    kite->autorelease();
    return kite;
}

bool XJKite::initKite(dk::Vec2 position, float scale) {
    dk::Sprite* sprite = dk::Sprite::createWithSpriteFrameName(kFrame);
    if (!sprite) {
        dk::log("XJKite: sprite frame \"%s\" is not loaded", kFrame);
        return false;
    }
    sprite->setPosition(position);
    sprite->setScale(scale);

    // The point on the visible rectangle's bottom edge below the kite, in layer coordinates; d is
    // the kite's height above it. With a zero visible origin, a kite at (300, 500) gives d = 500
    // and an anchor at (-200, 0).
    const dk::Vec2 ground = XJUtilities::subtractVisibleOrigin(dk::Vec2(position.x, VisibleRect::getBottom().y));
    const float d = position.distance(ground);
    stringAnchor_ = position - dk::Vec2(d, d);

    string_ = dk::DrawNode::create(2.0f);
    addChild(string_, 0);
    addChild(sprite, 0);  // after the string, so it is drawn over it
    kite_ = sprite;
    return true;
}

void XJKite::runAnim() {
    if (!kite_) return;
    // n (40 to 70) is both the sway distance in points and the vertical scale in hundredths: n =
    // 50 moves the kite 50 left and up and scales its height by 0.5.
    const float n = static_cast<float>(XJUtilities::randomInt(40, 70));
    const float t = XJUtilities::randomFloat(3.0f, 6.0f);
    const float pause = XJUtilities::randomFloat(0.0f, 1.0f);

    auto* sway = dk::Sequence::create(dk::EaseInOut::create(dk::MoveBy::create(t, dk::Vec2(-n, n)), 2.0f),
                                      dk::DelayTime::create(pause),
                                      dk::EaseInOut::create(dk::MoveBy::create(t, dk::Vec2(n, -n)), 2.0f), nullptr);
    auto* shrink = dk::EaseInOut::create(dk::ScaleBy::create(t, 1.0f, n * 0.01f), 2.0f);
    // The same shrink is followed by its reverse, so each cycle ends at the scale it began with;
    // the sway's two moves cancel the same way, so the kite does not drift.
    auto* tilt = dk::Sequence::create(shrink, dk::DelayTime::create(pause), shrink->reverse(), nullptr);
    auto* cycle = dk::Sequence::create(dk::DelayTime::create(XJUtilities::randomFloat(0.0f, 1.0f)),
                                       dk::Spawn::create(sway, tilt, nullptr),
                                       dk::CallFunc::create([this] { runAnim(); }), nullptr);
    kite_->runAction(cycle);
}

dk::Vec2 XJKite::getStringEnd() const {
    if (!kite_) return dk::Vec2::ZERO;
    const dk::Size size = kite_->getContentSize();
    const dk::Vec2 p = kite_->getPosition();
    // Worked out, the y offset is 0.2 * height * scaleY, so the string's end follows the kite's
    // squash: a height of 100 gives +20 at scaleY 1 and +10 at scaleY 0.5.
    const float k = size.height * (1.0f - kite_->getScaleY()) * 0.2f;
    return dk::Vec2(p.x - 0.3f * size.width * kite_->getScaleX(), p.y + 0.2f * size.height - k);
}

void XJKite::update(float) {
    if (!string_) return;
    // Clearing first keeps only this frame's segment.
    string_->clear();
    string_->drawSegment(stringAnchor_, getStringEnd(), kStringRadius, kStringColor);
}
