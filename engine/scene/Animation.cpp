/*
 * create copies the frame list, adds every frame's delay units to the animation's total, and
 * autoreleases the result. clone builds a new animation from the same frames, delay and loops,
 * then copies the restore flag, which create does not take.
 */
#include "engine/scene/Animation.h"

#include <new>

namespace dk {

Animation* Animation::create(const Vector<AnimationFrame*>& frames, float delayPerUnit, std::uint32_t loops) {
    auto* animation = new (std::nothrow) Animation();
    if (!animation) return nullptr;
    animation->_frames = frames;
    animation->_delayPerUnit = delayPerUnit;
    animation->_loops = loops;
    for (const AnimationFrame* frame : frames) animation->_totalDelayUnits += frame->getDelayUnits();
    animation->autorelease();
    return animation;
}

Animation* Animation::clone() const {
    Animation* copy = create(_frames, _delayPerUnit, _loops);
    if (copy) copy->_restoreOriginalFrame = _restoreOriginalFrame;
    return copy;
}

}  // namespace dk
