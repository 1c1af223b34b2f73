/*
 * A clipped, scrollable widget that moves one inner container holding all of its content, in
 * response to touch drags, the mouse wheel, instant jumps and timed auto-scrolls. Every position
 * change goes through setInnerContainerPosition, which marks the cached out-of-boundary amount
 * stale and fires bounce and container-moved events; getHowMuchOutOfBoundary compares the
 * container's edges with the view's four boundary fields. Drags go through scrollChildren and are
 * also sampled into a short history. On release, either a bounce-back starts or the average
 * velocity of those samples seeds an eased inertia scroll, which update advances every frame and
 * slows down once the content crosses an edge. Child, layout and focus calls are forwarded to the
 * inner container, which reports its removals back to the view.
 */
#include "engine/widgets/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/core/base/ObjectFactory.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/base/Time.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerMouse.h"
#include "engine/core/events/EventMouse.h"
#include "engine/core/events/Touch.h"
#include "engine/core/math/Vec3.h"
#include "engine/platform/Device.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Camera.h"
#include "engine/scene/easing/Easing.h"
#include "engine/widgets/ScrollViewBar.h"

namespace dk::ui {
namespace {

// Length in seconds of the eased auto-scroll that pulls overshooting content back inside the
// edges.
constexpr float kBounceBackDuration = 1.0f;
// A flick goes on for this share of a second at the finger's speed before it has slowed down.
constexpr float kInertiaDeltaFactor = 0.7f;
// While the content is beyond an edge, an auto-scroll runs this much slower and farther.
constexpr float kOutOfBoundaryBrakingFactor = 0.05f;
// The inner container is a protected child under this tag and z order; scroll bars use a higher z
// (2 against 1), so they draw above the content.
constexpr int kInnerContainerTag = 1;
constexpr int kInnerContainerZ = 1;
constexpr int kScrollBarZ = 2;
// Events the older listener is not told about.
constexpr int kNoLegacyEvent = -1;
// Code handed to the selector-based listener for AUTOSCROLL_ENDED; the other events that reach
// that listener pass their EventType converted to int.
constexpr int kLegacyAutoScrollEnded = 9;

// Registers a factory record under the name "ScrollView" whose creator returns a new view made by
// create.
const ObjectFactory::TypeRecord kScrollViewType("ScrollView", []() -> Ref* { return ScrollView::create(); });

// One function-local static clock shared by every view, built on first use; setClockSource
// replaces it for all views at once.
ScrollView::ClockSource& clockSource() {
    static ScrollView::ClockSource source;
    return source;
}

// Treats a vector as zero when both axes are within 0.0001, so float rounding left over from
// clamping does not count as movement or overshoot.
bool fltEqualZero(const Vec2& v) { return std::fabs(v.x) <= 0.0001f && std::fabs(v.y) <= 0.0001f; }

}  // namespace

// Two-phase construction: a nothrow allocation, then init; if init fails the object is deleted and
// null is returned. On success the view is autoreleased, so the caller must retain it or add it to
// a parent to keep it.
ScrollView* ScrollView::create() {
    auto* view = new (std::nothrow) ScrollView();
    if (!view) return nullptr;
    if (!view->init()) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

// Passing an empty source makes now fall back to getTimeInMilliseconds, because now tests the
// source before calling it.
void ScrollView::setClockSource(ClockSource source) { clockSource() = std::move(source); }

// Milliseconds; gatherTouchMove divides the differences by 1000 to get seconds.
std::int64_t ScrollView::now() {
    const ClockSource& source = clockSource();
    return source ? source() : getTimeInMilliseconds();
}

ScrollView::ScrollView() {
    setTouchEnabled(true);
    // The view handles its own drags; they are nothing for the widgets above it.
    setPropagateTouchEvents(false);
}

// The inner container tells its view of every child that leaves it, so that the view's own records
// of its children (a list view's items) stay in step with removals made on the container itself.
class ScrollView::InnerContainer : public Layout {
public:
    static InnerContainer* create(ScrollView* owner) {
        auto* container = new (std::nothrow) InnerContainer(owner);
        if (!container) return nullptr;
        if (!container->init()) {
            delete container;
            return nullptr;
        }
        container->autorelease();
        return container;
    }

    // The view goes before the container when someone else still holds the container.
    void forgetOwner() { _owner = nullptr; }

    // The RefPtr keeps the child alive while Layout::removeChild may drop the last reference, so
    // its parent can still be read and the pointer handed to the owner. The owner is told only
    // when the node was a child before the call and is no longer one afterwards; removing a
    // stranger or null reports nothing.
    void removeChild(Node* child, bool cleanup) override {
        const RefPtr<Node> keep(child);
        const bool wasChild = child && child->getParent() == this;
        Layout::removeChild(child, cleanup);
        if (wasChild && child->getParent() != this && _owner) _owner->onInnerContainerChildRemoved(child);
    }
    void removeAllChildren() override { removeAllChildren(true); }
    void removeAllChildren(bool cleanup) override {
        // The list is copied because the base call empties it. Afterwards each former child that
        // is no longer parented here is reported to the owner.
        const Vector<Node*> children = getChildren();
        Layout::removeAllChildren(cleanup);
        for (Node* child : children) {
            if (child->getParent() != this && _owner) _owner->onInnerContainerChildRemoved(child);
        }
    }

private:
    explicit InnerContainer(ScrollView* owner) : _owner(owner) {}

    ScrollView* _owner;  // not retained: the view owns the container
};

// The container may outlive the view if someone else retains it, so it is cut off from the view
// before the view is destroyed. The wheel listener is removed from the dispatcher and the
// reference taken in init is released.
ScrollView::~ScrollView() {
    if (_innerContainer) static_cast<InnerContainer*>(_innerContainer)->forgetOwner();
    if (_wheelListener) {
        _eventDispatcher->removeEventListener(_wheelListener);
        _wheelListener->release();
    }
}

// Fails when Layout::init fails or when the inner container could not be created. Clipping is
// turned on, so content outside the view's rectangle is not drawn.
bool ScrollView::init() {
    if (!Layout::init() || !_innerContainer) return false;
    setClippingEnabled(true);
    _innerContainer->setTouchEnabled(false);
    if (_scrollBarEnabled) initScrollBar();
    if (auto* listener = EventListenerMouse::create()) {
        _wheelListener = listener;
        // The view holds its own reference to the listener until the destructor, which also
        // removes it from the dispatcher. The lambda captures a raw this, so that removal must
        // happen before the view is gone.
        _wheelListener->retain();
        _wheelListener->onMouseScroll = [this](EventMouse* event) { onMouseScroll(event); };
        _eventDispatcher->addListenerForNode(_wheelListener, this);
    }
    return true;
}

void ScrollView::onMouseScroll(EventMouse* event) {
    // The wheel is ignored unless this view, every ancestor widget and every ancestor node are
    // enabled and visible, and unless the view can scroll in at least one direction.
    if (!isVisible() || !isEnabled() || !isTouchEnabled() || _direction == Direction::NONE) return;
    for (Widget* w = getAncestorWidget(this); w != nullptr; w = getAncestorWidget(w)) {
        if (!w->isEnabled()) return;
    }
    for (Node* n = getParent(); n != nullptr; n = n->getParent()) {
        if (!n->isVisible()) return;
    }
    const Vec2 at = event->getLocation();
    // The pointer must be over the view and inside the clipping area of every clipping parent, so
    // a view scrolled out of sight in an outer scroll view does not take the wheel.
    if (!hitTest(at, Camera::getVisitingCamera(), nullptr) || !isClippingParentContainsPoint(at)) return;
    // The view on top under the pointer takes the wheel; the views below it do not move.
    event->stopPropagation();
    // Keeps the view alive while scroll callbacks run during handleWheelLogic.
    const RefPtr<Ref> keep(this);
    handleWheelLogic(Vec2(event->getScrollX(), event->getScrollY()));
}

void ScrollView::handleWheelLogic(const Vec2& steps) {
    // Turning the wheel towards the user shows what lies below: the content moves up.
    Vec2 delta(-steps.x * kWheelStep, -steps.y * kWheelStep);
    // A view that scrolls only horizontally uses a plain vertical wheel for its horizontal axis.
    // Example: steps (0, 1) give delta.x = kWheelStep, with no sign flip, instead of 0.
    if (_direction == Direction::HORIZONTAL && steps.x == 0.0f) delta.x = steps.y * kWheelStep;
    // A running auto-scroll would otherwise overwrite the wheel move on the next update.
    if (_autoScrolling) stopAutoScroll();
    Vec2 move = flattenVectorByDirection(delta);
    // No bounce past an edge: the wheel stops there.
    move += getHowMuchOutOfBoundary(move);
    // The clamped move is zero when the content already sits at the edge in that direction, so no
    // SCROLLING event is sent.
    if (fltEqualZero(move)) return;
    scrollChildren(move);
}

void ScrollView::initRenderer() {
    Layout::initRenderer();
    // The container gets this view as its owner, so removals made on the container reach
    // onInnerContainerChildRemoved.
    _innerContainer = InnerContainer::create(this);
    if (!_innerContainer) return;
    // White at full opacity, with color and opacity cascading, so tinting or fading the view
    // passes through to all content.
    _innerContainer->setColor(Color3B(255, 255, 255));
    _innerContainer->setOpacity(255);
    _innerContainer->setColorCascading(true);
    _innerContainer->setOpacityCascading(true);
    addProtectedChild(_innerContainer, kInnerContainerZ, kInnerContainerTag);
}

std::string ScrollView::getDescription() const { return "ScrollView"; }

void ScrollView::onEnter() {
    Layout::onEnter();
    // Without the per-frame update, auto-scrolls, inertia and bounce-backs would never advance.
    scheduleUpdate();
}

void ScrollView::update(float dt) {
    // Callbacks below may drop the last reference to this view.
    const RefPtr<Ref> keep(this);
    if (_autoScrolling) processAutoScrolling(dt);
}

// ---------------------------------------------------------------------------------------------
// Sizes and the container's position

void ScrollView::onSizeChanged() {
    // The top and right boundaries follow the view's size, while the left and bottom boundaries
    // are left as they were. The inner container is grown to at least the view's size, so the
    // content always covers the view.
    Layout::onSizeChanged();
    _topBoundary = _contentSize.height;
    _rightBoundary = _contentSize.width;
    const Size& inner = _innerContainer->getContentSize();
    const Size raised(std::max(inner.width, _contentSize.width), std::max(inner.height, _contentSize.height));
    _innerContainer->setContentSize(raised);
    // Puts the container's top edge at the view's top when its anchor is at the bottom-left.
    // Example: a view 100 high with content 300 high gives y = -200, so the content spans
    // -200..100.
    setInnerContainerPosition(Vec2(0.0f, _contentSize.height - raised.height));
    updateScrollBar(getHowMuchOutOfBoundary());
}

void ScrollView::setInnerSize(const Size& size) {
    // Content smaller than the view is raised to the view's size on each axis, so there is never
    // empty space to scroll into.
    const float width = size.width < _contentSize.width ? _contentSize.width : size.width;
    const float height = size.height < _contentSize.height ? _contentSize.height : size.height;
    _innerContainer->setContentSize(Size(width, height));

    // The content starts at the view's top-left corner again.
    Vec2 position = _innerContainer->getPosition();
    const Vec2& anchor = _innerContainer->getAnchorPoint();
    // Each axis is reset only if it is not already aligned. With anchor (0.5, 0.5) and width 400,
    // x becomes 200, which puts the left edge at 0; the y formula puts the top edge at the view's
    // height in the same way.
    if (_innerContainer->getLeftBoundary() != 0.0f) position.x = anchor.x * width;
    if (_innerContainer->getTopBoundary() != _contentSize.height)
        position.y = _contentSize.height - (1.0f - anchor.y) * height;
    setInnerContainerPosition(position);
    // Zero is passed because the content was just put back inside the edges.
    updateScrollBar(Vec2::ZERO);
}

const Size& ScrollView::getInnerSize() const { return _innerContainer->getContentSize(); }

const Vec2& ScrollView::getInnerContainerPosition() const { return _innerContainer->getPosition(); }

// The early return means setting the same position fires no events and keeps the cached overshoot.
void ScrollView::setInnerContainerPosition(const Vec2& position) {
    if (position.equals(_innerContainer->getPosition())) return;
    _innerContainer->setPosition(position);
    // The next call to getHowMuchOutOfBoundary with no addition recomputes the overshoot instead
    // of returning the cached value.
    _outOfBoundaryAmountDirty = true;
    if (_bounceEnabled) {
        for (MoveDirection direction :
             {MoveDirection::TOP, MoveDirection::BOTTOM, MoveDirection::LEFT, MoveDirection::RIGHT}) {
            // With bouncing on, a BOUNCE_* event fires for every edge the content is beyond, on
            // every move while it stays there, not just once per bounce.
            if (isOutOfBoundary(direction)) processScrollEvent(direction, true);
        }
    }
    dispatchEvent(kNoLegacyEvent, EventType::CONTAINER_MOVED);
}

// Returns the correction that would bring the container back inside the edges after moving it by
// addition. Only a zero addition reads or fills the cache. Example: left boundary 0 and a
// container whose left edge would be at 30 give out.x = -30. On each axis the left or top check
// wins when both edges are out.
Vec2 ScrollView::getHowMuchOutOfBoundary(const Vec2& addition) {
    const bool zeroAddition = addition.x == 0.0f && addition.y == 0.0f;
    if (zeroAddition && !_outOfBoundaryAmountDirty) return _outOfBoundaryAmount;

    const float left = _innerContainer->getLeftBoundary() + addition.x;
    const float right = _innerContainer->getRightBoundary() + addition.x;
    const float top = _innerContainer->getTopBoundary() + addition.y;
    const float bottom = _innerContainer->getBottomBoundary() + addition.y;
    Vec2 out;
    if (left > _leftBoundary) {
        out.x = _leftBoundary - left;
    } else if (right < _rightBoundary) {
        out.x = _rightBoundary - right;
    }
    if (top < _topBoundary) {
        out.y = _topBoundary - top;
    } else if (bottom > _bottomBoundary) {
        out.y = _bottomBoundary - bottom;
    }
    if (zeroAddition) {
        _outOfBoundaryAmount = out;
        _outOfBoundaryAmountDirty = false;
    }
    return out;
}

// Reads the sign of the correction: TOP means the container's top edge is below the view's top, so
// out.y is positive; BOTTOM, LEFT and RIGHT follow from the matching branches of
// getHowMuchOutOfBoundary.
bool ScrollView::isOutOfBoundary(MoveDirection direction) {
    const Vec2 out = getHowMuchOutOfBoundary();
    switch (direction) {
        case MoveDirection::TOP:
            return out.y > 0.0f;
        case MoveDirection::BOTTOM:
            return out.y < 0.0f;
        case MoveDirection::LEFT:
            return out.x < 0.0f;
        case MoveDirection::RIGHT:
            return out.x > 0.0f;
    }
    return false;
}

bool ScrollView::isOutOfBoundary() { return !fltEqualZero(getHowMuchOutOfBoundary()); }

// ---------------------------------------------------------------------------------------------
// Moving

Vec2 ScrollView::flattenVectorByDirection(const Vec2& vector) const {
    // BOTH and NONE keep both axes unchanged.
    switch (_direction) {
        case Direction::VERTICAL:
            return Vec2(0.0f, vector.y);
        case Direction::HORIZONTAL:
            return Vec2(vector.x, 0.0f);
        default:
            return vector;
    }
}

// Drags pass false so the content can stay beyond an edge while the finger is down; jumps and the
// end of an auto-scroll pass true so an overshoot springs back.
void ScrollView::moveInnerContainer(const Vec2& deltaMove, bool canStartBounceBack) {
    const Vec2 adjusted = flattenVectorByDirection(deltaMove);
    setInnerContainerPosition(_innerContainer->getPosition() + adjusted);
    updateScrollBar(getHowMuchOutOfBoundary());
    if (_bounceEnabled && canStartBounceBack) startBounceBackIfNeeded();
}

void ScrollView::scrollChildren(const Vec2& deltaMove) {
    Vec2 realMove = deltaMove;
    // With bouncing on, the move is left unclamped; with it off, the move is cut so the content
    // stops exactly at the edge.
    if (_bounceEnabled) {
        // Past an edge the content follows the finger at half speed.
        const Vec2 out = getHowMuchOutOfBoundary();
        // The check is per axis and uses the overshoot before this move, so the first step that
        // crosses an edge still moves at full speed.
        if (out.x != 0.0f) realMove.x *= 0.5f;
        if (out.y != 0.0f) realMove.y *= 0.5f;
    } else {
        realMove += getHowMuchOutOfBoundary(realMove);
    }

    bool scrolledToLeft = false, scrolledToRight = false, scrolledToTop = false, scrolledToBottom = false;
    // Edge reach is worked out from the current edges plus the move, before moving. Example: a
    // bottom edge at -5 with a move of +10 reaches the bottom boundary 0, so SCROLL_TO_BOTTOM
    // fires.
    if (realMove.y > 0.0f) {
        if (_innerContainer->getBottomBoundary() + realMove.y >= _bottomBoundary) scrolledToBottom = true;
    } else if (realMove.y < 0.0f) {
        if (_innerContainer->getTopBoundary() + realMove.y <= _topBoundary) scrolledToTop = true;
    }
    if (realMove.x < 0.0f) {
        if (_innerContainer->getRightBoundary() + realMove.x <= _rightBoundary) scrolledToRight = true;
    } else if (realMove.x > 0.0f) {
        if (_innerContainer->getLeftBoundary() + realMove.x >= _leftBoundary) scrolledToLeft = true;
    }

    moveInnerContainer(realMove, false);

    // Events fire after the move so listeners see the new position. SCROLLING sends its own
    // EventType value as the legacy code.
    if (!fltEqualZero(realMove)) dispatchEvent(int(EventType::SCROLLING), EventType::SCROLLING);
    if (scrolledToBottom) processScrollEvent(MoveDirection::BOTTOM, false);
    if (scrolledToTop) processScrollEvent(MoveDirection::TOP, false);
    if (scrolledToLeft) processScrollEvent(MoveDirection::LEFT, false);
    if (scrolledToRight) processScrollEvent(MoveDirection::RIGHT, false);
}

// Stopping first keeps the next update from pulling the content back toward the old auto-scroll
// target; the jump itself is instant and may start a bounce-back.
void ScrollView::jumpToDestination(const Vec2& destination) {
    if (_autoScrolling) stopAutoScroll();
    moveInnerContainer(destination - _innerContainer->getPosition(), true);
}

// These destinations assume the container's anchor is at its lower-left corner: y = 0 puts its
// bottom at the view's bottom and x = 0 puts its left at the view's left.
void ScrollView::jumpToBottom() { jumpToDestination(Vec2(_innerContainer->getPositionX(), 0.0f)); }

void ScrollView::jumpToTop() {
    jumpToDestination(Vec2(_innerContainer->getPositionX(), _contentSize.height - getInnerSize().height));
}

void ScrollView::jumpToLeft() { jumpToDestination(Vec2(0.0f, _innerContainer->getPositionY())); }

void ScrollView::jumpToRight() {
    jumpToDestination(Vec2(_contentSize.width - getInnerSize().width, _innerContainer->getPositionY()));
}

void ScrollView::jumpToTopLeft() {
    // Corner jumps need both axes; in any other direction they only log and leave the content
    // where it is.
    if (_direction != Direction::BOTH) {
        dk::log("ScrollView::jumpToTopLeft: the scroll direction is not both");
        return;
    }
    jumpToDestination(Vec2(0.0f, _contentSize.height - getInnerSize().height));
}

void ScrollView::jumpToTopRight() {
    if (_direction != Direction::BOTH) {
        dk::log("ScrollView::jumpToTopRight: the scroll direction is not both");
        return;
    }
    const Size& inner = getInnerSize();
    jumpToDestination(Vec2(_contentSize.width - inner.width, _contentSize.height - inner.height));
}

void ScrollView::jumpToBottomLeft() {
    if (_direction != Direction::BOTH) {
        dk::log("ScrollView::jumpToBottomLeft: the scroll direction is not both");
        return;
    }
    jumpToDestination(Vec2::ZERO);
}

void ScrollView::jumpToBottomRight() {
    if (_direction != Direction::BOTH) {
        dk::log("ScrollView::jumpToBottomRight: the scroll direction is not both");
        return;
    }
    jumpToDestination(Vec2(_contentSize.width - getInnerSize().width, 0.0f));
}

// minY is the top position and 0 the bottom, so 0% is the top and 100% the bottom. Example: a view
// 100 high with content 300 high gives minY = -200, and 25% gives -150. The percentage is not
// clamped, so values outside 0..100 aim beyond an edge.
void ScrollView::jumpToPercentVertical(float percent) {
    const float minY = _contentSize.height - getInnerSize().height;
    jumpToDestination(Vec2(_innerContainer->getPositionX(), minY + (-minY) * percent / 100.0f));
}

// 0% keeps the left edge at 0 and 100% moves it by the full extra width. Example: a view 100 wide
// with content 500 wide gives -200 at 50%.
void ScrollView::jumpToPercentHorizontal(float percent) {
    const float width = getInnerSize().width - _contentSize.width;
    jumpToDestination(Vec2(-(percent * width / 100.0f), _innerContainer->getPositionY()));
}

void ScrollView::jumpToPercentBothDirection(const Vec2& percent) {
    if (_direction != Direction::BOTH) {
        dk::log("ScrollView::jumpToPercentBothDirection: the scroll direction is not both");
        return;
    }
    const Size& inner = getInnerSize();
    const float minY = _contentSize.height - inner.height;
    const float width = inner.width - _contentSize.width;
    jumpToDestination(Vec2(-(percent.x * width / 100.0f), minY + (-minY) * percent.y / 100.0f));
}

// ---------------------------------------------------------------------------------------------
// Auto-scroll

void ScrollView::scrollToBottom(float timeInSec, bool attenuated) {
    // Same destinations as the jump functions, reached over timeInSec seconds; attenuated applies
    // a quintic ease-out instead of a constant speed.
    startAutoScrollToDestination(Vec2(_innerContainer->getPositionX(), 0.0f), timeInSec, attenuated);
}

void ScrollView::scrollToTop(float timeInSec, bool attenuated) {
    startAutoScrollToDestination(Vec2(_innerContainer->getPositionX(), _contentSize.height - getInnerSize().height),
                                 timeInSec, attenuated);
}

void ScrollView::scrollToLeft(float timeInSec, bool attenuated) {
    startAutoScrollToDestination(Vec2(0.0f, _innerContainer->getPositionY()), timeInSec, attenuated);
}

void ScrollView::scrollToRight(float timeInSec, bool attenuated) {
    startAutoScrollToDestination(Vec2(_contentSize.width - getInnerSize().width, _innerContainer->getPositionY()),
                                 timeInSec, attenuated);
}

void ScrollView::scrollToTopLeft(float timeInSec, bool attenuated) {
    if (_direction != Direction::BOTH) {
        dk::log("ScrollView::scrollToTopLeft: the scroll direction is not both");
        return;
    }
    startAutoScrollToDestination(Vec2(0.0f, _contentSize.height - getInnerSize().height), timeInSec, attenuated);
}

void ScrollView::scrollToTopRight(float timeInSec, bool attenuated) {
    if (_direction != Direction::BOTH) {
        dk::log("ScrollView::scrollToTopRight: the scroll direction is not both");
        return;
    }
    const Size& inner = getInnerSize();
    startAutoScrollToDestination(Vec2(_contentSize.width - inner.width, _contentSize.height - inner.height), timeInSec,
                                 attenuated);
}

void ScrollView::scrollToBottomLeft(float timeInSec, bool attenuated) {
    if (_direction != Direction::BOTH) {
        dk::log("ScrollView::scrollToBottomLeft: the scroll direction is not both");
        return;
    }
    startAutoScrollToDestination(Vec2::ZERO, timeInSec, attenuated);
}

void ScrollView::scrollToBottomRight(float timeInSec, bool attenuated) {
    if (_direction != Direction::BOTH) {
        dk::log("ScrollView::scrollToBottomRight: the scroll direction is not both");
        return;
    }
    startAutoScrollToDestination(Vec2(_contentSize.width - getInnerSize().width, 0.0f), timeInSec, attenuated);
}

void ScrollView::scrollToPercentVertical(float percent, float timeInSec, bool attenuated) {
    const float minY = _contentSize.height - getInnerSize().height;
    startAutoScrollToDestination(Vec2(_innerContainer->getPositionX(), minY + (-minY) * percent / 100.0f), timeInSec,
                                 attenuated);
}

void ScrollView::scrollToPercentHorizontal(float percent, float timeInSec, bool attenuated) {
    const float width = getInnerSize().width - _contentSize.width;
    startAutoScrollToDestination(Vec2(-(percent * width / 100.0f), _innerContainer->getPositionY()), timeInSec,
                                 attenuated);
}

void ScrollView::scrollToPercentBothDirection(const Vec2& percent, float timeInSec, bool attenuated) {
    if (_direction != Direction::BOTH) {
        dk::log("ScrollView::scrollToPercentBothDirection: the scroll direction is not both");
        return;
    }
    const Size& inner = getInnerSize();
    const float minY = _contentSize.height - inner.height;
    const float width = inner.width - _contentSize.width;
    startAutoScrollToDestination(Vec2(-(percent.x * width / 100.0f), minY + (-minY) * percent.y / 100.0f), timeInSec,
                                 attenuated);
}

// The scroll is interpolated from the stored start position by the fraction of total time elapsed,
// so moving the container by other means during a scroll is overwritten on the next frame. The
// braking fields are reset here, which is the only place they are cleared.
void ScrollView::startAutoScroll(const Vec2& deltaMove, float timeInSec, bool attenuated) {
    const Vec2 adjusted = flattenVectorByDirection(deltaMove);
    _autoScrolling = true;
    _autoScrollTargetDelta = adjusted;
    _autoScrollAttenuate = attenuated;
    _autoScrollStartPosition = _innerContainer->getPosition();
    _autoScrollTotalTime = timeInSec;
    _autoScrollAccumulatedTime = 0.0f;
    _autoScrollBraking = false;
    _autoScrollBrakingStartPosition = Vec2::ZERO;

    // Moving farther out from beyond an edge brakes from the start.
    const Vec2 current = getHowMuchOutOfBoundary();
    // Marking the content as already out keeps isNecessaryAutoScrollBrake from treating the
    // existing overshoot as a new crossing. Braking starts now only if, at the end of the full
    // delta, the content would still be out on the same side of either axis.
    if (!fltEqualZero(current)) {
        _autoScrollCurrentlyOutOfBoundary = true;
        const Vec2 after = getHowMuchOutOfBoundary(adjusted);
        if (current.x * after.x > 0.0f || current.y * after.y > 0.0f) {
            _autoScrollBraking = true;
            _autoScrollBrakingStartPosition = _innerContainer->getPosition();
        }
    }
}

void ScrollView::startAutoScrollToDestination(const Vec2& destination, float timeInSec, bool attenuated) {
    startAutoScroll(destination - _innerContainer->getPosition(), timeInSec, attenuated);
}

void ScrollView::startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity) {
    // Duration is the fourth root of a fifth of the speed. Example: 80 points per second gives
    // sqrt(sqrt(16)) = 2 seconds; 2000 gives about 4.47 seconds.
    const float time = std::sqrt(std::sqrt(initialVelocity.length() / 5.0f));
    startAutoScroll(deltaMove, time, true);
}

// Braking is latched: once it starts, it stays on until the next startAutoScroll. It begins on the
// first frame the content is out after having been in, and it records the position where that
// happened.
bool ScrollView::isNecessaryAutoScrollBrake() {
    if (_autoScrollBraking) return true;
    if (isOutOfBoundary()) {
        if (!_autoScrollCurrentlyOutOfBoundary) {
            _autoScrollCurrentlyOutOfBoundary = true;
            _autoScrollBraking = true;
            _autoScrollBrakingStartPosition = _innerContainer->getPosition();
            return true;
        }
    } else {
        _autoScrollCurrentlyOutOfBoundary = false;
    }
    return false;
}

// This is float's machine epsilon, so the end counts as reached only when the eased fraction is 1
// up to rounding.
float ScrollView::getAutoScrollStopEpsilon() const { return 1.1920929e-7f; }

void ScrollView::processAutoScrolling(float dt) {
    const float brakingFactor = isNecessaryAutoScrollBrake() ? kOutOfBoundaryBrakingFactor : 1.0f;
    // While braking, time runs 20 times faster (dt / 0.05), so the scroll finishes sooner.
    // Example: a 0.016 s frame adds 0.32 s.
    _autoScrollAccumulatedTime += dt / brakingFactor;

    float percentage = std::min(1.0f, _autoScrollAccumulatedTime / _autoScrollTotalTime);
    if (_autoScrollAttenuate) percentage = easing::quinticOut(percentage);

    // At the end the position snaps to the exact target, so eased rounding leaves no residue.
    Vec2 newPosition = _autoScrollStartPosition + _autoScrollTargetDelta * percentage;
    bool reachedEnd = std::fabs(percentage - 1.0f) <= getAutoScrollStopEpsilon();
    if (reachedEnd) newPosition = _autoScrollStartPosition + _autoScrollTargetDelta;

    if (_bounceEnabled) {
        // Braking shrinks the motion measured from the braking start to 5%. When the factor is 1
        // this reduces to newPosition, so the zero braking start left by startAutoScroll has no
        // effect then.
        newPosition = _autoScrollBrakingStartPosition + (newPosition - _autoScrollBrakingStartPosition) * brakingFactor;
    } else {
        // Without bouncing the content stops at the edge.
        const Vec2 out = getHowMuchOutOfBoundary(newPosition - _innerContainer->getPosition());
        if (!fltEqualZero(out)) {
            newPosition += out;
            reachedEnd = true;
        }
    }

    // AUTOSCROLL_ENDED fires before the final step is applied, so listeners still see the previous
    // position. The final move may start a bounce-back, which sets _autoScrolling again.
    if (reachedEnd) {
        _autoScrolling = false;
        dispatchEvent(kLegacyAutoScrollEnded, EventType::AUTOSCROLL_ENDED);
    }
    moveInnerContainer(newPosition - _innerContainer->getPosition(), reachedEnd);
}

// Returns true only when a bounce-back scroll was started; the overshoot correction itself is the
// delta that scroll travels.
bool ScrollView::startBounceBackIfNeeded() {
    if (!_bounceEnabled) return false;
    const Vec2 bounceBackAmount = getHowMuchOutOfBoundary();
    if (fltEqualZero(bounceBackAmount)) return false;
    startAutoScroll(bounceBackAmount, kBounceBackDuration, true);
    return true;
}

// Only the running flag and the timing are reset; start position, delta and braking fields stay as
// they were until the next startAutoScroll.
void ScrollView::stopAutoScroll() {
    _autoScrolling = false;
    _autoScrollAttenuate = true;
    _autoScrollTotalTime = 0.0f;
    _autoScrollAccumulatedTime = 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Touches

bool ScrollView::calculateCurrAndPrevTouchPoints(Touch* touch, Vec2* current, Vec2* previous) const {
    // Both points come from hitTest with the camera that hit the touch, and the delta taken from
    // them drives the scroll. If there is no camera or either point misses the view, false is
    // returned and the move is ignored.
    if (!_hitCamera) return false;
    Vec3 hitCurrent, hitPrevious;
    if (!hitTest(touch->getLocation(), _hitCamera, &hitCurrent)) return false;
    if (!hitTest(touch->getPreviousLocation(), _hitCamera, &hitPrevious)) return false;
    *current = Vec2(hitCurrent.x, hitCurrent.y);
    *previous = Vec2(hitPrevious.x, hitPrevious.y);
    return true;
}

void ScrollView::gatherTouchMove(const Vec2& delta) {
    // Keeps only the newest kTouchMoveSamples samples by shifting the arrays down by one and
    // dropping the oldest.
    if (_touchMoveCount == kTouchMoveSamples) {
        std::move(_touchMoveDisplacements.begin() + 1, _touchMoveDisplacements.end(), _touchMoveDisplacements.begin());
        std::move(_touchMoveTimeDeltas.begin() + 1, _touchMoveTimeDeltas.end(), _touchMoveTimeDeltas.begin());
        --_touchMoveCount;
    }
    const std::int64_t timestamp = now();
    _touchMoveDisplacements[_touchMoveCount] = delta;
    // The time is measured from the previous sample; the first sample after a press is measured
    // from the press time set in handlePressLogic.
    _touchMoveTimeDeltas[_touchMoveCount] = float(timestamp - _touchMovePreviousTimestamp) / 1000.0f;
    ++_touchMoveCount;
    _touchMovePreviousTimestamp = timestamp;
}

// Average velocity over the kept samples: total displacement divided by total time. Example: four
// samples of (0, 10), each 0.016 s apart, give (0, 625) points per second.
Vec2 ScrollView::calculateTouchMoveVelocity() const {
    float totalTime = 0.0f;
    Vec2 totalMovement;
    for (std::size_t i = 0; i < _touchMoveCount; ++i) {
        totalTime += _touchMoveTimeDeltas[i];
        totalMovement += _touchMoveDisplacements[i];
    }
    // A slow drag lets go without a flick.
    if (totalTime == 0.0f || totalTime >= _touchTotalTimeThreshold) return Vec2::ZERO;
    return totalMovement / totalTime;
}

void ScrollView::handlePressLogic(Touch* touch) {
    (void)touch;
    // Clearing the flag alone halts an auto-scroll under the finger, leaving its other state for
    // the next start to overwrite. The sample history is emptied, so a new drag never uses the
    // velocity of an old one.
    _bePressed = true;
    _autoScrolling = false;
    _touchMovePreviousTimestamp = now();
    _touchMoveCount = 0;
    if (_verticalScrollBar) _verticalScrollBar->onTouchBegan();
    if (_horizontalScrollBar) _horizontalScrollBar->onTouchBegan();
}

void ScrollView::handleMoveLogic(Touch* touch) {
    Vec2 current, previous;
    if (!calculateCurrAndPrevTouchPoints(touch, &current, &previous)) return;
    // The content moves by the raw finger delta, and scrollChildren applies any halving or
    // clamping; the sample records the raw delta.
    const Vec2 delta = current - previous;
    scrollChildren(delta);
    gatherTouchMove(delta);
}

void ScrollView::handleReleaseLogic(Touch* touch) {
    Vec2 current, previous;
    // The last segment up to the lift is sampled too, so a quick final flick counts toward the
    // velocity.
    if (calculateCurrAndPrevTouchPoints(touch, &current, &previous)) gatherTouchMove(current - previous);
    _bePressed = false;
    // A bounce-back takes precedence, so releasing while beyond an edge never starts inertia.
    const bool bounceBackStarted = startBounceBackIfNeeded();
    if (!bounceBackStarted && _inertiaScrollEnabled) {
        const Vec2 velocity = calculateTouchMoveVelocity();
        // Inertia moves 0.7 of the velocity as a distance. Example: 625 points per second travels
        // 437.5 points over about 3.34 seconds.
        if (velocity != Vec2::ZERO) startAttenuatingAutoScroll(velocity * kInertiaDeltaFactor, velocity);
    }
    if (_verticalScrollBar) _verticalScrollBar->onTouchEnded();
    if (_horizontalScrollBar) _horizontalScrollBar->onTouchEnded();
}

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    // Callbacks below may drop the last reference to this view.
    const RefPtr<Ref> keep(this);
    // The base class decides whether the touch is claimed and whether it hit the view. Press
    // handling is skipped while a child's touch is being intercepted, because interceptTouchEvent
    // already did it.
    const bool claimed = Layout::onTouchBegan(touch, event);
    if (!_isInterceptTouch && _hit) handlePressLogic(touch);
    return claimed;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    // Callbacks below may drop the last reference to this view.
    const RefPtr<Ref> keep(this);
    Layout::onTouchMoved(touch, event);
    // Moves handled through interceptTouchEvent are not applied a second time here.
    if (!_isInterceptTouch) handleMoveLogic(touch);
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
    // Callbacks below may drop the last reference to this view.
    const RefPtr<Ref> keep(this);
    Layout::onTouchEnded(touch, event);
    if (!_isInterceptTouch) handleReleaseLogic(touch);
    // Every touch sequence ends with the intercept flag cleared, so the next touch that starts on
    // the view itself is handled here.
    _isInterceptTouch = false;
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
    // Callbacks below may drop the last reference to this view.
    const RefPtr<Ref> keep(this);
    Layout::onTouchCancelled(touch, event);
    if (!_isInterceptTouch) handleReleaseLogic(touch);
    _isInterceptTouch = false;
}

// Scales the distance by the view's scale to get pixels, then divides by the screen DPI and
// returns the Euclidean length. Example: (0, 30) at scale 2 and 320 DPI gives 0.1875 inches.
float ScrollView::convertDistanceFromPointToInch(const Vec2& distance) const {
    const GLView* view = _director->getOpenGLView();
    const float scaleX = view ? view->getScaleX() : 1.0f;
    const float scaleY = view ? view->getScaleY() : 1.0f;
    const float dpi = float(Device::getDPI());
    return Vec2(distance.x * scaleX / dpi, distance.y * scaleY / dpi).length();
}

void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    // With touch disabled, child touches go to the base class. With direction NONE they are
    // dropped and nothing is passed on.
    if (!_touchEnabled) {
        Layout::interceptTouchEvent(type, sender, touch);
        return;
    }
    if (_direction == Direction::NONE) return;

