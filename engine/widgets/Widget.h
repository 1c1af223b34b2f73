#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/base/Map.h"
#include "engine/core/math/Size.h"
#include "engine/core/math/Vec2.h"
#include "engine/core/math/Vec3.h"
#include "engine/scene/ProtectedNode.h"
#include "engine/widgets/LayoutParameter.h"
#include "engine/widgets/LayoutParameterProtocol.h"

namespace dk {
class Camera;
class Event;
class EventListenerTouchOneByOne;
class Touch;
}

namespace dk::ui {

class LayoutComponent;

// The base of the widget toolkit. On top of the node it keeps enabled, bright and highlighted
// states, turns touches into began / moved / ended / cancelled events and clicks with a highlight
// that follows the finger, sizes and places itself absolutely or as fractions of its parent,
// mirrors without changing its visible scale, carries layout parameters for the layout it sits in,
// takes part in the process-wide focus, and clones itself with its widget children.
class Widget : public ProtectedNode, public LayoutParameterProtocol {
public:
    enum class TouchEventType : std::int32_t { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3 };
    enum class FocusDirection : std::int32_t { LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3 };
    enum class SizeType : std::int32_t { ABSOLUTE = 0, PERCENT = 1 };
    enum class PositionType : std::int32_t { ABSOLUTE = 0, PERCENT = 1 };
    enum class BrightStyle : std::int32_t { NONE = -1, NORMAL = 0, HIGHLIGHT = 1 };
    // Where a widget's picture comes from: an image file or a sprite-frame name.
    enum class TextureResType : std::int32_t { LOCAL = 0, PLIST = 1 };

    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;
    using ClickCallback = std::function<void(Ref* sender)>;
    using EventCallback = std::function<void(Ref* sender, int event)>;
    // The older form of the touch callback: a member function of a target that is not retained.
    using TouchSelector = void (Ref::*)(Ref* sender, int type);

    // Null when allocation or init fails.
    static Widget* create();

    ~Widget() override;

    bool init() override;
    std::string getDescription() const override;

    // --- states ---
    // Sets bright along with enabled: an enabled widget looks normal, a disabled one disabled.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    void setBright(bool bright);
    bool isBright() const { return _bright; }
    void setBrightStyle(BrightStyle style);
    BrightStyle getBrightStyle() const { return _brightStyle; }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return _highlight; }

    // --- touches ---
    // On: one swallowing one-by-one listener ordered by this widget's place in the scene graph.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    // Needs the listener, so it only has an effect after setTouchEnabled(true).
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const;
    void setPropagateTouchEvents(bool propagate) { _propagateTouchEvents = propagate; }
    bool isPropagateTouchEvents() const { return _propagateTouchEvents; }
    // In world points (GL coordinates), as the touches reported them.
    const Vec2& getTouchBeganPosition() const { return _touchBeganPosition; }
    const Vec2& getTouchMovePosition() const { return _touchMovePosition; }
    const Vec2& getTouchEndPosition() const { return _touchEndPosition; }

    void setTouchCallback(TouchCallback callback) { _touchCallback = std::move(callback); }
    void setClickCallback(ClickCallback callback) { _clickCallback = std::move(callback); }
    // The target is not retained: it must outlive the widget or clear itself.
    void setTouchTarget(Ref* target, TouchSelector selector);
    virtual void setEventCallback(EventCallback callback) { _eventCallback = std::move(callback); }
    const EventCallback& getEventCallback() const { return _eventCallback; }
    void setCallbackType(const std::string& type) { _callbackType = type; }
    const std::string& getCallbackType() const { return _callbackType; }
    void setCallbackName(const std::string& name) { _callbackName = name; }
    const std::string& getCallbackName() const { return _callbackName; }

    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    // The content rectangle hit by the screen point seen through the camera; never for a widget
    // without area or without a camera.
    virtual bool hitTest(const Vec2& point, const Camera* camera, Vec3* hitPoint) const;
    // The point lies inside every clipping container above this widget.
    bool isClippingParentContainsPoint(const Vec2& point);
    bool isAffectedByClipping() const { return _affectByClipping; }
    // Answered by a container that clips what it draws to its rectangle; a plain widget never does.
    virtual bool isClippingEnabled() const { return false; }

