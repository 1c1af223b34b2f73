/*
 * Fades a node's opacity linearly from the value it has when the action starts to a target byte.
 * FadeIn fixes that target at 255 and FadeOut fixes it at 0, and each one reverses into the other.
 * A reversed fade holds its counterpart and, at its own start, takes as its target the opacity the
 * counterpart recorded at its last start. The counterpart therefore has to run first; until then
 * it still holds its initial 0.
 */
#include "engine/scene/actions/FadeActions.h"

#include <new>

#include "engine/scene/Node.h"

namespace dk {

bool FadeTo::initWithDuration(float duration, std::uint8_t opacity) {
    ActionInterval::initWithDuration(duration);
    _toOpacity = opacity;
    return true;
}

FadeTo* FadeTo::create(float duration, std::uint8_t opacity) {
    auto* action = new (std::nothrow) FadeTo();
    if (!action) return nullptr;
    action->initWithDuration(duration, opacity);
    action->autorelease();
    return action;
}

FadeTo* FadeTo::clone() const { return create(_duration, _toOpacity); }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _fromOpacity = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!_target) return;
    // Linear blend: from 200 to 0 at t 0.25 gives 200 + (-200)(0.25) = 150. A fraction such as
    // 127.5 is truncated to 127 by the int cast.
    const float value =
        static_cast<float>(_fromOpacity) + (static_cast<float>(_toOpacity) - static_cast<float>(_fromOpacity)) * t;
    _target->setOpacity(static_cast<std::uint8_t>(static_cast<int>(value)));
}

FadeIn* FadeIn::create(float duration) {
    auto* action = new (std::nothrow) FadeIn();
    if (!action) return nullptr;
    action->initWithDuration(duration, 255);
    action->autorelease();
    return action;
}

FadeIn::~FadeIn() = default;

FadeIn* FadeIn::clone() const { return create(_duration); }

FadeTo* FadeIn::reverse() const {
    FadeOut* action = FadeOut::create(_duration);
    // The reversed fade reads this one's start opacity when it starts, so it holds a reference.
    if (action) action->setReverseAction(const_cast<FadeIn*>(this));
    return action;
}

// Retains the counterpart through the RefPtr. The const_cast in reverse is needed because reverse
// is const while this takes a non-const pointer.
void FadeIn::setReverseAction(FadeTo* action) { _reverseAction.reset(action); }

void FadeIn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The target is recomputed on every start, so a reversed fade follows whatever opacity its
    // counterpart started from most recently.
    _toOpacity = _reverseAction ? fromOpacityOf(_reverseAction) : 255;
    if (target) _fromOpacity = target->getOpacity();
}

FadeOut* FadeOut::create(float duration) {
    auto* action = new (std::nothrow) FadeOut();
    if (!action) return nullptr;
    action->initWithDuration(duration, 0);
    action->autorelease();
    return action;
}

FadeOut::~FadeOut() = default;

FadeOut* FadeOut::clone() const { return create(_duration); }

FadeTo* FadeOut::reverse() const {
    FadeIn* action = FadeIn::create(_duration);
    if (action) action->setReverseAction(const_cast<FadeOut*>(this));
    return action;
}

void FadeOut::setReverseAction(FadeTo* action) { _reverseAction.reset(action); }

void FadeOut::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _toOpacity = _reverseAction ? fromOpacityOf(_reverseAction) : 0;
    if (target) _fromOpacity = target->getOpacity();
}

}  // namespace dk
