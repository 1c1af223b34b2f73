/*
 * Implements the base UI widget: touch handling through a retained one-by-one listener,
 * press-state looks, sizing and positioning, flipping, focus and cloning. A touch runs from
 * onTouchBegan through a hit test against the visiting camera and every clipping ancestor. It then
 * highlights the widget, passes the touch up to the parent widgets' interceptTouchEvent, and runs
 * the callbacks; moves and ends reuse the camera from the start. Size and position each keep an
 * absolute and a percent form, derived from each other against the parent's content size, and a
 * size change reflows child widgets. Focus is shared through one static pointer, and clones are
 * built by a virtual factory, then properties, then child widgets.
 */
#include "engine/widgets/Widget.h"

#include <new>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventFocus.h"
#include "engine/core/events/EventListenerTouchOneByOne.h"
#include "engine/core/events/Touch.h"
#include "engine/core/math/Rect.h"
#include "engine/scene/Camera.h"
#include "engine/scene/ChildWalk.h"
#include "engine/scene/Component.h"
#include "engine/widgets/LayoutComponent.h"
#include "engine/widgets/LayoutProtocol.h"

namespace dk::ui {
namespace {

// The one focused widget of the process; not owned, cleared when that widget goes.
Widget* s_focusedWidget = nullptr;

// Per axis, a / b where b is positive, else 0.
Vec2 ratioOf(const Size& a, const Size& b) {
    return {b.width > 0.0f ? a.width / b.width : 0.0f, b.height > 0.0f ? a.height / b.height : 0.0f};
}

}  // namespace

Widget* Widget::create() {
    // Same two-step construction as the other widgets: nothrow allocation, init, then autorelease,
    // with null on either failure.
    auto* widget = new (std::nothrow) Widget();
    if (!widget) return nullptr;
    if (!widget->init()) {
        delete widget;
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

Widget::~Widget() { cleanupWidget(); }

void Widget::cleanupWidget() {
    // The listener is detached from the dispatcher before its retain is dropped, so the dispatcher
    // keeps nothing that calls into this widget once it is gone.
    if (_touchListener) {
        _eventDispatcher->removeEventListener(_touchListener);
        _touchListener->release();
        _touchListener = nullptr;
    }
    // Clearing the static pointer keeps getCurrentFocusedWidget from returning a destroyed widget.
    if (s_focusedWidget == this) s_focusedWidget = nullptr;
}

bool Widget::init() {
    if (!ProtectedNode::init()) return false;
    // initRenderer runs first, so the renderers exist when setBright calls the press-state hooks.
    initRenderer();
    setBright(true);
    // The default focus hook. dispatchFocusEvent calls it on both widgets, and it sets the focus
    // flags and the static focused pointer.
    onFocusChanged = [this](Widget* losing, Widget* getting) { onFocusChange(losing, getting); };
    onNextFocusedWidget = nullptr;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // By default the content size follows the renderer's own size until ignoring is turned off.
    ignoreContentAdaptWithSize(true);
    return true;
}

std::string Widget::getDescription() const { return "Widget"; }

// ---------------------------------------------------------------------------------------------
// States

void Widget::setEnabled(bool enabled) {
    _enabled = enabled;
    // setBright(false) also switches a disabled widget to the disabled look.
    setBright(enabled);
}

void Widget::setBright(bool bright) {
    _bright = bright;
    if (bright) {
        // Resetting to NONE first gets past setBrightStyle's same-style check, so
        // onPressStateChangedToNormal runs every time a widget becomes bright.
        _brightStyle = BrightStyle::NONE;
        setBrightStyle(BrightStyle::NORMAL);
    } else {
        onPressStateChangedToDisabled();
    }
}

void Widget::setBrightStyle(BrightStyle style) {
    if (_brightStyle == style) return;
    _brightStyle = style;
    switch (style) {
        case BrightStyle::NORMAL:
            onPressStateChangedToNormal();
            break;
        case BrightStyle::HIGHLIGHT:
            onPressStateChangedToPressed();
            break;
        // NONE and any other style only record the value.
        default:
            break;
    }
}

void Widget::setHighlighted(bool highlighted) {
    if (highlighted == _highlight) return;
    _highlight = highlighted;
    // A widget that is not bright keeps its disabled look, whatever the highlight.
    if (_bright) {
        setBrightStyle(highlighted ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL);
    } else {
        onPressStateChangedToDisabled();
    }
}

// ---------------------------------------------------------------------------------------------
// Touches

void Widget::setTouchEnabled(bool enabled) {
    if (enabled == _touchEnabled) return;
    if (enabled) {
        auto* listener = EventListenerTouchOneByOne::create();
        // On failure the flag stays false, so a later call can try again.
        if (listener == nullptr) {
            dk::log("Widget::setTouchEnabled: no touch listener could be made");
            return;
        }
        _touchListener = listener;
        _touchListener->retain();
        // A new listener always swallows touches; a setSwallowTouches call made while touches were
        // off is not remembered.
        _touchListener->setSwallowTouches(true);
        // Through the virtual handlers, so a subclass's own handling receives the touches.
        _touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        _touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        _touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        _touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        _eventDispatcher->addListenerForNode(_touchListener, this);
    } else {
        _eventDispatcher->removeEventListener(_touchListener);
        _touchListener->release();
        _touchListener = nullptr;
    }
    _touchEnabled = enabled;
}

void Widget::setSwallowTouches(bool swallow) {
    // Does nothing while touches are off.
    if (_touchListener) _touchListener->setSwallowTouches(swallow);
}

bool Widget::isSwallowTouches() const { return _touchListener != nullptr && _touchListener->isSwallowTouches(); }

void Widget::setTouchTarget(Ref* target, TouchSelector selector) {
    _touchTarget = target;
    _touchSelector = selector;
}

bool Widget::onTouchBegan(Touch* touch, Event* event) {
    (void)event;
    _hit = false;
    // Returning false lets the dispatcher offer the touch to other listeners. A disabled ancestor
    // widget or any hidden ancestor node refuses the touch here.
    if (!isVisible() || !isEnabled()) return false;
    for (Widget* w = getAncestorWidget(this); w != nullptr; w = getAncestorWidget(w)) {
        if (!w->isEnabled()) return false;
    }
    for (Node* n = getParent(); n != nullptr; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }

    _touchBeganPosition = touch->getLocation();
    const Camera* camera = Camera::getVisitingCamera();
    // The camera that drew the widget is kept for the move and end tests. A point that a clipping
    // ancestor cuts away is not a hit.
    if (hitTest(_touchBeganPosition, camera, nullptr) && isClippingParentContainsPoint(_touchBeganPosition)) {
        _hitCamera = camera;
        _hit = true;
    }
    if (!_hit) return false;

    setHighlighted(true);
    // Parent widgets see the touch before this widget's own callbacks run.
    if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::BEGAN, this, touch);
    pushDownEvent();
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event* event) {
    (void)event;
    _touchMovePosition = touch->getLocation();
    // No clipping test while moving: the finger may wander over clipped-away parts.
    setHighlighted(hitTest(_touchMovePosition, _hitCamera, nullptr));
    if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::MOVED, this, touch);
    moveEvent();
}

void Widget::onTouchEnded(Touch* touch, Event* event) {
    (void)event;
    _touchEndPosition = touch->getLocation();
    if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::ENDED, this, touch);
    // Read before it is cleared: a release counts as a click only when the finger ended over the
    // widget, as onTouchMoved tracked it.
    const bool highlighted = _highlight;
    setHighlighted(false);
    if (highlighted) {
        releaseUpEvent();
    } else {
        cancelUpEvent();
    }
}