    // Gives a widget parent the chance to react to a child's touch; by default the event climbs on
    // to the topmost widget.
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);
    void propagateTouchEvent(TouchEventType type, Widget* sender, Touch* touch);

    // --- flipping and scale: the flip lives in the sign of the node's scale ---
    virtual void setFlippedX(bool flipped);
    virtual bool isFlippedX() const { return _flippedX; }
    virtual void setFlippedY(bool flipped);
    virtual bool isFlippedY() const { return _flippedY; }
    void setScaleX(float s) override;
    float getScaleX() const override;
    void setScaleY(float s) override;
    float getScaleY() const override;
    void setScale(float s) override;
    void setScale(float sx, float sy) override;
    float getScale() const override;

    // --- size and position ---
    void setContentSize(const Size& size) override;
    virtual void setSize(const Size& size) { setContentSize(size); }
    // Fractions of the parent's size (0 to 1), not percent despite the name.
    virtual void setSizePercent(const Vec2& percent);
    const Vec2& getSizePercent() const { return _sizePercent; }
    void setSizeType(SizeType type) { _sizeType = type; }
    SizeType getSizeType() const { return _sizeType; }
    const Size& getCustomSize() const { return _customSize; }
    virtual Size getLayoutSize() { return _contentSize; }
    void setPosition(const Vec2& position) override;
    // Routed through the point form so the position percent follows either way.
    void setPosition(float x, float y) override;
    void setPositionPercent(const Vec2& percent) { _positionPercent = percent; }
    const Vec2& getPositionPercent() const { return _positionPercent; }
    void setPositionType(PositionType type) { _positionType = type; }
    PositionType getPositionType() const { return _positionType; }
    // Re-derives size and position from the parent's size by the size and position types.
    void updateSizeAndPosition(const Size& parentSize);
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return _ignoreSize; }
    virtual Node* getVirtualRenderer() { return this; }
    virtual Size getVirtualRendererSize() const { return _contentSize; }

    // Edges in the parent's space, from the position, anchor and unscaled content size.
    float getLeftBoundary() const;
    float getBottomBoundary() const;
    float getRightBoundary() const;
    float getTopBoundary() const;

    // --- tree ---
    Widget* getWidgetParent();
    // The nearest node above `node` that is a widget, or null.
    static Widget* getAncestorWidget(Node* node);

    // The node's layout component, added when it has none; null when one cannot be made.
    LayoutComponent* getOrCreateLayoutComponent();

    // --- layout parameters: one per kind, the last one set is current ---
    void setLayoutParameter(LayoutParameter* parameter);
    LayoutParameter* getLayoutParameter() const override;
    LayoutParameter* getLayoutParameter(LayoutParameter::Type type) const;

    // --- focus ---
    bool isFocused() const { return _focused; }
    void setFocused(bool focused) { _focused = focused; }
    bool isFocusEnabled() const { return _focusEnabled; }
    void setFocusEnabled(bool enabled) { _focusEnabled = enabled; }
    static Widget* getCurrentFocusedWidget();
    // Moves the focus from `losing` (the focused widget when `losing` is not focused itself) to
    // `getting`, runs both hooks and sends one focus event.
    void dispatchFocusEvent(Widget* losing, Widget* getting);
    virtual Widget* findNextFocusedWidget(FocusDirection direction, Widget* current);
    // The default focus hook: the flag moves and `getting` becomes the focused widget.
    void onFocusChange(Widget* losing, Widget* getting);

    // Called with (losing, getting) on both widgets of a focus move.
    std::function<void(Widget*, Widget*)> onFocusChanged;
    // Asked for the next widget in a direction before the widget's own search.
    std::function<Widget*(FocusDirection)> onNextFocusedWidget;

    // --- cloning ---
    // A new autoreleased widget of the same class with this widget's properties and widget children.
    Widget* clone();
    void copyProperties(Widget* model);

    void setActionTag(int tag) { _actionTag = tag; }
    int getActionTag() const { return _actionTag; }

    // --- node lifecycle ---
    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Node::visit;

protected:
    Widget() = default;

    virtual void onSizeChanged();
    virtual void initRenderer() {}
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    virtual void releaseUpEvent();
    virtual void cancelUpEvent();
    // Runs before every visit of a visible widget.
    virtual void adaptRenderers() {}
    virtual Widget* createCloneInstance();
    virtual void copySpecialProperties(Widget* model) { (void)model; }
    virtual void copyClonedWidgetChildren(Widget* model);

    void pushDownEvent();
    void moveEvent();
    void cleanupWidget();
    // The parent widget's content size, else the plain parent's; zero without a parent.
    Size parentContentSize() const;
    // `node` as a widget when it is a layout container.
    static Widget* asLayout(Node* node);

    // On: the layout component owns the size percentage and the widget leaves its own size and
    // position percentages alone. Nothing in the engine turns it on.
    bool _usingLayoutComponent = false;
    bool _unifySize = false;
    bool _enabled = true;
    bool _bright = true;
    bool _touchEnabled = false;
    bool _highlight = false;
    bool _affectByClipping = false;
    bool _ignoreSize = false;
    bool _propagateTouchEvents = true;
    BrightStyle _brightStyle = BrightStyle::NONE;
    SizeType _sizeType = SizeType::ABSOLUTE;
    PositionType _positionType = PositionType::ABSOLUTE;
    int _actionTag = 0;
    Size _customSize;
    Vec2 _sizePercent;
    Vec2 _positionPercent;
    bool _hit = false;
    const Camera* _hitCamera = nullptr;  // not owned: the camera the current touch began through
    EventListenerTouchOneByOne* _touchListener = nullptr;  // retained while touch is enabled
    Vec2 _touchBeganPosition;
    Vec2 _touchMovePosition;
    Vec2 _touchEndPosition;
    bool _flippedX = false;
    bool _flippedY = false;
    Map<int, LayoutParameter*> _layoutParameters;
    LayoutParameter::Type _layoutParameterType = LayoutParameter::Type::NONE;
    bool _focused = false;
    bool _focusEnabled = true;
    Ref* _touchTarget = nullptr;  // not retained
    TouchSelector _touchSelector = nullptr;
    TouchCallback _touchCallback;
    ClickCallback _clickCallback;
    EventCallback _eventCallback;
    std::string _callbackType;
    std::string _callbackName;
};

}  // namespace dk::ui
