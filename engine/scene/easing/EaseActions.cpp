/*
 * Implements the concrete eases: each update passes t through one dk::easing curve before
 * forwarding it to the inner action. Every create follows the same steps: allocate, initWithAction
 * with the inner action, store the curve parameter, then autorelease. A failed init releases the
 * object and returns null. clone and reverse build a new ease around a clone or reverse of the
 * inner action, which the helpers cast back to ActionInterval.
 */
#include "engine/scene/easing/EaseActions.h"

#include <new>

#include "engine/scene/easing/Easing.h"

namespace dk {

namespace {

ActionInterval* cloneOf(const ActionInterval* inner) {
    // The dynamic_cast yields null when the clone is not an interval action; the following create
    // then fails and returns null.
    return inner ? dynamic_cast<ActionInterval*>(inner->clone()) : nullptr;
}

ActionInterval* reverseOf(const ActionInterval* inner) {
    // Same as cloneOf, but for the reverse; a null or non-interval reverse ends up as a null ease.
    return inner ? dynamic_cast<ActionInterval*>(inner->reverse()) : nullptr;
}

}  // namespace

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    auto* ease = new (std::nothrow) EaseIn();
    if (!ease) return nullptr;
    // initWithAction copies the inner action's duration and stores the action; a null inner action
    // fails here.
    if (!ease->initWithAction(action)) {
        ease->release();
        return nullptr;
    }
    // The rate is stored as given, with no range check.
    ease->_rate = rate;
    ease->autorelease();
    return ease;
}

EaseIn* EaseIn::clone() const { return _inner ? create(cloneOf(_inner), _rate) : nullptr; }

// A reciprocal rate undoes the power: rate 3 reverses to rate 1/3, so t cubed becomes a cube root.
EaseIn* EaseIn::reverse() const { return _inner ? EaseIn::create(reverseOf(_inner), 1.0f / _rate) : nullptr; }

void EaseIn::update(float t) {
    // With rate 2, t 0.5 reaches the inner action as 0.25, so the inner action starts slowly.
    if (_inner) _inner->update(easing::powerIn(t, _rate));
}

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    auto* ease = new (std::nothrow) EaseOut();
    if (!ease) return nullptr;
    if (!ease->initWithAction(action)) {
        ease->release();
        return nullptr;
    }
    ease->_rate = rate;
    ease->autorelease();
    return ease;
}

EaseOut* EaseOut::clone() const { return _inner ? create(cloneOf(_inner), _rate) : nullptr; }

EaseOut* EaseOut::reverse() const { return _inner ? EaseOut::create(reverseOf(_inner), 1.0f / _rate) : nullptr; }

void EaseOut::update(float t) {
    // powerOut raises t to 1/rate, so with rate 2, t 0.25 reaches the inner action as 0.5: fast
    // early, slow late.
    if (_inner) _inner->update(easing::powerOut(t, _rate));
}

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) {
    auto* ease = new (std::nothrow) EaseInOut();
    if (!ease) return nullptr;
    if (!ease->initWithAction(action)) {
        ease->release();
        return nullptr;
    }
    ease->_rate = rate;
    ease->autorelease();
    return ease;
}

EaseInOut* EaseInOut::clone() const { return _inner ? create(cloneOf(_inner), _rate) : nullptr; }

EaseInOut* EaseInOut::reverse() const { return _inner ? EaseInOut::create(reverseOf(_inner), 1.0f / _rate) : nullptr; }

void EaseInOut::update(float t) {
    // Both halves meet at t 0.5 with the value 0.5, whatever the rate.
    if (_inner) _inner->update(easing::powerInOut(t, _rate));
}

EaseElasticIn* EaseElasticIn::create(ActionInterval* action, float period) {
    auto* ease = new (std::nothrow) EaseElasticIn();
    if (!ease) return nullptr;
    if (!ease->initWithAction(action)) {
        ease->release();
        return nullptr;
    }
    // The period must be nonzero, because the elastic curves divide by it.
    ease->_period = period;
    ease->autorelease();
    return ease;
}