void Widget::onTouchCancelled(Touch* touch, Event* event) {
    (void)event;
    if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::CANCELED, this, touch);
    setHighlighted(false);
    cancelUpEvent();
}

// Each event keeps the widget alive while its callbacks run: a callback may remove it.
void Widget::pushDownEvent() {
    retain();
    if (_touchCallback) _touchCallback(this, TouchEventType::BEGAN);
    if (_touchTarget && _touchSelector) (_touchTarget->*_touchSelector)(this, int(TouchEventType::BEGAN));
    release();
}

void Widget::moveEvent() {
    retain();
    if (_touchCallback) _touchCallback(this, TouchEventType::MOVED);
    if (_touchTarget && _touchSelector) (_touchTarget->*_touchSelector)(this, int(TouchEventType::MOVED));
    release();
}

void Widget::releaseUpEvent() {
    retain();
    // Focus moves to the released widget before the callbacks, so they see it focused; the click
    // callback runs last.
    if (_focusEnabled && s_focusedWidget != this) dispatchFocusEvent(s_focusedWidget, this);
    if (_touchCallback) _touchCallback(this, TouchEventType::ENDED);
    if (_touchTarget && _touchSelector) (_touchTarget->*_touchSelector)(this, int(TouchEventType::ENDED));
    if (_clickCallback) _clickCallback(this);
    release();
}

