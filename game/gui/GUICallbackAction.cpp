/*
 * Builds and steps a value-driving interval action; create stores the range and the callback only
 * when initWithDuration succeeds.
 */
#include "game/gui/GUICallbackAction.h"

#include <new>

GUICallbackAction* GUICallbackAction::create(Callback callback, float duration, float startValue, float endValue) {
    auto* action = new (std::nothrow) GUICallbackAction();
    if (!action) return nullptr;
    if (action->initWithDuration(duration)) {
        action->start_ = startValue;
        action->end_ = endValue;
        action->callback_ = std::move(callback);
    }
    action->autorelease();
    return action;
}

void GUICallbackAction::update(float t) {
    if (!_target || !callback_) return;
    // Example: from 0 to 100 at t 0.25 the callback gets 25 and 0.25.
    callback_(start_ + (end_ - start_) * t, t);
}
