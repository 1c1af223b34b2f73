/*
 * Makes autoreleased frames that carry only a rectangle; a clone is a new frame with the same
 * rectangle.
 */
#include "engine/scene/SpriteFrame.h"

#include <new>

namespace dk {

SpriteFrame* SpriteFrame::create(const Rect& rect) {
    auto* frame = new (std::nothrow) SpriteFrame();
    if (!frame) return nullptr;
    frame->_rect = rect;
    frame->autorelease();
    return frame;
}

SpriteFrame* SpriteFrame::clone() const { return create(_rect); }

}  // namespace dk