    // Callbacks below may drop the last reference to this view.
    const RefPtr<Ref> keep(this);
    const Vec2 location = touch->getLocation();
    switch (type) {
        case TouchEventType::BEGAN:
            // Marks the sequence as intercepted so the view's own onTouch* handlers skip their
            // logic and it is not run twice.
            _isInterceptTouch = true;
            _touchBeganPosition = location;
            handlePressLogic(touch);
            break;
        case TouchEventType::MOVED: {
            _touchMovePosition = location;
            // The offset is measured from where the touch began on the child, along the scrolled
            // axes only, so a sideways wobble does not count in a vertical view.
            const Vec2& began = sender->getTouchBeganPosition();
            Vec2 offset;
            switch (_direction) {
                case Direction::HORIZONTAL:
                    offset = Vec2(std::fabs(began.x - location.x), 0.0f);
                    break;
                case Direction::VERTICAL:
                    offset = Vec2(0.0f, std::fabs(began.y - location.y));
                    break;
                default:
                    offset = began - location;
                    break;
            }
            // A small wobble of a finger on a button is still a press of that button.
            if (convertDistanceFromPointToInch(offset) > _childFocusCancelOffsetInInch) {
                // Once the drag passes the threshold, the child loses its highlight and the
                // content follows every later move.
                sender->setHighlighted(false);
                handleMoveLogic(touch);
            }
            break;
        }
        case TouchEventType::ENDED:
        case TouchEventType::CANCELED:
            _touchEndPosition = location;
            handleReleaseLogic(touch);
            // The flag is cleared here only when the sender swallows touches; otherwise it stays
            // set until onTouchEnded or onTouchCancelled clears it.
            if (sender->isSwallowTouches()) _isInterceptTouch = false;
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Events

void ScrollView::addEventListener(const ScrollViewCallback& callback) { _scrollViewEventCallback = callback; }

// The target is stored as a raw pointer and called through the member-function pointer; nothing
// here retains it.
void ScrollView::setEventTarget(Ref* target, EventSelector selector) {
    _scrollViewEventListener = target;
    _scrollViewEventSelector = selector;
}

void ScrollView::processScrollEvent(MoveDirection direction, bool bounce) {
    // SCROLL_TO_TOP is the fallback, used only for values outside the four listed directions.
    EventType type = EventType::SCROLL_TO_TOP;
    switch (direction) {
        case MoveDirection::TOP:
            type = bounce ? EventType::BOUNCE_TOP : EventType::SCROLL_TO_TOP;
            break;
        case MoveDirection::BOTTOM:
            type = bounce ? EventType::BOUNCE_BOTTOM : EventType::SCROLL_TO_BOTTOM;
            break;
        case MoveDirection::LEFT:
            type = bounce ? EventType::BOUNCE_LEFT : EventType::SCROLL_TO_LEFT;
            break;
        case MoveDirection::RIGHT:
            type = bounce ? EventType::BOUNCE_RIGHT : EventType::SCROLL_TO_RIGHT;
            break;
    }
    dispatchEvent(int(type), type);
}

// The retain and release pair keeps the view alive even if a callback drops the last outside
// reference. The order is fixed: legacy selector (only for events with a legacy code), then the
// scroll-view callback, then the generic widget callback.
void ScrollView::dispatchEvent(int legacyEvent, EventType type) {
    retain();
    if (legacyEvent != kNoLegacyEvent && _scrollViewEventListener && _scrollViewEventSelector)
        (_scrollViewEventListener->*_scrollViewEventSelector)(this, legacyEvent);
    if (_scrollViewEventCallback) _scrollViewEventCallback(this, type);
    if (_eventCallback) _eventCallback(this, int(type));
    release();
}

// ---------------------------------------------------------------------------------------------
// Scroll bars

void ScrollView::setDirection(Direction direction) {
    // The bars are rebuilt, so earlier width, opacity and auto-hide settings are not carried over
    // to the new bars.
    _direction = direction;
    if (_scrollBarEnabled) {
        removeScrollBar();
        initScrollBar();
    }
}

void ScrollView::initScrollBar() {
    // A vertical bar exists unless the direction is HORIZONTAL, and a horizontal bar unless it is
    // VERTICAL, so NONE and BOTH get both. Existing bars are kept rather than recreated.
    if (_direction != Direction::HORIZONTAL && !_verticalScrollBar) {
        _verticalScrollBar = ScrollViewBar::create(this, Direction::VERTICAL);
        if (_verticalScrollBar) addProtectedChild(_verticalScrollBar, kScrollBarZ);
    }
    if (_direction != Direction::VERTICAL && !_horizontalScrollBar) {
        _horizontalScrollBar = ScrollViewBar::create(this, Direction::HORIZONTAL);
        if (_horizontalScrollBar) addProtectedChild(_horizontalScrollBar, kScrollBarZ);
    }
}

void ScrollView::removeScrollBar() {
    if (_verticalScrollBar) {
        removeProtectedChild(_verticalScrollBar, true);
        _verticalScrollBar = nullptr;
    }
    if (_horizontalScrollBar) {
        removeProtectedChild(_horizontalScrollBar, true);
        _horizontalScrollBar = nullptr;
    }
}

void ScrollView::setScrollBarsEnabled(bool enabled) {
    if (enabled == _scrollBarEnabled) return;
    // Turning the bars off destroys them, and turning them back on creates fresh bars with default
    // settings.
    if (_scrollBarEnabled) removeScrollBar();
    _scrollBarEnabled = enabled;
    if (_scrollBarEnabled) initScrollBar();
}

void ScrollView::setScrollBarsOpacity(std::uint8_t opacity) {
    if (_verticalScrollBar) _verticalScrollBar->setOpacity(opacity);
    if (_horizontalScrollBar) _horizontalScrollBar->setOpacity(opacity);
}

void ScrollView::setScrollBarWidth(float width) {
    if (_verticalScrollBar) _verticalScrollBar->setWidth(width);
    if (_horizontalScrollBar) _horizontalScrollBar->setWidth(width);
}

float ScrollView::getScrollBarWidth() const {
    // When both bars exist, the vertical bar's width is reported.
    if (_verticalScrollBar) return _verticalScrollBar->getWidth();
    if (_horizontalScrollBar) return _horizontalScrollBar->getWidth();
    return 0.0f;
}

void ScrollView::setScrollBarAutoHideEnabled(bool enabled) {
    if (_verticalScrollBar) _verticalScrollBar->setAutoHideEnabled(enabled);
    if (_horizontalScrollBar) _horizontalScrollBar->setAutoHideEnabled(enabled);
}

// The bars receive the current overshoot along with the scroll, so they can react while the
// content is beyond an edge.
void ScrollView::updateScrollBar(const Vec2& outOfBoundary) {
    if (_verticalScrollBar) _verticalScrollBar->onScrolled(outOfBoundary);
    if (_horizontalScrollBar) _horizontalScrollBar->onScrolled(outOfBoundary);
}

// ---------------------------------------------------------------------------------------------
// Children, layout and focus: the inner container holds and arranges the content

void ScrollView::addChild(Node* child) {
    // Null is passed straight to the container so it handles null in its own way; otherwise the
    // child's own z order and tag are used.
    if (!child) {
        _innerContainer->addChild(child);
        return;
    }
    addChild(child, child->getLocalZOrder(), child->getTag());
}

void ScrollView::addChild(Node* child, int localZOrder) {
    if (!child) {
        _innerContainer->addChild(child, localZOrder);
        return;
    }
    addChild(child, localZOrder, child->getTag());
}

void ScrollView::addChild(Node* child, int localZOrder, int tag) {
    // Children take the view's global z order, so content draws at the same global level as the
    // view that clips it.
    if (child) child->setGlobalZOrder(_globalZOrder);
    _innerContainer->addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child) child->setGlobalZOrder(_globalZOrder);
    _innerContainer->addChild(child, localZOrder, name);
}

Node* ScrollView::getChildByTag(int tag) const { return _innerContainer->getChildByTag(tag); }

Node* ScrollView::getChildByName(const std::string& name) const { return _innerContainer->getChildByName(name); }

Vector<Node*>& ScrollView::getChildren() { return _innerContainer->getChildren(); }

// Goes through a const Layout pointer so the const overload of the container's getChildren is
// chosen.
const Vector<Node*>& ScrollView::getChildren() const {
    const Layout* inner = _innerContainer;
    return inner->getChildren();
}

std::size_t ScrollView::getChildCount() const { return _innerContainer->getChildCount(); }

void ScrollView::removeChild(Node* child, bool cleanup) { _innerContainer->removeChild(child, cleanup); }

void ScrollView::removeAllChildren() { removeAllChildren(true); }

void ScrollView::removeAllChildren(bool cleanup) { _innerContainer->removeAllChildren(cleanup); }

void ScrollView::setLayoutType(Type type) { _innerContainer->setLayoutType(type); }

Layout::Type ScrollView::getLayoutType() const { return _innerContainer->getLayoutType(); }

void ScrollView::doLayout() {
    if (!_doLayoutDirty) return;
    _doLayoutDirty = false;
}

// Only linear layouts let the container search its own children; other layout types use the plain
// widget search.
Widget* ScrollView::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    const Type type = getLayoutType();
    if (type == Type::VERTICAL || type == Type::HORIZONTAL)
        return _innerContainer->findNextFocusedWidget(direction, current);
    return Widget::findNextFocusedWidget(direction, current);
}