void Widget::cancelUpEvent() {
    retain();
    if (_touchCallback) _touchCallback(this, TouchEventType::CANCELED);
    if (_touchTarget && _touchSelector) (_touchTarget->*_touchSelector)(this, int(TouchEventType::CANCELED));
    release();
}

bool Widget::hitTest(const Vec2& point, const Camera* camera, Vec3* hitPoint) const {
    // A null camera or a zero-sized widget is never hit. The test uses the widget's local
    // rectangle, from its origin to its content size.
    if (camera == nullptr || _contentSize.width <= 0.0f || _contentSize.height <= 0.0f) return false;
    const Rect rect(0.0f, 0.0f, _contentSize.width, _contentSize.height);
    return isScreenPointInRect(point, camera, getWorldToNodeTransform(), rect, hitPoint);
}

bool Widget::isClippingParentContainsPoint(const Vec2& point) {
    // Records whether any clipping ancestor takes part in the test.
    _affectByClipping = false;
    Widget* clippingParent = nullptr;
    for (Node* n = getParent(); n != nullptr; n = n->getParent()) {
        // Finds the nearest ancestor that is both a layout and clipping; non-clipping layouts and
        // other nodes are passed over.
        Widget* layout = asLayout(n);
        if (layout != nullptr && layout->isClippingEnabled()) {
            clippingParent = layout;
            break;
        }
    }
    if (clippingParent == nullptr) return true;

    _affectByClipping = true;
    const Camera* camera = Camera::getVisitingCamera();
    // Outside a camera visit the camera from the touch's start is used.
    if (camera == nullptr) camera = _hitCamera;
    if (!clippingParent->hitTest(point, camera, nullptr)) return false;
    // Every clipping container further up must contain the point as well.
    return clippingParent->isClippingParentContainsPoint(point);
}

void Widget::propagateTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    Widget* parent = getWidgetParent();
    if (parent == nullptr) return;
    // The parent borrows the hit camera only for this call. sender stays the widget first touched
    // as the event climbs.
    parent->_hitCamera = _hitCamera;
    parent->interceptTouchEvent(type, sender, touch);
    parent->_hitCamera = nullptr;
}

void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    // The default forwards the event up unchanged, so it climbs every widget parent until one
    // overrides this, as ScrollView does.
    propagateTouchEvent(type, sender, touch);
}

// ---------------------------------------------------------------------------------------------
// Flipping and scale

void Widget::setFlippedX(bool flipped) {
    // The logical scale is read before the flag changes and written back after, so only the stored
    // sign flips. A scale of 2 flipped stores -2, while getScaleX still reads 2.
    const float scale = getScaleX();
    _flippedX = flipped;
    setScaleX(scale);
}

void Widget::setFlippedY(bool flipped) {
    const float scale = getScaleY();
    _flippedY = flipped;
    setScaleY(scale);
}

// The stored sign carries the flip, and the getter undoes it.
void Widget::setScaleX(float s) { ProtectedNode::setScaleX(_flippedX ? -s : s); }

float Widget::getScaleX() const {
    const float s = ProtectedNode::getScaleX();
    return _flippedX ? -s : s;
}

void Widget::setScaleY(float s) { ProtectedNode::setScaleY(_flippedY ? -s : s); }

float Widget::getScaleY() const {
    const float s = ProtectedNode::getScaleY();
    return _flippedY ? -s : s;
}

void Widget::setScale(float s) {
    setScaleX(s);
    setScaleY(s);
    // The z scale skips the flip, which applies to x and y only.
    ProtectedNode::setScaleZ(s);
}

void Widget::setScale(float sx, float sy) {
    setScaleX(sx);
    setScaleY(sy);
}

