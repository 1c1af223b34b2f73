#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/widgets/Layout.h"

namespace dk {
class EventListenerMouse;
class EventMouse;
}  // namespace dk

namespace dk::ui {

class ScrollViewBar;

// A clipping container whose children live on a larger inner container that the finger drags. A
// flick keeps the content moving and slowing down; with bouncing on the content may be pulled past
// its edges and springs back. The content can also be scrolled or jumped to its edges, corners and
// percentages from code. Thin bars show where the view is and fade out when the content rests.
class ScrollView : public Layout {
public:
    enum class Direction : std::int32_t { NONE = 0, VERTICAL = 1, HORIZONTAL = 2, BOTH = 3 };
    enum class MoveDirection : std::int32_t { TOP = 0, BOTTOM = 1, LEFT = 2, RIGHT = 3 };
    enum class EventType : std::int32_t {
        SCROLL_TO_TOP = 0,
        SCROLL_TO_BOTTOM = 1,
        SCROLL_TO_LEFT = 2,
        SCROLL_TO_RIGHT = 3,
        SCROLLING = 4,
        BOUNCE_TOP = 5,
        BOUNCE_BOTTOM = 6,
        BOUNCE_LEFT = 7,
        BOUNCE_RIGHT = 8,
        CONTAINER_MOVED = 9,
        AUTOSCROLL_ENDED = 10,
    };

    using ScrollViewCallback = std::function<void(Ref* sender, EventType type)>;
    // The older listener form: a member function of a target that is not retained, told the event
    // as a number (9 for the end of an auto-scroll, nothing when the container merely moved).
    using EventSelector = void (Ref::*)(Ref* sender, int event);
    // Wall-clock milliseconds, as the drag samples are timed.
    using ClockSource = std::function<std::int64_t()>;

    // Null when allocation or init fails.
    static ScrollView* create();
    // Replaces the clock the drag samples are timed with; null restores the system clock.
    static void setClockSource(ClockSource source);

    ~ScrollView() override;

    bool init() override;
    std::string getDescription() const override;

    // --- content ---
    // A protected child of the view; borrowed. Engine thread only, like every member. Positions and sizes in points.
    Layout* getInnerContainer() const { return _innerContainer; }
    const Vec2& getInnerContainerPosition() const;
    // Never smaller than the view; the container is then aligned to the view's top-left corner.
    void setInnerSize(const Size& size);
    const Size& getInnerSize() const;
    // Nothing happens for the current position; otherwise the move is reported.
    void setInnerContainerPosition(const Vec2& position);

    // --- behaviour ---
    virtual void setDirection(Direction direction);
    Direction getDirection() const { return _direction; }
    void setBounce(bool enabled) { _bounceEnabled = enabled; }
    bool isBounceEnabled() const { return _bounceEnabled; }
    virtual void stopAutoScroll();
    bool isAutoScrolling() const { return _autoScrolling; }

    // --- scrolling over time and jumping ---
    // The corner and both-direction forms do nothing unless the direction is BOTH.
    // Over timeInSec seconds; attenuated: the move eases out instead of running at a constant speed.
    virtual void scrollToBottom(float timeInSec, bool attenuated);
    virtual void scrollToTop(float timeInSec, bool attenuated);
    virtual void scrollToLeft(float timeInSec, bool attenuated);
    virtual void scrollToRight(float timeInSec, bool attenuated);
    virtual void scrollToTopLeft(float timeInSec, bool attenuated);
    virtual void scrollToTopRight(float timeInSec, bool attenuated);
    virtual void scrollToBottomLeft(float timeInSec, bool attenuated);
    virtual void scrollToBottomRight(float timeInSec, bool attenuated);
    // 0 is the top (or left) end, 100 the other.
    virtual void scrollToPercentVertical(float percent, float timeInSec, bool attenuated);
    virtual void scrollToPercentHorizontal(float percent, float timeInSec, bool attenuated);
    virtual void scrollToPercentBothDirection(const Vec2& percent, float timeInSec, bool attenuated);
    virtual void jumpToBottom();
    virtual void jumpToTop();
    virtual void jumpToLeft();
    virtual void jumpToRight();
    virtual void jumpToTopLeft();
    virtual void jumpToTopRight();
    virtual void jumpToBottomLeft();
    virtual void jumpToBottomRight();
    virtual void jumpToPercentVertical(float percent);
    virtual void jumpToPercentHorizontal(float percent);
    virtual void jumpToPercentBothDirection(const Vec2& percent);

    // --- events ---
    virtual void addEventListener(const ScrollViewCallback& callback);
    // The target is not retained: it must outlive the view or clear itself.
    void setEventTarget(Ref* target, EventSelector selector);

    // --- scroll bars ---
    void setScrollBarsEnabled(bool enabled);
    bool isScrollBarsEnabled() const { return _scrollBarEnabled; }
    void setScrollBarsOpacity(std::uint8_t opacity);
    // In points.
    void setScrollBarWidth(float width);
    float getScrollBarWidth() const;
    void setScrollBarAutoHideEnabled(bool enabled);
    // Protected children of the view, borrowed; null while that bar is off.
    ScrollViewBar* getVerticalScrollBar() const { return _verticalScrollBar; }
    ScrollViewBar* getHorizontalScrollBar() const { return _horizontalScrollBar; }

