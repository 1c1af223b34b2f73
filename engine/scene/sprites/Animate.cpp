/*
 * Steps a Sprite target through an Animation's frames over the action's duration.
 * initWithAnimation sets the duration to one loop times the loop count and records each frame's
 * start as a fraction of one loop in _splitTimes. update maps the action's progress to a loop
 * number and a position within the loop, then shows, in order, every frame from _nextFrame whose
 * start has been reached. It sends a custom event for frames that carry user info. startWithTarget
 * saves the sprite's frame when the animation asks for a restore, and stop puts that frame back.
 */
#include "engine/scene/sprites/Animate.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/core/events/EventCustom.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/scene/sprites/Animation.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteFrame.h"

namespace dk {

namespace {
// The name of the custom event sent when a frame with user info is shown.
constexpr const char* kFrameDisplayedEvent = "DKAnimationFrameDisplayedNotification";
}

Animate::Animate() = default;

// A failed init releases the new action and returns null.
Animate* Animate::create(Animation* animation) {
    auto* action = new (std::nothrow) Animate();
    if (!action) return nullptr;
    if (!action->initWithAnimation(animation)) {
        action->release();
        return nullptr;
    }
    action->autorelease();
    return action;
}

// For frames with 1, 2 and 1 delay units, which total 4, the split times come out as 0, 0.25 and
// 0.75, each frame's accumulated units divided by the total.
bool Animate::initWithAnimation(Animation* animation) {
    if (!animation) {
        log("Animate::initWithAnimation: argument Animation must be non-nullptr");
        return false;
    }
    const float singleDuration = animation->getDuration();
    initWithDuration(singleDuration * static_cast<float>(animation->getLoops()));
    _nextFrame = 0;
    _animation.reset(animation);
    _originalFrame = nullptr;
    _executedLoops = 0;

    const Vector<AnimationFrame*>& frames = animation->getFrames();
    _splitTimes.clear();
    _splitTimes.reserve(frames.size());
    const float unit = singleDuration / animation->getTotalDelayUnits();
    float accumulated = 0.0f;
    for (const AnimationFrame* frame : frames) {
        _splitTimes.push_back((unit * accumulated) / singleDuration);
        accumulated += frame->getDelayUnits();
    }
    return true;
}

Animate::~Animate() = default;

// Clones the animation, so the copy shares no frame list and starts with fresh state.
Animate* Animate::clone() const { return _animation ? create(_animation->clone()) : nullptr; }

// Clones each frame in reverse order, keeping the delay per unit, the loop count and the restore
// flag; any failed clone returns null.
Animate* Animate::reverse() const {
    if (!_animation) return nullptr;
    const Vector<AnimationFrame*>& frames = _animation->getFrames();
    Vector<AnimationFrame*> reversed(frames.size());
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        AnimationFrame* copy = (*it)->clone();
        if (!copy) return nullptr;
        reversed.pushBack(copy);
    }
    Animation* animation = Animation::create(reversed, _animation->getDelayPerUnit(), _animation->getLoops());
    if (!animation) return nullptr;
    animation->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
    return create(animation);
}

// The state is reset so that a reused action replays from the first frame and the first loop.
void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _originalFrame = nullptr;
    auto* sprite = dynamic_cast<Sprite*>(target);
    if (_animation->getRestoreOriginalFrame() && sprite) _originalFrame.reset(sprite->getSpriteFrame());
    _nextFrame = 0;
    _executedLoops = 0;
}

// The blend function is read before the frame change and written back afterwards, so the sprite
// keeps its blending.
void Animate::stop() {
    auto* sprite = dynamic_cast<Sprite*>(_target);
    if (_animation->getRestoreOriginalFrame() && sprite) {
        const BlendFunc blend = sprite->getBlendFunc();
        sprite->setSpriteFrame(_originalFrame);
        sprite->setBlendFunc(blend);
    }
    ActionInterval::stop();
}

// With 3 loops and t = 0.5, loopTime is 1.5, so loop 1 exceeds 0 executed loops and the frames
// restart, and t becomes 0.5 within the loop. _executedLoops rises by at most one per call. At t =
// 1 the loop maths is skipped, so every remaining frame is shown.
void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(_target);
    if (!sprite) return;
    if (t < 1.0f) {
        const float loopTime = t * static_cast<float>(_animation->getLoops());
        // Clamped before the conversion: rounding can make loopTime reach the loop count.
        const auto loopNumber = static_cast<std::uint32_t>(std::min<double>(loopTime, UINT32_MAX));
        if (loopNumber > _executedLoops) {
            _nextFrame = 0;
            ++_executedLoops;
        }
        t = std::fmod(loopTime, 1.0f);
    }
    // Bounded by the split times too: frames added after this action was made have none.
    const Vector<AnimationFrame*>& frames = _animation->getFrames();
    // A large step shows each passed frame in turn, so every skipped frame's event still fires.
    for (int i = _nextFrame; static_cast<std::size_t>(i) < std::min(frames.size(), _splitTimes.size()); ++i) {
        if (_splitTimes[static_cast<std::size_t>(i)] > t) break;
        AnimationFrame* frame = frames.at(static_cast<std::size_t>(i));
        if (!frame) break;  // a frame listener emptied the animation
        const BlendFunc blend = sprite->getBlendFunc();
        _currentFrameIndex = i;
        sprite->setSpriteFrame(frame->getSpriteFrame());
        sprite->setBlendFunc(blend);
        if (!frame->getUserInfo().empty()) {
            // The event is created once and reused; the info it carries points at the frame's user
            // info for the duration of the dispatch.
            if (!_frameDisplayedEvent)
                _frameDisplayedEvent = RefPtr<EventCustom>::adopt(new (std::nothrow) EventCustom(kFrameDisplayedEvent));
            if (_frameDisplayedEvent) {
                _frameDisplayedEventInfo.target = sprite;
                _frameDisplayedEventInfo.userInfo = &frame->getUserInfo();
                _frameDisplayedEvent->setUserData(&_frameDisplayedEventInfo);
                Director::getInstance()->getEventDispatcher()->dispatchEvent(_frameDisplayedEvent);
            }
        }
        // Advancing _nextFrame stops later calls from showing the same frame again within this
        // loop.
        _nextFrame = i + 1;
    }
}

}  // namespace dk