// Reports x only, so after setScale(sx, sy) with different values the y scale does not show here.
float Widget::getScale() const { return getScaleX(); }

// ---------------------------------------------------------------------------------------------
// Size and position

Size Widget::parentContentSize() const {
    const Node* parent = getParent();
    return parent != nullptr ? parent->getContentSize() : Size::ZERO;
}

void Widget::setContentSize(const Size& size) {
    if (size.equals(_contentSize)) return;
    ProtectedNode::setContentSize(size);
    _customSize = size;
    // When ignoring size, the displayed size follows the renderer, while _customSize keeps the
    // request for when ignoring is turned off.
    if (!_unifySize && _ignoreSize) ProtectedNode::setContentSize(getVirtualRendererSize());
    // Example: 100 x 50 in a 400 x 200 parent records (0.25, 0.25). Off stage the percent is left
    // as it was.
    if (!_usingLayoutComponent && _running) _sizePercent = ratioOf(_customSize, parentContentSize());
    onSizeChanged();
}

void Widget::onSizeChanged() {
    // Widgets placed by a layout component are not reflowed here.
    if (_usingLayoutComponent) return;
    const ChildWalk children(*this, _children);
    for (Node* child : children) {
        // Only widget children follow; other nodes keep their size and position.
        if (auto* widget = dynamic_cast<Widget*>(child)) widget->updateSizeAndPosition(_contentSize);
    }
}

void Widget::updateSizeAndPosition(const Size& parentSize) {
    switch (_sizeType) {
        case SizeType::ABSOLUTE:
            setContentSize(_ignoreSize ? getVirtualRendererSize() : _customSize);
            // ABSOLUTE keeps the stored size and refreshes the percent from it.
            _sizePercent = ratioOf(_customSize, parentSize);
            break;
        case SizeType::PERCENT: {
            // Example: a 400 x 200 parent with percent (0.5, 0.25) gives 200 x 50.
            const Size size(parentSize.width * _sizePercent.x, parentSize.height * _sizePercent.y);
            setContentSize(_ignoreSize ? getVirtualRendererSize() : size);
            _customSize = size;
            break;
        }
    }

    Vec2 position = getPosition();
    switch (_positionType) {
        case PositionType::ABSOLUTE:
            // A parent with no area gives a zero percent instead of a division by zero.
            if (parentSize.width <= 0.0f || parentSize.height <= 0.0f) {
                _positionPercent = Vec2::ZERO;
            } else {
                _positionPercent = Vec2(position.x / parentSize.width, position.y / parentSize.height);
            }
            break;
        case PositionType::PERCENT:
            // PERCENT places the widget at its share of the parent: (0.5, 0.5) of 400 x 200 is
            // (200, 100).
            position = Vec2(parentSize.width * _positionPercent.x, parentSize.height * _positionPercent.y);
            break;
    }
    setPosition(position);
}

void Widget::setPosition(const Vec2& position) {
    // The percent is kept in step only under a widget parent while on stage; under another node it
    // is left unchanged. Example: x 100 in a 400-wide parent is 0.25.
    if (!_usingLayoutComponent && _running) {
        if (Widget* parent = getWidgetParent()) {
            const Size& size = parent->getContentSize();
            if (size.width > 0.0f && size.height > 0.0f) {
                _positionPercent = Vec2(position.x / size.width, position.y / size.height);
            } else {
                _positionPercent = Vec2::ZERO;
            }
        }
    }
    ProtectedNode::setPosition(position.x, position.y);
}

void Widget::setPosition(float x, float y) { setPosition(Vec2(x, y)); }

void Widget::setSizePercent(const Vec2& percent) {
    if (_usingLayoutComponent) {
        if (LayoutComponent* component = getOrCreateLayoutComponent()) {
            component->setUsingPercentContentSize(true);
            component->setPercentContentSize(percent);
            component->refreshLayout();
        }
        return;
    }
    _sizePercent = percent;
    Size size = _customSize;
    // Off stage the size stays _customSize and only the percent is stored.
    if (_running) {
        const Size parentSize = parentContentSize();
        size = Size(parentSize.width * percent.x, parentSize.height * percent.y);
    }
    setContentSize(_ignoreSize ? getVirtualRendererSize() : size);
    _customSize = size;
}

