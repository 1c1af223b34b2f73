/*
 * Creates, initialises and clones single animation entries. The sprite frame is held through a
 * RefPtr, so setting it holds the new frame and lets go of the old one.
 */
#include "engine/scene/sprites/AnimationFrame.h"

#include <new>

#include "engine/scene/sprites/SpriteFrame.h"

namespace dk {

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo) {
    auto* frame = new (std::nothrow) AnimationFrame();
    if (!frame) return nullptr;
    frame->initWithSpriteFrame(spriteFrame, delayUnits, userInfo);
    frame->autorelease();
    return frame;
}

bool AnimationFrame::initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo) {
    setSpriteFrame(spriteFrame);
    _delayUnits = delayUnits;
    _userInfo = userInfo;
    return true;
}

AnimationFrame::~AnimationFrame() = default;

AnimationFrame* AnimationFrame::clone() const {
    // A null sprite frame clones to null, and create copies the user information into the clone.
    return create(_spriteFrame ? _spriteFrame->clone() : nullptr, _delayUnits, _userInfo);
}

void AnimationFrame::setSpriteFrame(SpriteFrame* frame) {
    // Giving back the frame already held leaves the pointer untouched.
    if (frame == _spriteFrame) return;
    _spriteFrame.reset(frame);
}

}  // namespace dk
