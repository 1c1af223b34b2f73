/*
 * Builds animations either from bare sprite frames or from ready-made animation frames. Both paths
 * store the delay per unit and the loop count, collect the entries and sum their delay units into
 * the total that getDuration multiplies by the delay per unit. The create functions return
 * autoreleased objects, or null only when allocation fails.
 */
#include "engine/scene/sprites/Animation.h"

#include <new>

#include "engine/scene/sprites/SpriteFrame.h"

namespace dk {

Animation* Animation::createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delayPerUnit,
                                             std::uint32_t loops) {
    auto* animation = new (std::nothrow) Animation();
    if (!animation) return nullptr;
    animation->initWithSpriteFrames(frames, delayPerUnit, loops);
    animation->autorelease();
    return animation;
}

Animation* Animation::create(const Vector<AnimationFrame*>& frames, float delayPerUnit, std::uint32_t loops) {
    auto* animation = new (std::nothrow) Animation();
    if (!animation) return nullptr;
    animation->initWithAnimationFrames(frames, delayPerUnit, loops);
    animation->autorelease();
    return animation;
}

bool Animation::initWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delayPerUnit, std::uint32_t loops) {
    _delayPerUnit = delayPerUnit;
    _loops = loops;
    for (SpriteFrame* spriteFrame : frames) {
        // Each sprite frame becomes an entry of one delay unit with no user information. Three
        // frames give a total of 3 units, so at 0.1 s per unit one pass lasts 0.3 s.
        AnimationFrame* entry = AnimationFrame::create(spriteFrame, 1.0f, ValueMap());
        // create returns null only when allocation fails; that frame is then left out and adds no
        // units.
        if (!entry) continue;
        _frames.pushBack(entry);
        _totalDelayUnits += 1.0f;
    }
    return true;
}

bool Animation::initWithAnimationFrames(const Vector<AnimationFrame*>& frames, float delayPerUnit,
                                        std::uint32_t loops) {
    _delayPerUnit = delayPerUnit;
    _loops = loops;
    _frames = frames;
    // Null entries stay in the list but add nothing to the total; entries of 1, 2 and 1 units give
    // 4.
    for (const AnimationFrame* frame : _frames) {
        if (frame) _totalDelayUnits += frame->getDelayUnits();
    }
    return true;
}

Animation* Animation::clone() const {
    Animation* copy = create(_frames, _delayPerUnit, _loops);
    // create does not carry the restore flag, so it is copied across here.
    if (copy) copy->_restoreOriginalFrame = _restoreOriginalFrame;
    return copy;
}

}  // namespace dk