// ---------------------------------------------------------------------------------------------
// Cloning

Widget* ScrollView::createCloneInstance() { return ScrollView::create(); }

void ScrollView::copyClonedWidgetChildren(Widget* model) {
    // The model's content lives on its inner container, which its child list reads.
    const Vector<Node*> children = model->getChildren();
    for (Node* child : children) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (!widget) continue;
        if (Widget* copy = widget->clone()) addChild(copy);
    }
}

// A model that is not a scroll view is ignored, including its Layout properties. The direction is
// set first so the matching bars exist before the bar settings are copied.
void ScrollView::copySpecialProperties(Widget* model) {
    auto* view = dynamic_cast<ScrollView*>(model);
    if (!view) return;
    Layout::copySpecialProperties(model);
    setDirection(view->_direction);
    // The size first: setting it puts the content back at the top-left corner.
    setInnerSize(view->getInnerSize());
    // Copies the scroll position, the gesture samples and any auto-scroll in progress, so the
    // clone continues mid-scroll from the same state.
    setInnerContainerPosition(view->getInnerContainerPosition());
    _topBoundary = view->_topBoundary;
    _bottomBoundary = view->_bottomBoundary;
    _leftBoundary = view->_leftBoundary;
    _rightBoundary = view->_rightBoundary;
    _bePressed = view->_bePressed;
    _childFocusCancelOffsetInInch = view->_childFocusCancelOffsetInInch;
    _touchMoveDisplacements = view->_touchMoveDisplacements;
    _touchMoveTimeDeltas = view->_touchMoveTimeDeltas;
    _touchMoveCount = view->_touchMoveCount;
    _touchMovePreviousTimestamp = view->_touchMovePreviousTimestamp;
    _autoScrolling = view->_autoScrolling;
    _autoScrollAttenuate = view->_autoScrollAttenuate;
    _autoScrollStartPosition = view->_autoScrollStartPosition;
    _autoScrollTargetDelta = view->_autoScrollTargetDelta;
    _autoScrollTotalTime = view->_autoScrollTotalTime;
    _autoScrollAccumulatedTime = view->_autoScrollAccumulatedTime;
    _autoScrollCurrentlyOutOfBoundary = view->_autoScrollCurrentlyOutOfBoundary;
    _autoScrollBraking = view->_autoScrollBraking;
    _autoScrollBrakingStartPosition = view->_autoScrollBrakingStartPosition;
    _inertiaScrollEnabled = view->_inertiaScrollEnabled;
    setBounce(view->_bounceEnabled);
    // The clone shares the model's listeners and callbacks, so both views report events to the
    // same receivers.
    _scrollViewEventListener = view->_scrollViewEventListener;
    _scrollViewEventSelector = view->_scrollViewEventSelector;
    _scrollViewEventCallback = view->_scrollViewEventCallback;
    _eventCallback = view->_eventCallback;
    setScrollBarsEnabled(view->_scrollBarEnabled);
    if (!_scrollBarEnabled) return;
    // A bar that has no counterpart on the model is only set to white; otherwise its corner
    // position, width, color and auto-hide settings are copied.
    const auto copyBar = [](ScrollViewBar* bar, const ScrollViewBar* from) {
        if (!bar) return;
        if (!from) {
            bar->setColor(Color3B(255, 255, 255));
            return;
        }
        bar->setPositionFromCorner(from->getPositionFromCorner());
        bar->setWidth(from->getWidth());
        bar->setColor(from->getColor());
        bar->setAutoHideEnabled(from->isAutoHideEnabled());
        bar->setAutoHideTime(from->getAutoHideTime());
    };
    copyBar(_verticalScrollBar, view->_verticalScrollBar);
    copyBar(_horizontalScrollBar, view->_horizontalScrollBar);
}

}  // namespace dk::ui
