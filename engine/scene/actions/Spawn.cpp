/*
 * Runs two actions side by side under a single progress value. initWithTwoActions pads the shorter
 * member with a Sequence ending in a DelayTime, so both members span the whole duration.
 * startWithTarget, update and stop then forward to both members in the same way. The list factory
 * folds extra actions into left-nested pairs, just as a sequence does.
 */
#include "engine/scene/actions/Spawn.h"

#include <algorithm>
#include <new>

#include "engine/core/base/Log.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/ExtraAction.h"
#include "engine/scene/actions/Sequence.h"

namespace dk {

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
    auto* spawn = new (std::nothrow) Spawn();
    if (!spawn) return nullptr;
    if (!spawn->initWithTwoActions(one, two)) {
        spawn->release();
        return nullptr;
    }
    spawn->autorelease();
    return spawn;
}

Spawn* Spawn::createFromList(FiniteTimeAction* first, const std::vector<FiniteTimeAction*>& more) {
    if (!first) return nullptr;
    // A lone action is paired with an ExtraAction so that every spawn has two members.
    if (more.empty() || !more.front()) return createWithTwoActions(first, ExtraAction::create());
    FiniteTimeAction* previous = first;
    Spawn* result = nullptr;
    for (FiniteTimeAction* action : more) {
        if (!action) break;
        result = createWithTwoActions(previous, action);
        previous = result;
    }
    return result;
}

bool Spawn::initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
    if (!one || !two) {
        log("Spawn::initWithTwoActions error: action is nullptr!");
        return false;
    }
    const float d1 = one->getDuration();
    const float d2 = two->getDuration();
    // The spawn lasts as long as its longer member. With 2 s and 5 s, the 2 s member gets a 3 s
    // delay after it, so at t 0.4 it has just finished.
    initWithDuration(std::max(d1, d2));
    if (d1 > d2) {
        two = Sequence::createWithTwoActions(two, DelayTime::create(d1 - d2));
    } else if (d1 < d2) {
        one = Sequence::createWithTwoActions(one, DelayTime::create(d2 - d1));
    }
    if (!one || !two) return false;  // out of memory
    _one.reset(one);
    _two.reset(two);
    return true;
}

Spawn::~Spawn() = default;

Spawn* Spawn::clone() const {
    if (!_one || !_two) return nullptr;
    return createWithTwoActions(_one->clone(), _two->clone());
}

Spawn* Spawn::reverse() const {
    if (!_one || !_two) return nullptr;
    // Members keep their places rather than swapping, since both run at once; each padded member
    // is reversed as a whole, padding included.
    return createWithTwoActions(_one->reverse(), _two->reverse());
}

void Spawn::startWithTarget(Node* target) {
    if (!target) {
        log("Spawn::startWithTarget error: target is nullptr!");
        return;
    }
    if (!_one || !_two) {
        log("Spawn::startWithTarget error: _one or _two is nullptr!");
        return;
    }
    ActionInterval::startWithTarget(target);
    // Both members start on the same target after the base start.
    _one->startWithTarget(target);
    _two->startWithTarget(target);
}

void Spawn::stop() {
    if (_one) _one->stop();
    if (_two) _two->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    // Both members receive the same t; the padding keeps each member on its own time scale.
    if (_one) _one->update(t);
    if (_two) _two->update(t);
}

}  // namespace dk