void Widget::ignoreContentAdaptWithSize(bool ignore) {
    if (_unifySize) {
        // With _unifySize the custom size always wins, and the flag is left unchanged.
        setContentSize(_customSize);
        return;
    }
    if (_ignoreSize == ignore) return;
    _ignoreSize = ignore;
    setContentSize(ignore ? getVirtualRendererSize() : _customSize);
}

// Example: x 100, anchor 0.5 and width 40 give a left boundary of 80 and a right boundary of 120.
float Widget::getLeftBoundary() const { return getPosition().x - getAnchorPoint().x * _contentSize.width; }

float Widget::getBottomBoundary() const { return getPosition().y - getAnchorPoint().y * _contentSize.height; }

float Widget::getRightBoundary() const { return getLeftBoundary() + _contentSize.width; }

float Widget::getTopBoundary() const { return getBottomBoundary() + _contentSize.height; }

// ---------------------------------------------------------------------------------------------
// Tree and layout parameters

LayoutComponent* Widget::getOrCreateLayoutComponent() {
    // A component found under the name but of another type gives null, and so does a failed add.
    if (Component* found = getComponent(LayoutComponent::kComponentName)) return dynamic_cast<LayoutComponent*>(found);
    LayoutComponent* component = LayoutComponent::create();
    if (!component || !addComponent(component)) return nullptr;
    return component;
}

Widget* Widget::getWidgetParent() { return dynamic_cast<Widget*>(getParent()); }

Widget* Widget::getAncestorWidget(Node* node) {
    if (node == nullptr) return nullptr;
    // Starts at the node's parent and passes over nodes that are not widgets.
    for (Node* parent = node->getParent(); parent != nullptr; parent = parent->getParent()) {
        if (auto* widget = dynamic_cast<Widget*>(parent)) return widget;
    }
    return nullptr;
}

Widget* Widget::asLayout(Node* node) {
    // Only a node that is both a layout and a widget is returned; anything else gives null.
    return dynamic_cast<LayoutProtocol*>(node) != nullptr ? dynamic_cast<Widget*>(node) : nullptr;
}

void Widget::setLayoutParameter(LayoutParameter* parameter) {
    if (parameter == nullptr) return;
    const LayoutParameter::Type type = parameter->getLayoutType();
    // Parameters are keyed by their kind. The one set last becomes current, and
    // getLayoutParameter() returns it.
    _layoutParameters.insert(int(type), parameter);
    _layoutParameterType = type;
}

LayoutParameter* Widget::getLayoutParameter() const { return _layoutParameters.at(int(_layoutParameterType)); }

LayoutParameter* Widget::getLayoutParameter(LayoutParameter::Type type) const {
    return _layoutParameters.at(int(type));
}

// ---------------------------------------------------------------------------------------------
// Focus

Widget* Widget::getCurrentFocusedWidget() { return s_focusedWidget; }

void Widget::dispatchFocusEvent(Widget* losing, Widget* getting) {
    // A losing widget that is not focused is replaced by the process's focused widget.
    if (losing != nullptr && !losing->isFocused()) losing = s_focusedWidget;
    if (getting == losing) return;
    // A hook a caller cleared is skipped rather than called empty.
    if (getting != nullptr && getting->onFocusChanged) getting->onFocusChanged(losing, getting);
    // Each side's hook gets the same pair. With the default hooks both run onFocusChange, so the
    // flags end the same whichever runs last.
    if (losing != nullptr && losing->onFocusChanged) losing->onFocusChanged(losing, getting);
    EventFocus event(losing, getting);
    // The focus event then goes to the director's dispatcher for any focus listeners.
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void Widget::onFocusChange(Widget* losing, Widget* getting) {
    if (losing != nullptr) losing->setFocused(false);
    if (getting != nullptr) {
        getting->setFocused(true);
        // The static pointer moves only when some widget gains focus.
        s_focusedWidget = getting;
    }
}

Widget* Widget::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    // A custom hook that names a widget decides the choice, and focus moves to that widget.
    if (onNextFocusedWidget && onNextFocusedWidget(direction) != nullptr) {
        Widget* next = onNextFocusedWidget(direction);
        dispatchFocusEvent(this, next);
        return next;
    }
    // Otherwise a current widget that is neither focused nor a layout stays. The choice then
    // passes to the parent layout, or to current itself when it is a layout.
    if (!isFocused() && asLayout(current) == nullptr) return current;
    if (Widget* parentLayout = asLayout(getParent())) return parentLayout->findNextFocusedWidget(direction, current);
    if (asLayout(current) != nullptr) return current->findNextFocusedWidget(direction, current);
    return current;
}

