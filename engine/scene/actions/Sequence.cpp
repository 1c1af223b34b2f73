/*
 * Builds and runs a two-member sequence. The factories fold any number of actions into left-nested
 * pairs, and initWithTwoActions adds the two durations together. startWithTarget works out the
 * split point, then update maps the overall progress onto whichever member owns it. When the
 * progress crosses the split, update finishes or rewinds the other member. _last records which
 * member was updated last, so startWithTarget has to run before update.
 */
#include "engine/scene/actions/Sequence.h"

#include <cfloat>
#include <new>

#include "engine/core/base/Log.h"
#include "engine/scene/actions/ExtraAction.h"

namespace dk {

// On a failed init the new object is released rather than autoreleased; on success the caller gets
// an autoreleased object.
Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    auto* sequence = new (std::nothrow) Sequence();
    if (!sequence) return nullptr;
    if (!sequence->initWithTwoActions(first, second)) {
        sequence->release();
        return nullptr;
    }
    sequence->autorelease();
    return sequence;
}

Sequence* Sequence::createFromList(FiniteTimeAction* first, const std::vector<FiniteTimeAction*>& more) {
    if (!first) return nullptr;
    // With no further action, or a null first entry in more, the single action is paired with an
    // ExtraAction so that every sequence has two members.
    if (more.empty() || !more.front()) return createWithTwoActions(first, ExtraAction::create());
    FiniteTimeAction* previous = first;
    Sequence* result = nullptr;
    // Each pass wraps the sequence built so far with the next action: for (a, b, c) it builds (a,
    // b), then ((a, b), c). A null entry ends the fold early.
    for (FiniteTimeAction* action : more) {
        if (!action) break;
        result = createWithTwoActions(previous, action);
        previous = result;
    }
    return result;
}

Sequence* Sequence::create(const Vector<FiniteTimeAction*>& actions) {
    auto* sequence = new (std::nothrow) Sequence();
    if (!sequence) return nullptr;
    if (!sequence->init(actions)) {
        sequence->release();
        return nullptr;
    }
    sequence->autorelease();
    return sequence;
}

bool Sequence::init(const Vector<FiniteTimeAction*>& actions) {
    const std::size_t count = actions.size();
    if (count == 0) return false;
    if (count == 1) return initWithTwoActions(actions.at(0), ExtraAction::create());
    FiniteTimeAction* previous = actions.at(0);
    // For a, b, c, d the loop builds ((a, b), c), and this object becomes the pair of that with d.
    for (std::size_t i = 1; i + 1 < count; ++i) previous = createWithTwoActions(previous, actions.at(i));
    return initWithTwoActions(previous, actions.at(count - 1));
}

bool Sequence::initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    if (!first || !second) {
        log("Sequence::initWithTwoActions error: action is nullptr!!");
        return false;
    }
    // The members run back to back, so 2 s and 3 s give a 5 s sequence.
    initWithDuration(first->getDuration() + second->getDuration());
    _actions[0].reset(first);
    _actions[1].reset(second);
    return true;
}

Sequence::~Sequence() = default;

Sequence* Sequence::clone() const {
    if (!_actions[0] || !_actions[1]) return nullptr;
    return createWithTwoActions(_actions[0]->clone(), _actions[1]->clone());
}

Sequence* Sequence::reverse() const {
    if (!_actions[0] || !_actions[1]) return nullptr;
    // Reversing swaps the order as well as reversing each member, so (a, b) becomes (reverse of b,
    // reverse of a).
    return createWithTwoActions(_actions[1]->reverse(), _actions[0]->reverse());
}

void Sequence::startWithTarget(Node* target) {
    if (!target) {
        log("Sequence::startWithTarget error: target is nullptr!");
        return;
    }
    if (!_actions[0] || !_actions[1]) {
        log("Sequence::startWithTarget error: _actions[0] or _actions[1] is nullptr!");
        return;
    }
    // _split is the first member's share of the progress: 2 s out of 5 s gives 0.4. A zero-length
    // first member gives 0, and a zero total duration leaves _split unchanged.
    if (_duration > FLT_EPSILON) {
        const float firstDuration = _actions[0]->getDuration();
        _split = firstDuration > FLT_EPSILON ? firstDuration / _duration : 0.0f;
    }
    ActionInterval::startWithTarget(target);
    // Reset after the base start so that each run begins with no member started.
    _last = -1;
}

void Sequence::stop() {
    // Only the member that is currently running needs stopping.
    if (_last != -1 && _actions[_last]) _actions[_last]->stop();
    ActionInterval::stop();
}

void Sequence::update(float t) {
    if (!_actions[0] || !_actions[1]) return;
    int found = 0;
    float newT = 0.0f;
    // Progress below the split belongs to the first member, rescaled to its own 0 to 1: with a
    // split of 0.4, t 0.2 gives 0.5.
    if (t < _split) {
        found = 0;
        newT = _split != 0.0f ? t / _split : 1.0f;
        // The second member is set back to its start and stopped before the first member takes
        // over again.
        if (_last == 1) {
            // Time ran backwards past the split.
            _actions[1]->update(0.0f);
            _actions[1]->stop();
        }
    } else {
        found = 1;
        // Past the split the remainder is rescaled: with a split of 0.4, t 0.7 gives (0.7 - 0.4) /
        // 0.6 = 0.5. A split of exactly 1 pins the second member at its end.
        newT = _split == 1.0f ? 1.0f : (t - _split) / (1.0f - _split);
        if (_last == -1) {
            // The first member was jumped over: it still runs to its end.
            _actions[0]->startWithTarget(_target);
            _actions[0]->update(1.0f);
            _actions[0]->stop();
        } else if (_last == 0) {
            // Crossing the split finishes the first member at 1 so that its end state is applied
            // before the second member starts.
            _actions[0]->update(1.0f);
            _actions[0]->stop();
        }
    }
    // A member that is still current and already done is not updated again.
    if (found == _last && _actions[found]->isDone()) return;
    // A member is started only at the moment of switching to it.
    if (found != _last) _actions[found]->startWithTarget(_target);
    _actions[found]->update(newT);
    _last = found;
}

}  // namespace dk