EaseElasticIn* EaseElasticIn::clone() const { return _inner ? create(cloneOf(_inner), _period) : nullptr; }

ActionEase* EaseElasticIn::reverse() const {
    // The partner curve is this one turned about the centre: elasticOut(t) equals 1 - elasticIn(1
    // - t), so the pair also plays well in reverse.
    return _inner ? EaseElasticOut::create(reverseOf(_inner), _period) : nullptr;
}

void EaseElasticIn::update(float t) {
    if (_inner) _inner->update(easing::elasticIn(t, _period));
}

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) {
    auto* ease = new (std::nothrow) EaseElasticOut();
    if (!ease) return nullptr;
    if (!ease->initWithAction(action)) {
        ease->release();
        return nullptr;
    }
    ease->_period = period;
    ease->autorelease();
    return ease;
}

EaseElasticOut* EaseElasticOut::clone() const { return _inner ? create(cloneOf(_inner), _period) : nullptr; }

ActionEase* EaseElasticOut::reverse() const {
    return _inner ? EaseElasticIn::create(reverseOf(_inner), _period) : nullptr;
}

void EaseElasticOut::update(float t) {
    if (_inner) _inner->update(easing::elasticOut(t, _period));
}

EaseBackIn* EaseBackIn::create(ActionInterval* action) {
    auto* ease = new (std::nothrow) EaseBackIn();
    if (!ease) return nullptr;
    if (!ease->initWithAction(action)) {
        ease->release();
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

EaseBackIn* EaseBackIn::clone() const { return _inner ? create(cloneOf(_inner)) : nullptr; }

ActionEase* EaseBackIn::reverse() const { return _inner ? EaseBackOut::create(reverseOf(_inner)) : nullptr; }

void EaseBackIn::update(float t) {
    // backIn dips below 0 early on, so the inner action briefly receives a negative t.
    if (_inner) _inner->update(easing::backIn(t));
}

EaseBackOut* EaseBackOut::create(ActionInterval* action) {
    auto* ease = new (std::nothrow) EaseBackOut();
    if (!ease) return nullptr;
    if (!ease->initWithAction(action)) {
        ease->release();
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

EaseBackOut* EaseBackOut::clone() const { return _inner ? create(cloneOf(_inner)) : nullptr; }

// backOut(t) equals 1 - backIn(1 - t), which makes the two curves mirror images.
ActionEase* EaseBackOut::reverse() const { return _inner ? EaseBackIn::create(reverseOf(_inner)) : nullptr; }

void EaseBackOut::update(float t) {
    // backOut rises above 1 before settling (about 1.08 at t 0.7), so the inner action briefly
    // receives t past its end.
    if (_inner) _inner->update(easing::backOut(t));
}

EaseBounceIn* EaseBounceIn::create(ActionInterval* action) {
    auto* ease = new (std::nothrow) EaseBounceIn();
    if (!ease) return nullptr;
    if (!ease->initWithAction(action)) {
        ease->release();
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

EaseBounceIn* EaseBounceIn::clone() const { return _inner ? create(cloneOf(_inner)) : nullptr; }

ActionEase* EaseBounceIn::reverse() const { return _inner ? EaseBounceOut::create(reverseOf(_inner)) : nullptr; }

void EaseBounceIn::update(float t) {
    // bounceIn mirrors bounceCurve, so the bounces come at the start instead of the end.
    if (_inner) _inner->update(easing::bounceIn(t));
}

EaseBounceOut* EaseBounceOut::create(ActionInterval* action) {
    auto* ease = new (std::nothrow) EaseBounceOut();
    if (!ease) return nullptr;
    if (!ease->initWithAction(action)) {
        ease->release();
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

EaseBounceOut* EaseBounceOut::clone() const { return _inner ? create(cloneOf(_inner)) : nullptr; }

ActionEase* EaseBounceOut::reverse() const { return _inner ? EaseBounceIn::create(reverseOf(_inner)) : nullptr; }

void EaseBounceOut::update(float t) {
    // The bounces come at the end, with the first impact at t = 1/2.75.
    if (_inner) _inner->update(easing::bounceOut(t));
}

}  // namespace dk
