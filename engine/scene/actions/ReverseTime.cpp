/*
 * Plays a held action backwards by starting and stopping it along with itself and feeding it 1 -
 * t. create hands it a clone of the caller's action, and clone clones the held action again.
 */
#include "engine/scene/actions/ReverseTime.h"

#include <new>

#include "engine/core/base/Log.h"

namespace dk {

ReverseTime* ReverseTime::create(const FiniteTimeAction* action) {
    FiniteTimeAction* copy = action ? action->clone() : nullptr;
    auto* reverse = new (std::nothrow) ReverseTime();
    if (!reverse) return nullptr;
    // A null action, or one whose clone returns null, fails here, and the half-built object is
    // released.
    if (!reverse->initWithAction(copy)) {
        reverse->release();
        return nullptr;
    }
    reverse->autorelease();
    return reverse;
}

bool ReverseTime::initWithAction(FiniteTimeAction* action) {
    if (!action || action == _other) {
        log("ReverseTime::initWithAction error: action is null or action equal to _other");
        return false;
    }
    initWithDuration(action->getDuration());
    _other.reset(action);
    return true;
}

ReverseTime::~ReverseTime() = default;

ReverseTime* ReverseTime::clone() const { return _other ? create(_other) : nullptr; }

FiniteTimeAction* ReverseTime::reverse() const { return _other ? _other->clone() : nullptr; }

void ReverseTime::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (_other) _other->startWithTarget(target);
}

void ReverseTime::stop() {
    if (_other) _other->stop();
    ActionInterval::stop();
}

void ReverseTime::update(float t) {
    // t 0.25 drives the held action at 0.75, so it runs from its end state back to its start.
    if (_other) _other->update(1.0f - t);
}

}  // namespace dk
