/*
 * Builds nine-slice sprites and turns cap insets into the underlying sprite's centre rectangle. An
 * init form runs dropSlicing, then the matching Sprite init, then setupSlicing, which takes the
 * texture's nine-patch insets when it has them and the given ones otherwise. setCapInsets stores
 * the four inset distances. While slicing and not drawn as a polygon, it also maps the insets from
 * the untrimmed picture into the trimmed texture rectangle. The per-side setters and
 * setRenderingType reapply those stored distances through applyStoredInsets.
 */
#include "engine/widgets/Scale9Sprite.h"

#include <algorithm>
#include <new>

#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/sprites/SpriteBatchNode.h"
#include "engine/scene/sprites/SpriteFrame.h"

namespace dk::ui {

namespace {

float contentScaleFactor() {
    const float f = Director::getInstance()->getContentScaleFactor();
    // A zero or negative factor counts as 1, so scaled frames never collapse to nothing.
    return f > 0.0f ? f : 1.0f;
}

// A sprite frame takes pixels; the rectangles here are in points.
SpriteFrame* frameInPixels(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                           const Size& originalSize) {
    // Example: factor 2 turns rect (10, 10, 50, 20) into (20, 20, 100, 40); offset and original
    // size are doubled the same way.
    const float f = contentScaleFactor();
    return SpriteFrame::createWithTexture(
        texture, Rect(rect.origin.x * f, rect.origin.y * f, rect.size.width * f, rect.size.height * f), rotated,
        Vec2(offset.x * f, offset.y * f), Size(originalSize.width * f, originalSize.height * f));
}

}  // namespace

// ---- creation ----

Scale9Sprite* Scale9Sprite::create() {
    auto* sprite = new (std::nothrow) Scale9Sprite();
    if (sprite && sprite->init()) {
        sprite->autorelease();
        return sprite;
    }
    // A sprite whose init failed was never autoreleased, so it is deleted here; deleting null does
    // nothing.
    delete sprite;
    return nullptr;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    auto* sprite = new (std::nothrow) Scale9Sprite();
    if (sprite && sprite->initWithSpriteFrameName(name, capInsets)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name) {
    Scale9Sprite* sprite = createWithSpriteFrameName(name, Rect::ZERO);
    if (!sprite) log("Could not allocate Scale9Sprite()");
    return sprite;
}

// ---- the sprite's init forms ----

bool Scale9Sprite::init() {
    dropSlicing();
    const bool result = Sprite::init();
    setupSlicing(getTexture(), Rect::ZERO);
    return result;
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name) {
    return initWithSpriteFrameName(name, Rect::ZERO);
}

bool Scale9Sprite::initWithFile(const std::string& file) { return initWithFile(Rect::ZERO, file); }

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect) {
    dropSlicing();
    const bool result = Sprite::initWithFile(file, rect);
    setupSlicing(getTexture(), Rect::ZERO);
    return result;
}

// ---- init forms with cap insets ----

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets) {
    dropSlicing();
    // A zero rect loads the whole file instead of an empty region.
    const bool result = rect.equals(Rect::ZERO) ? Sprite::initWithFile(file) : Sprite::initWithFile(file, rect);
    setupSlicing(getTexture(), capInsets);
    return result;
}

