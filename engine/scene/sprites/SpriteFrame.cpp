/*
 * Builds sprite frames: the pixel values given are stored as they are, divided once by the
 * director's content scale factor to get the point values, and the anchor starts out unset.
 */
#include "engine/scene/sprites/SpriteFrame.h"

#include <cmath>
#include <limits>
#include <new>

#include "engine/core/Director.h"
#include "engine/renderer/Texture2D.h"

namespace dk {

namespace {
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

float contentScaleFactor() {
    const float f = Director::getInstance()->getContentScaleFactor();
    // A factor of zero or below is read as 1, so the divisions below never divide by zero or flip
    // signs.
    return f > 0.0f ? f : 1.0f;
}
}  // namespace

// NaN is the unset marker that hasAnchorPoint looks for.
SpriteFrame::SpriteFrame() : _anchorPoint(kNaN, kNaN) {}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                            const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
    auto* frame = new (std::nothrow) SpriteFrame();
    if (!frame) return nullptr;
    frame->initWithTexture(texture, rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    frame->autorelease();
    return frame;
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                  const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
    _texture.reset(texture);
    _rectInPixels = rectInPixels;
    _rotated = rotated;
    _offsetInPixels = offsetInPixels;
    _originalSizeInPixels = originalSizeInPixels;
    const float f = contentScaleFactor();
    // With a factor of 2, a 100 by 50 pixel rectangle at (20, 10) becomes 50 by 25 points at (10,
    // 5).
    _rect = Rect(rectInPixels.origin.x / f, rectInPixels.origin.y / f, rectInPixels.size.width / f,
                 rectInPixels.size.height / f);
    _offset = Vec2(offsetInPixels.x / f, offsetInPixels.y / f);
    _originalSize = Size(originalSizeInPixels.width / f, originalSizeInPixels.height / f);
    // Re-initialising clears any anchor given before.
    _anchorPoint = Vec2(kNaN, kNaN);
    return true;
}

SpriteFrame::~SpriteFrame() = default;

SpriteFrame* SpriteFrame::clone() const {
    SpriteFrame* copy = createWithTexture(_texture, _rectInPixels, _rotated, _offsetInPixels, _originalSizeInPixels);
    if (copy) copy->setPolygonInfo(_polygonInfo);
    return copy;
}

// Only x is tested, since setAnchorPoint writes both components together.
bool SpriteFrame::hasAnchorPoint() const { return !std::isnan(_anchorPoint.x); }

}  // namespace dk
