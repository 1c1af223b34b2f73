/*
 * Draws and places the scroll bar of a ScrollView. Three sprites made from small embedded images
 * form a body and two caps. onScrolled reads the parent view's size and the inner container's
 * position, then sets the bar's length and where it sits along its track. The length is the view's
 * share of the content, cut further while the content is out of bounds. The position is how far
 * the content is scrolled, clamped to 0..1 of the track. Opacity fades in update after each scroll
 * unless a finger is down, so the bar schedules updates when it enters the scene.
 */
#include "engine/widgets/ScrollViewBar.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteFromBase64.h"

namespace dk::ui {
namespace {

// A white half disc, 12 x 6 pixels, flat side down: radius 6 around the middle of the bottom edge,
// each pixel's alpha its covered share (16 x 16 samples), stored as a palette PNG.
const char* const kHalfCircleImage =
    "iVBORw0KGgoAAAANSUhEUgAAAAwAAAAGCAMAAADAMI+zAAAAGFBMVEX///////////////////////////////8pK8DIAAAACHRSTlMACBxyzdT5/"
    "5XVc8cAAAAtSURBVHjaRchBDgAwCAJBFMT//7imaeqcWAAEZYuBkdVX5fxvTwXYH6ENwRs+Mq4BhfOsiuwAAAAASUVORK5CYII=";
const char* const kHalfCircleImageKey = "/__halfCircleImage";

// 12 x 1 pixels of opaque white, stretched along the bar.
const char* const kBodyImage =
    "iVBORw0KGgoAAAANSUhEUgAAAAwAAAABCAIAAABlidhuAAAADElEQVR42mP4TwQAAJepI90m8+1jAAAAAElFTkSuQmCC";
const char* const kBodyImageKey = "/__bodyImage";

// Out of bounds, the bar shrinks this many times faster than the content leaves the view.
constexpr float kGettingShorterFactor = 20.0f;

const Color3B kBarColor(52, 65, 87);

}  // namespace

ScrollViewBar* ScrollViewBar::create(ScrollView* parent, ScrollView::Direction direction) {
    // Allocation failure gives null instead of throwing, and a failed init deletes the bar. A good
    // bar is handed out autoreleased, for the caller to add to a parent.
    auto* bar = new (std::nothrow) ScrollViewBar(parent, direction);
    if (!bar) return nullptr;
    if (!bar->init()) {
        delete bar;
        return nullptr;
    }
    bar->autorelease();
    return bar;
}

ScrollViewBar::ScrollViewBar(ScrollView* parent, ScrollView::Direction direction)
    : _parentScroll(parent), _direction(direction) {
    // Both cascades pass the bar's color and on-screen opacity down to the three sprites, which is
    // how setColor and the fades reach the body and caps.
    setColorCascading(true);
    setOpacityCascading(true);
}

ScrollViewBar::~ScrollViewBar() = default;

bool ScrollViewBar::init() {
    // A null parent fails init, because onScrolled reads the parent's size and container.
    if (!ProtectedNode::init() || !_parentScroll) return false;

    _upperHalfCircle = spriteFromBase64Cached(kHalfCircleImage, kHalfCircleImageKey);
    _body = spriteFromBase64Cached(kBodyImage, kBodyImageKey);
    if (!_upperHalfCircle || !_body) return false;
    // The lower cap uses the upper cap's texture and rect, so the image is not decoded a second
    // time.
    _lowerHalfCircle = Sprite::createWithTexture(_upperHalfCircle->getTexture(), _upperHalfCircle->getTextureRect(),
                                                 _upperHalfCircle->isTextureRectRotated());
    if (!_lowerHalfCircle) return false;

    _upperHalfCircle->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(_upperHalfCircle);
    // Flipped on y and anchored at its base, the lower cap hangs below the body's start. The upper
    // cap sits on the body's end, where updateLength moves it.
    _lowerHalfCircle->setScaleY(-1.0f);
    _lowerHalfCircle->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(_lowerHalfCircle);
    _body->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(_body);

    setColor(kBarColor);
    // onScrolled sizes and places the bar for the view as it is now. It also shows the bar when
    // auto-hide is on, so the opacity and fade timer are cleared right after and the bar starts
    // hidden.
    onScrolled(Vec2::ZERO);
    ProtectedNode::setOpacity(0);
    _autoHideRemainingTime = 0.0f;
    // A horizontal bar is the vertical one turned, which is why setPositionFromCorner swaps its
    // axes.
    if (_direction == ScrollView::Direction::HORIZONTAL) setRotation(90.0f);
    return true;
}

void ScrollViewBar::onEnter() {
    ProtectedNode::onEnter();
    // update drives the fade, so a bar that never enters the scene never fades.
    scheduleUpdate();
}

void ScrollViewBar::setPositionFromCorner(const Vec2& positionFromCorner) {
    if (_direction == ScrollView::Direction::VERTICAL) {
        _marginFromBoundary = positionFromCorner.x;
        _marginForLength = positionFromCorner.y;
    } else {
        _marginForLength = positionFromCorner.x;
        _marginFromBoundary = positionFromCorner.y;
    }
}

Vec2 ScrollViewBar::getPositionFromCorner() const {
    if (_direction == ScrollView::Direction::VERTICAL) return Vec2(_marginFromBoundary, _marginForLength);
    return Vec2(_marginForLength, _marginFromBoundary);
}

void ScrollViewBar::setWidth(float width) {
    const float bodyWidth = _body->getContentSize().width;
    // A body without width leaves the scales untouched instead of dividing by zero.
    if (bodyWidth <= 0.0f) return;
    const float scale = width / bodyWidth;
    _body->setScaleX(scale);
    _upperHalfCircle->setScale(scale);
    // Negative on both axes keeps the lower cap flipped; setScale would otherwise overwrite the -1
    // y scale set in init.
    _lowerHalfCircle->setScale(-scale);
}

float ScrollViewBar::getWidth() const { return _body->getBoundingBox().size.width; }

void ScrollViewBar::setAutoHideEnabled(bool enabled) {
    _autoHideEnabled = enabled;
    // The bar shows at _opacity only when auto-hide is off, no finger is down and no fade is
    // pending. Otherwise it is hidden until the next onScrolled.
    const bool showing = !_autoHideEnabled && !_touching && _autoHideRemainingTime <= 0.0f;
    ProtectedNode::setOpacity(showing ? _opacity : 0);
}

void ScrollViewBar::update(float dt) {
    // Nothing fades without auto-hide, with the timer at zero, or while a finger holds the bar
    // visible.
    if (!_autoHideEnabled || _autoHideRemainingTime <= 0.0f || _touching) return;
    _autoHideRemainingTime -= dt;
    if (_autoHideRemainingTime <= _autoHideTime) {
        _autoHideRemainingTime = std::max(0.0f, _autoHideRemainingTime);
        // Opacity falls linearly with the remaining time: with the default 102 and 0.2 s, 0.1 s
        // left gives 51. A zero hide time hides the bar at once.
        const float share = _autoHideTime > 0.0f ? _autoHideRemainingTime / _autoHideTime : 0.0f;
        ProtectedNode::setOpacity(std::uint8_t(float(_opacity) * share));
    }
}

void ScrollViewBar::onTouchBegan() {
    if (!_autoHideEnabled) return;
    // With auto-hide off the finger is not tracked at all.
    _touching = true;
}

void ScrollViewBar::onTouchEnded() {
    if (!_autoHideEnabled) return;
    _touching = false;
    // A bar that is not showing stays hidden.
    if (_autoHideRemainingTime <= 0.0f) return;
    // The full countdown restarts, so the fade begins from the moment the finger lifts.
    _autoHideRemainingTime = _autoHideTime;
}

void ScrollViewBar::onScrolled(const Vec2& outOfBoundary) {
    if (_autoHideEnabled) {
        // Every scroll shows the bar again and restarts its countdown.
        _autoHideRemainingTime = _autoHideTime;
        ProtectedNode::setOpacity(_opacity);
    }

    const Layout* inner = _parentScroll->getInnerContainer();
    const Size& view = _parentScroll->getContentSize();
    float innerContainerMeasure = 0.0f;
    float scrollViewMeasure = 0.0f;
    float outOfBoundaryValue = 0.0f;
    float innerContainerPosition = 0.0f;
    if (_direction == ScrollView::Direction::VERTICAL) {
        innerContainerMeasure = inner ? inner->getContentSize().height : 0.0f;
        scrollViewMeasure = view.height;
        outOfBoundaryValue = outOfBoundary.y;
        // The container's y is 0 when the view shows the content's bottom, and view minus content
        // height at its top. The negated value therefore grows as the view scrolls up.
        innerContainerPosition = inner ? -inner->getPositionY() : 0.0f;
    } else {
        innerContainerMeasure = inner ? inner->getContentSize().width : 0.0f;
        scrollViewMeasure = view.width;
        outOfBoundaryValue = outOfBoundary.x;
        innerContainerPosition = inner ? -inner->getPositionX() : 0.0f;
    }

    const float length = calculateLength(innerContainerMeasure, scrollViewMeasure, outOfBoundaryValue);
    const Vec2 position =
        calculatePosition(innerContainerMeasure, scrollViewMeasure, innerContainerPosition, outOfBoundaryValue, length);
    updateLength(length);
    setPosition(position);
}

float ScrollViewBar::calculateLength(float innerContainerMeasure, float scrollViewMeasure,
                                     float outOfBoundaryValue) const {
    float denominator = innerContainerMeasure;
    if (outOfBoundaryValue != 0.0f) denominator += std::fabs(outOfBoundaryValue) * kGettingShorterFactor;
    // A view with no content yet (nothing sized) has no bar to show.
    if (denominator == 0.0f) return 0.0f;
    const float lengthRatio = scrollViewMeasure / denominator;
    // Example: view 400 high, content 1000, margin 20 gives |400 - 40| * 400 / 1000 = 144. Pulled
    // 10 past an edge, the denominator becomes 1000 + 200 and the length 120.
    return std::fabs(scrollViewMeasure - 2.0f * _marginForLength) * lengthRatio;
}

Vec2 ScrollViewBar::calculatePosition(float innerContainerMeasure, float scrollViewMeasure,
                                      float innerContainerPosition, float outOfBoundaryValue, float length) const {
    float denominator = innerContainerMeasure - scrollViewMeasure;
    if (outOfBoundaryValue != 0.0f) denominator += std::fabs(outOfBoundaryValue);
    float positionRatio = 0.0f;
    // The clamp keeps the bar on its track while the content is out of bounds. Content exactly as
    // tall as the view gives a zero denominator and leaves the bar at the start.
    if (denominator != 0.0f) positionRatio = std::clamp(innerContainerPosition / denominator, 0.0f, 1.0f);
    // With the 144 bar above, the top of the content gives ratio 1: (400 - 144 - 40) + 20 = 236,
    // so the bar ends 20 below the view's top.
    const float position = (scrollViewMeasure - length - 2.0f * _marginForLength) * positionRatio + _marginForLength;
    if (_direction == ScrollView::Direction::VERTICAL)
        return Vec2(_parentScroll->getContentSize().width - _marginFromBoundary, position);
    return Vec2(position, _marginFromBoundary);
}

void ScrollViewBar::updateLength(float length) {
    const float bodyHeight = _body->getTextureRect().size.height;
    // The body is stretched along its height to the length, and the upper cap moves to the body's
    // far end.
    _body->setScaleY(bodyHeight > 0.0f ? length / bodyHeight : 0.0f);
    _upperHalfCircle->setPositionY(_body->getPositionY() + length);
}

}  // namespace dk::ui