// ---------------------------------------------------------------------------------------------
// Cloning

Widget* Widget::createCloneInstance() { return Widget::create(); }

Widget* Widget::clone() {
    // The virtual factory keeps the subclass's type. Properties are copied before child widgets.
    Widget* copy = createCloneInstance();
    if (copy == nullptr) return nullptr;
    copy->copyProperties(this);
    copy->copyClonedWidgetChildren(this);
    return copy;
}

void Widget::copyClonedWidgetChildren(Widget* model) {
    const ChildWalk children(*model, model->_children);
    for (Node* child : children) {
        auto* widget = dynamic_cast<Widget*>(child);
        // Only widget children are cloned, and each is added through the copy's own addChild,
        // which a subclass may redirect.
        if (widget == nullptr) continue;
        if (Widget* copy = widget->clone()) addChild(copy);
    }
}

void Widget::copyProperties(Widget* model) {
    if (model == nullptr) return;
    setEnabled(model->isEnabled());
    setVisible(model->isVisible());
    setBright(model->isBright());
    setTouchEnabled(model->isTouchEnabled());
    setLocalZOrder(model->getLocalZOrder());
    setTag(model->getTag());
    setName(model->getName());
    setActionTag(model->getActionTag());
    // _ignoreSize is set before the size so that setContentSize applies it. _customSize is then
    // restored, because setContentSize overwrites it.
    _ignoreSize = model->_ignoreSize;
    setContentSize(model->_contentSize);
    _customSize = model->_customSize;
    _sizeType = model->_sizeType;
    _sizePercent = model->_sizePercent;
    _positionType = model->_positionType;
    _positionPercent = model->_positionPercent;
    setPosition(model->getPosition());
    setAnchorPoint(model->getAnchorPoint());
    // Scales are copied as logical values, and the flips below then set the sign, keeping the
    // magnitude.
    setScaleX(model->getScaleX());
    setScaleY(model->getScaleY());
    setRotation(model->getRotation());
    setAxisRotationX(model->getAxisRotationX());
    setAxisRotationY(model->getAxisRotationY());
    setFlippedX(model->isFlippedX());
    setFlippedY(model->isFlippedY());
    setColor(model->getColor());
    setOpacity(model->getOpacity());
    setColorCascading(model->isColorCascading());
    setOpacityCascading(model->isOpacityCascading());
    // Callbacks and the touch target are shared with the model, and the target is not retained.
    _touchCallback = model->_touchCallback;
    _touchTarget = model->_touchTarget;
    _touchSelector = model->_touchSelector;
    _clickCallback = model->_clickCallback;
    _focused = model->_focused;
    _focusEnabled = model->_focusEnabled;
    _propagateTouchEvents = model->_propagateTouchEvents;

    copySpecialProperties(model);

    // The model's current kind is cloned last so that it is current in the copy too.
    const LayoutParameter::Type current = model->_layoutParameterType;
    for (const auto& entry : model->_layoutParameters) {
        if (entry.first != int(current)) setLayoutParameter(entry.second->clone());
    }
    if (LayoutParameter* parameter = model->getLayoutParameter()) setLayoutParameter(parameter->clone());
}

// ---------------------------------------------------------------------------------------------
// Node lifecycle

void Widget::onEnter() {
    // Size and position are taken from the parent before the base enter, unless a layout component
    // places the widget.
    if (!_usingLayoutComponent) updateSizeAndPosition(parentContentSize());
    ProtectedNode::onEnter();
}

void Widget::onExit() {
    // The update is unscheduled when the widget leaves the scene.
    unscheduleUpdate();
    ProtectedNode::onExit();
}

void Widget::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (!_visible) return;
    // Hidden widgets skip adaptRenderers; visible ones adapt their renderers before drawing, on
    // every visit.
    adaptRenderers();
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
}

}  // namespace dk::ui