bool Scale9Sprite::initWithFile(const Rect& capInsets, const std::string& file) {
    dropSlicing();
    const bool result = Sprite::initWithFile(file);
    setupSlicing(getTexture(), capInsets);
    return result;
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    dropSlicing();
    const bool result = Sprite::initWithSpriteFrame(frame);
    setupSlicing(getTexture(), capInsets);
    return result;
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    dropSlicing();
    const bool result = Sprite::initWithSpriteFrameName(name);
    setupSlicing(getTexture(), capInsets);
    return result;
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets) {
    // A zero rect shows the whole texture, so the untrimmed size is the texture's as well.
    Rect shown = rect;
    // Example: a 64x32 texture turns a zero rect into (0, 0, 64, 32), which also becomes the
    // original size.
    if (sprite && shown.equals(Rect::ZERO) && sprite->getTexture()) shown.size = sprite->getTexture()->getContentSize();
    return init(sprite, shown, rotated, Vec2::ZERO, shown.size, capInsets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, const Rect& capInsets) {
    return init(sprite, rect, false, capInsets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize,
                        const Rect& capInsets) {
    dropSlicing();
    if (!sprite) {
        const bool result = Sprite::initWithTexture(nullptr, rect, rotated);
        // Without a sprite there is no texture to read nine-patch insets from, so setupSlicing is
        // skipped. The given insets apply unless the sprite is already marked nine-patch.
        if (!_isNinePatch) setCapInsets(capInsets);
        return result;
    }
    Texture2D* texture = sprite->getTexture();
    Rect shown = rect;
    // The same expansion again, for callers that reach this form directly with a zero rect.
    if (shown.equals(Rect::ZERO) && texture) shown.size = texture->getContentSize();
    // The rect, offset and size arrive in points and are scaled to pixels for the frame.
    const bool result = Sprite::initWithSpriteFrame(frameInPixels(texture, shown, rotated, offset, originalSize));
    setupSlicing(texture, capInsets);
    return result;
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated,
                                     const Rect& capInsets) {
    // A null batch node gives a null sprite, and so the empty picture.
    Sprite* sprite = batchNode ? Sprite::createWithTexture(batchNode->getTexture()) : nullptr;
    return init(sprite, rect, rotated, capInsets);
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets) {
    return initWithBatchNode(batchNode, rect, false, capInsets);
}

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets) {
    // No offset, and the untrimmed size is taken to be the rect's own size.
    return updateWithSprite(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                    const Size& originalSize, const Rect& capInsets) {
    Texture2D* texture = sprite ? sprite->getTexture() : nullptr;
    // Unlike the init forms, this neither drops slicing nor checks for nine-patch insets; the
    // given insets are applied to the new frame as they are.
    Sprite::setSpriteFrame(frameInPixels(texture, rect, rotated, offset, originalSize));
    setCapInsets(capInsets);
    return true;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    Sprite::setSpriteFrame(frame);
    // The insets are fitted again because the new frame may differ in size.
    setCapInsets(capInsets);
}

// ---- slicing ----

void Scale9Sprite::dropSlicing() {
    // The sprite's init leaves nine-slice mode without forgetting the centre rectangle; a new one
    // equal to it would then be taken as already set and the picture drawn unsliced.
    if (getRenderMode() == RenderMode::SLICE9) setCenterRectNormalized(Rect(0, 0, 1, 1));
}

void Scale9Sprite::setupSlicing(Texture2D* texture, const Rect& capInsets) {
    if (texture && texture->hasNinePatchInfo()) {
        // Asked for the frame just loaded; zero insets count as none, and the given ones are used
        // instead.
        const Rect insets = texture->getNinePatchInsets(_spriteFrame);
        if (!insets.equals(Rect::ZERO)) {
            // Cut away the picture's one-pixel border of nine-patch markers.
            const Rect& r = getTextureRect();
            const Rect inner(r.origin.x + 1.3f, r.origin.y + 1.3f, r.size.width - 2.0f, r.size.height - 2.0f);
            // The inner size is also passed as the untrimmed size.
            setTextureRect(inner, isTextureRectRotated(), inner.size);
            _isNinePatch = true;
            setCapInsets(insets);
        }
    }
    // Once the sprite is marked nine-patch, the given insets are ignored here.
    if (!_isNinePatch) setCapInsets(capInsets);
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    const Size& untrimmed = getUntrimmedContentSize();
    const float w = untrimmed.width;
    const float h = untrimmed.height;
    Rect insets = capInsets;
    // Example: untrimmed 90x60 with zero insets gives (30, 20, 30, 20), so left 30, top 20, right
    // 90 - 30 - 30 = 30 and bottom 60 - 20 - 20 = 20.
    if (insets.equals(Rect::ZERO)) insets = Rect(w / 3.0f, h / 3.0f, w / 3.0f, h / 3.0f);
    // These are corrections rather than errors: with width 90, an origin x of 100 becomes 0 and a
    // width of 120 becomes 1.
    if (insets.origin.x > w) insets.origin.x = 0.0f;
    if (insets.origin.y > h) insets.origin.y = 0.0f;
    if (insets.size.width > w) insets.size.width = 1.0f;
    if (insets.size.height > h) insets.size.height = 1.0f;

    _insetLeft = insets.origin.x;
    _insetTop = insets.origin.y;
    _insetRight = w - _insetLeft - insets.size.width;
    _insetBottom = h - _insetTop - insets.size.height;

    // From the untrimmed picture (y from the top) into the trimmed rectangle the sprite draws.
    const Size& trimmed = getTextureRect().size;
    const Vec2& offset = _unflippedOffsetPositionFromCenter;
    // Example: untrimmed width 90, trimmed width 70 and zero offset mean the trimmed picture
    // starts 10 points in, so an inset x of 30 becomes 20. In y, height 60, trimmed 50 and offset
    // 0 start 5 down, so 20 becomes 15. A positive offset.y moves the trimmed picture up and so
    // adds to y.
    const float x = insets.origin.x - (offset.x + (w - trimmed.width) / 2.0f);
    const float y = insets.origin.y - ((h - trimmed.height) / 2.0f - offset.y);
    // Kept inside the trimmed rectangle: a centre starting past its far edge would otherwise give
    // a negative width and slices that sample outside the frame.
    const float nx = std::clamp(x, 0.0f, std::max(trimmed.width, 0.0f));
    const float ny = std::clamp(y, 0.0f, std::max(trimmed.height, 0.0f));
    // Continuing: x 20 and width 30 give min(70, 50) - 20 = 30; a centre running past the trimmed
    // edge is cut at that edge and never goes below zero.
    const float nw = std::max(std::min(trimmed.width, x + insets.size.width) - nx, 0.0f);
    const float nh = std::max(std::min(trimmed.height, y + insets.size.height) - ny, 0.0f);

    // In simple mode or polygon mode the insets are only stored, and the centre rectangle stays as
    // it is.
    if (_renderingType == RenderingType::SLICE && getRenderMode() != RenderMode::POLYGON)
        setCenterRect(Rect(nx, ny, nw, nh));
}

void Scale9Sprite::applyStoredInsets() {
    const Size& untrimmed = getUntrimmedContentSize();
    // Example: untrimmed width 90 with left 30 and right 25 gives a centre width of 35.
    setCapInsets(Rect(_insetLeft, _insetTop, untrimmed.width - _insetLeft - _insetRight,
                      untrimmed.height - _insetTop - _insetBottom));
}

void Scale9Sprite::setInsetLeft(float value) {
    _insetLeft = value;
    // In simple mode the value waits until setRenderingType switches back to slice.
    if (_renderingType == RenderingType::SLICE) applyStoredInsets();
}

void Scale9Sprite::setInsetTop(float value) {
    _insetTop = value;
    if (_renderingType == RenderingType::SLICE) applyStoredInsets();
}

void Scale9Sprite::setInsetRight(float value) {
    _insetRight = value;
    if (_renderingType == RenderingType::SLICE) applyStoredInsets();
}

void Scale9Sprite::setInsetBottom(float value) {
    _insetBottom = value;
    if (_renderingType == RenderingType::SLICE) applyStoredInsets();
}

void Scale9Sprite::setRenderingType(RenderingType type) {
    // A sprite drawn as a polygon ignores the call, and asking for the current type does nothing.
    if (getRenderMode() == RenderMode::POLYGON || type == _renderingType) return;
    _renderingType = type;
    // Simple spans the centre over the whole picture, which draws it unsliced; slice rebuilds the
    // centre from the stored inset distances.
    if (type == RenderingType::SIMPLE)
        setCenterRectNormalized(Rect(0, 0, 1, 1));
    else
        applyStoredInsets();
}

}  // namespace dk::ui