    // --- children: all of them live on the inner container ---
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    Node* getChildByTag(int tag) const override;
    Node* getChildByName(const std::string& name) const override;
    Vector<Node*>& getChildren() override;
    const Vector<Node*>& getChildren() const override;
    std::size_t getChildCount() const override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildren(bool cleanup) override;

    // --- layout: the inner container arranges the children ---
    void setLayoutType(Type type) override;
    Type getLayoutType() const override;
    void doLayout() override;

    // --- touches ---
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    // Takes a child's touch over once the finger has moved far enough from where it began.
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;

    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;

    void onEnter() override;
    void update(float dt) override;

protected:
    ScrollView();

    void initRenderer() override;
    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    virtual void initScrollBar();
    virtual void removeScrollBar();
    // How far the container would be beyond the view's edges after moving by `addition`; each axis
    // is the move that would bring it back (0 when it stays inside).
    virtual Vec2 getHowMuchOutOfBoundary(const Vec2& addition = Vec2::ZERO);
    virtual void moveInnerContainer(const Vec2& deltaMove, bool canStartBounceBack);
    virtual void startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity);
    // One drag step: slowed past an edge when bouncing, else stopped at the edge.
    virtual void scrollChildren(const Vec2& deltaMove);
    virtual void handlePressLogic(Touch* touch);
    virtual void handleMoveLogic(Touch* touch);
    virtual void handleReleaseLogic(Touch* touch);
    virtual float getAutoScrollStopEpsilon() const;
    // The mouse wheel over the view turned by `steps` (x to the right, y away from the user): the
    // content moves kWheelStep points a step, as a page under a desktop's wheel, up to its edges; a
    // horizontal view takes the plain wheel's turns as left and right.
    virtual void handleWheelLogic(const Vec2& steps);
    // A child left the inner container, however it was removed (through the view or the container,
    // or by removeFromParent). Nothing by default.
    virtual void onInnerContainerChildRemoved(Node* /*child*/) {}

    void startAutoScroll(const Vec2& deltaMove, float timeInSec, bool attenuated);
    void startAutoScrollToDestination(const Vec2& destination, float timeInSec, bool attenuated);
    void jumpToDestination(const Vec2& destination);
    bool startBounceBackIfNeeded();
    bool isOutOfBoundary(MoveDirection direction);
    bool isOutOfBoundary();
    void processAutoScrolling(float dt);
    void updateScrollBar(const Vec2& outOfBoundary);
    Vec2 flattenVectorByDirection(const Vec2& vector) const;
    // The finger's speed over the last drag steps; zero after a slow drag.
    Vec2 calculateTouchMoveVelocity() const;
    static std::int64_t now();

    Layout* _innerContainer = nullptr;  // protected child
    Direction _direction = Direction::VERTICAL;
    float _topBoundary = 0.0f;
    float _bottomBoundary = 0.0f;
    float _leftBoundary = 0.0f;
    float _rightBoundary = 0.0f;
    bool _bePressed = false;
    float _childFocusCancelOffsetInInch = 0.04375f;

    // The last few drag steps, oldest first, for the speed of a flick.
    static constexpr std::size_t kTouchMoveSamples = 5;
    std::array<Vec2, kTouchMoveSamples> _touchMoveDisplacements{};
    std::array<float, kTouchMoveSamples> _touchMoveTimeDeltas{};
    std::size_t _touchMoveCount = 0;
    std::int64_t _touchMovePreviousTimestamp = 0;
    float _touchTotalTimeThreshold = 0.5f;

    bool _autoScrolling = false;
    bool _autoScrollAttenuate = true;
    Vec2 _autoScrollStartPosition;
    Vec2 _autoScrollTargetDelta;
    float _autoScrollTotalTime = 0.0f;
    float _autoScrollAccumulatedTime = 0.0f;
    bool _autoScrollCurrentlyOutOfBoundary = false;
    bool _autoScrollBraking = false;
    Vec2 _autoScrollBrakingStartPosition;

    bool _inertiaScrollEnabled = true;
    bool _bounceEnabled = false;
    Vec2 _outOfBoundaryAmount;
    bool _outOfBoundaryAmountDirty = true;

    bool _scrollBarEnabled = true;
    ScrollViewBar* _verticalScrollBar = nullptr;  // protected child
    ScrollViewBar* _horizontalScrollBar = nullptr;  // protected child

    // Points the content moves per wheel step.
    static constexpr float kWheelStep = 60.0f;
    EventListenerMouse* _wheelListener = nullptr;  // retained

    Ref* _scrollViewEventListener = nullptr;  // not retained
    EventSelector _scrollViewEventSelector = nullptr;
    ScrollViewCallback _scrollViewEventCallback;

private:
    class InnerContainer;

    bool isNecessaryAutoScrollBrake();
    bool calculateCurrAndPrevTouchPoints(Touch* touch, Vec2* current, Vec2* previous) const;
    void gatherTouchMove(const Vec2& delta);
    float convertDistanceFromPointToInch(const Vec2& distance) const;
    void processScrollEvent(MoveDirection direction, bool bounce);
    void dispatchEvent(int legacyEvent, EventType type);
    // Takes the wheel when the pointer is over the view where it can be seen and used.
    void onMouseScroll(EventMouse* event);
};

}  // namespace dk::ui
