/*
 * Keeps an owner node placed and sized relative to its parent's content size. The edge setters
 * record margins and position fractions from where the owner currently stands. refreshLayout later
 * turns them back into a position and size, depending on the chosen edges and the stretch, percent
 * and percent-only flags. It then calls Helper::doLayout. Margins and fractions are only captured
 * while the owner has a parent, so the owner must be attached before the edges are set.
 */
#include "engine/widgets/LayoutComponent.h"

#include <algorithm>
#include <new>
#include <typeinfo>

#include "engine/core/base/Vector.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Helper.h"
#include "engine/widgets/PageView.h"

namespace dk::ui {

// Returns null when allocation or init fails; on success the component is autoreleased.
LayoutComponent* LayoutComponent::create() {
    auto* component = new (std::nothrow) LayoutComponent();
    if (!component) return nullptr;
    if (!component->init()) {
        delete component;
        return nullptr;
    }
    component->autorelease();
    return component;
}

LayoutComponent::LayoutComponent() { _name = kComponentName; }

LayoutComponent::~LayoutComponent() = default;

bool LayoutComponent::init() { return true; }

// Null both when there is no owner and when the owner has no parent; each caller below stops early
// on null.
Node* LayoutComponent::parentOfOwner() const { return _owner ? _owner->getParent() : nullptr; }

// ---------------------------------------------------------------------------------------------
// Edges and margins

void LayoutComponent::setHorizontalEdge(HorizontalEdge edge) {
    // The edge is stored even without a parent, but margins and the X fraction are only captured
    // once one exists. A zero or negative parent width leaves the old fraction, avoiding a
    // division by zero.
    _horizontalEdge = edge;
    Node* parent = parentOfOwner();
    if (!parent) return;
    refreshHorizontalMargin();
    const float width = parent->getContentSize().width;
    if (width > 0.0f) _positionPercentX = _owner->getPosition().x / width;
}

void LayoutComponent::setVerticalEdge(VerticalEdge edge) {
    _verticalEdge = edge;
    Node* parent = parentOfOwner();
    if (!parent) return;
    refreshVerticalMargin();
    const float height = parent->getContentSize().height;
    if (height > 0.0f) _positionPercentY = _owner->getPosition().y / height;
}

// Margins are measured from the owner's edges, not its anchor. Example: x 100, anchor 0.5, width
// 40, parent width 300 gives left 100 − 20 = 80 and right 300 − (100 + 20) = 180.
void LayoutComponent::refreshHorizontalMargin() {
    Node* parent = parentOfOwner();
    if (!parent) return;
    const float x = _owner->getPosition().x;
    const float anchor = _owner->getAnchorPoint().x;
    const float width = _owner->getContentSize().width;
    _leftMargin = x - anchor * width;
    _rightMargin = parent->getContentSize().width - (x + (1.0f - anchor) * width);
}

void LayoutComponent::refreshVerticalMargin() {
    Node* parent = parentOfOwner();
    if (!parent) return;
    const float y = _owner->getPosition().y;
    const float anchor = _owner->getAnchorPoint().y;
    const float height = _owner->getContentSize().height;
    _bottomMargin = y - anchor * height;
    _topMargin = parent->getContentSize().height - (y + (1.0f - anchor) * height);
}

// ---------------------------------------------------------------------------------------------
// Sizes as fractions of the parent

void LayoutComponent::setUsingPercentContentSize(bool enabled) {
    // Only flags change here; nothing is resized until a percent setter or refreshLayout runs.
    _usingPercentWidth = enabled;
    _usingPercentHeight = enabled;
}

void LayoutComponent::setPercentContentSize(const Vec2& percent) {
    setPercentWidth(percent.x);
    setPercentHeight(percent.y);
}

// The fraction is always kept, but the size changes only when percent width is on and a parent
// exists. The margins are then re-measured because the owner's edges moved.
void LayoutComponent::setPercentWidth(float percent) {
    _percentWidth = percent;
    Node* parent = parentOfOwner();
    if (!_usingPercentWidth || !parent) return;
    const Size& size = _owner->getContentSize();
    _owner->setContentSize(Size(parent->getContentSize().width * percent, size.height));
    refreshHorizontalMargin();
}

void LayoutComponent::setPercentHeight(float percent) {
    _percentHeight = percent;
    Node* parent = parentOfOwner();
    if (!_usingPercentHeight || !parent) return;
    const Size& size = _owner->getContentSize();
    _owner->setContentSize(Size(size.width, parent->getContentSize().height * percent));
    refreshVerticalMargin();
}

// ---------------------------------------------------------------------------------------------
// Refreshing

void LayoutComponent::refreshLayout() {
    // An inactive component, or one whose owner has no parent, leaves the owner untouched.
    if (!_active) return;
    Node* parent = parentOfOwner();
    if (!parent) return;

    const Size parentSize = parent->getContentSize();
    const Vec2 anchor = _owner->getAnchorPoint();
    Size size = _owner->getContentSize();
    Vec2 position = _owner->getPosition();

    // Under percent-only, every edged case leaves x and width as they are. LEFT keeps the left
    // margin: margin 80, anchor 0.5, width 40 gives x 100. RIGHT keeps the right margin: parent
    // 300, margin 180, anchor 0.5, width 40 gives 300 − (180 + 20) = 100.
    switch (_horizontalEdge) {
        case HorizontalEdge::NONE:
            // Stretching with no edge sizes from the percent width but anchors to the left margin.
            // Otherwise the position fraction and the percent width apply independently.
            if (_stretchWidth && !_percentOnly) {
                size.width = parentSize.width * _percentWidth;
                position.x = _leftMargin + anchor.x * size.width;
            } else {
                if (_usingPositionPercentX) position.x = parentSize.width * _positionPercentX;
                if (_usingPercentWidth) size.width = parentSize.width * _percentWidth;
            }
            break;
        case HorizontalEdge::LEFT:
            if (_percentOnly) break;
            if (_usingPercentWidth || _stretchWidth) size.width = parentSize.width * _percentWidth;
            position.x = _leftMargin + anchor.x * size.width;
            break;
        case HorizontalEdge::RIGHT:
            if (_percentOnly) break;
            if (_usingPercentWidth || _stretchWidth) size.width = parentSize.width * _percentWidth;
            position.x = parentSize.width - (_rightMargin + (1.0f - anchor.x) * size.width);
            break;
        case HorizontalEdge::CENTER:
            if (_percentOnly) break;
            if (_stretchWidth) {
                // Stretching between both margins fills the gap between them. It is clamped so
                // that margins wider than the parent yield zero width rather than a negative one.
                size.width = std::max(0.0f, parentSize.width - _leftMargin - _rightMargin);
                position.x = _leftMargin + anchor.x * size.width;
            } else {
                if (_usingPercentWidth) size.width = parentSize.width * _percentWidth;
                position.x = parentSize.width * _positionPercentX;
            }
            break;
    }

    // Mirrors the horizontal pass, with bottom in the role of left and top in the role of right.
    switch (_verticalEdge) {
        case VerticalEdge::NONE:
            if (_stretchHeight && !_percentOnly) {
                size.height = parentSize.height * _percentHeight;
                position.y = _bottomMargin + anchor.y * size.height;
            } else {
                if (_usingPositionPercentY) position.y = parentSize.height * _positionPercentY;
                if (_usingPercentHeight) size.height = parentSize.height * _percentHeight;
            }
            break;
        case VerticalEdge::BOTTOM:
            if (_percentOnly) break;
            if (_usingPercentHeight || _stretchHeight) size.height = parentSize.height * _percentHeight;
            position.y = _bottomMargin + anchor.y * size.height;
            break;
        case VerticalEdge::TOP:
            if (_percentOnly) break;
            if (_usingPercentHeight || _stretchHeight) size.height = parentSize.height * _percentHeight;
            position.y = parentSize.height - (_topMargin + (1.0f - anchor.y) * size.height);
            break;
        case VerticalEdge::CENTER:
            if (_percentOnly) break;
            if (_stretchHeight) {
                size.height = std::max(0.0f, parentSize.height - _bottomMargin - _topMargin);
                position.y = _bottomMargin + anchor.y * size.height;
            } else {
                if (_usingPercentHeight) size.height = parentSize.height * _percentHeight;
                position.y = parentSize.height * _positionPercentY;
            }
            break;
    }

    // The position was computed from the new size, so applying both here keeps each edge at its
    // margin.
    _owner->setPosition(position);
    _owner->setContentSize(size);

    // A page view lays its pages out itself; its pages' own content follows. Only the page view
    // itself: a subclass may arrange its pages otherwise.
    if (typeid(*_owner) == typeid(PageView)) {
        auto* pageView = static_cast<PageView*>(_owner);
        pageView->forceDoLayout();
        const Vector<Widget*> pages = pageView->getItems();
        for (Widget* page : pages) Helper::doLayout(page);
        return;
    }
    Helper::doLayout(_owner);
}

}  // namespace dk::ui
