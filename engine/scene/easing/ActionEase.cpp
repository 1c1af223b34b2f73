/*
 * Base ease. It wraps one inner interval action and takes on its duration. Start, stop and
 * progress are forwarded to the inner action unchanged; subclasses override update to reshape the
 * progress first.
 */
#include "engine/scene/easing/ActionEase.h"

#include "engine/core/base/Log.h"

namespace dk {

bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action) return false;
    initWithDuration(action->getDuration());
    _inner.reset(action);
    return true;
}

ActionEase::~ActionEase() = default;

void ActionEase::startWithTarget(Node* target) {
    if (!target || !_inner) {
        log("ActionEase::startWithTarget error: target or _inner is nullptr!");
        return;
    }
    ActionInterval::startWithTarget(target);
    // The inner action starts on the same target, after the base start.
    _inner->startWithTarget(target);
}

void ActionEase::stop() {
    if (_inner) _inner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    if (_inner) _inner->update(t);
}

}  // namespace dk
