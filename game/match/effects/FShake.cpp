/*
 * Shakes a node for the action's duration. Each frame moves it from its previous random offset to
 * a new one, and stop removes the last offset. create builds an autoreleased action with strengths
 * for each axis, and clone copies those strengths.
 */
#include "game/match/effects/FShake.h"

#include <cstdlib>

#include "engine/scene/Node.h"

namespace {

// A rand() value scaled into [-strength, +strength): rand() runs from 0 to 2^31 - 1.
float offset(float strength) {
    const double unit = static_cast<double>(std::rand()) / 2147483648.0;
    // For example, strength 10 and unit 0.25 give 5 − 10 = −5; unit 0 gives −10.
    return static_cast<float>(strength * 2.0 * unit - strength);
}

}  // namespace

FShake* FShake::create(float duration, float strength) { return create(duration, strength, strength); }

FShake* FShake::create(float duration, float strengthX, float strengthY) {
    auto* shake = new FShake();
    shake->initWithDuration(duration);
    shake->strengthX_ = strengthX;
    shake->strengthY_ = strengthY;
    shake->autorelease();
    return shake;
}

FShake* FShake::clone() { return create(getDuration(), strengthX_, strengthY_); }

void FShake::update(float) {
    if (!_target) return;
    const float ox = offset(strengthX_);
    const float oy = offset(strengthY_);
    const dk::Vec2& p = _target->getPosition();
    // Subtracting the previous offset before adding the new one keeps any other movement the
    // target made during the shake.
    _target->setPosition(p.x - lastOffsetX_ + ox, p.y - lastOffsetY_ + oy);
    lastOffsetX_ = ox;
    lastOffsetY_ = oy;
}

void FShake::stop() {
    if (_target) {
        const dk::Vec2& p = _target->getPosition();
        _target->setPosition(p.x - lastOffsetX_, p.y - lastOffsetY_);
    }
    dk::ActionInterval::stop();
}
