/*
 * A scroll view whose widget children form an ordered item list, laid out as a row or a column.
 * Adding or removing children keeps _items and the selected index in step, and only marks the
 * layout dirty. doLayout runs before every jump and every scroll to an item. It renumbers the
 * items, fixes their linear parameters, sizes the inner container to fit them, and makes the
 * container lay them out. Magnetic types make releases and flicks end with the nearest item
 * resting on a chosen point of the view, and touches on items set the selection and fire the
 * list's listeners.
 */
#include "engine/widgets/ListView.h"

#include <new>

#include "engine/core/base/ObjectFactory.h"
#include "engine/core/base/RefPtr.h"
#include "engine/widgets/LinearLayoutParameter.h"

namespace dk::ui {
namespace {

// Pairs the name "ListView" with a creator for the object factory; being a namespace-scope object,
// it is built during static initialisation.
const ObjectFactory::TypeRecord kListViewType("ListView", []() -> Ref* { return ListView::create(); });

using LinearGravity = LinearLayoutParameter::LinearGravity;

// Multiplies the two components separately, turning a size and a ratio into a point: a 200 by 400
// view and (0.5, 0.5) give (100, 200).
Vec2 times(const Size& size, const Vec2& ratio) { return Vec2(size.width * ratio.x, size.height * ratio.y); }

}  // namespace

ListView* ListView::create() {
    auto* view = new (std::nothrow) ListView();
    if (!view) return nullptr;
    // A view that fails init is deleted outright; only a fully initialised view is autoreleased
    // and returned.
    if (!view->init()) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

ListView::ListView() { setTouchEnabled(true); }

ListView::~ListView() = default;

bool ListView::init() {
    if (!ScrollView::init()) return false;
    // A new list runs vertically, so it starts with a vertical linear layout.
    setDirection(Direction::VERTICAL);
    return true;
}

std::string ListView::getDescription() const { return "ListView"; }

// ---------------------------------------------------------------------------------------------
// Items

void ListView::setItemTemplate(Widget* model) {
    // A null template is ignored and the current template is kept.
    if (!model) return;
    _model.reset(model);
}

void ListView::appendItem(Widget* item) {
    if (!item) return;
    // The parameter is fixed before the item is added. At this point the item is not yet listed,
    // so it gets the spacing margin; the next doLayout corrects it if it turns out to be first.
    remedyLayoutParameter(item);
    addChild(item);
    requestDoLayout();
}

Widget* ListView::getItem(std::ptrdiff_t index) const {
    // Negative and out-of-range indices give null instead of reaching at().
    if (index < 0 || std::size_t(index) >= _items.size()) return nullptr;
    return _items.at(std::size_t(index));
}

std::ptrdiff_t ListView::getIndex(Widget* item) const {
    // Null gives -1, which forgetItem treats as "not an item".
    if (!item) return -1;
    return _items.getIndex(item);
}

// The cached out-of-boundary amount depends on the items and the magnetic type, so every change to
// either marks it stale.
void ListView::onItemListChanged() { _outOfBoundaryAmountDirty = true; }

void ListView::addChild(Node* child) {
    if (!child) {
        // A null child goes straight to the base class, so it never reaches the item list.
        ScrollView::addChild(child);
        return;
    }
    // All the add overloads end in one of the two four-argument ones, so each added widget is
    // listed exactly once. Here the child keeps its own z-order and tag.
    addChild(child, child->getLocalZOrder(), child->getTag());
}

void ListView::addChild(Node* child, int localZOrder) {
    if (!child) {
        ScrollView::addChild(child, localZOrder);
        return;
    }
    addChild(child, localZOrder, child->getTag());
}

void ListView::addChild(Node* child, int localZOrder, int tag) {
    ScrollView::addChild(child, localZOrder, tag);
    // Only widgets become items. They are appended in the order they are added, whatever their
    // z-order.
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        _items.pushBack(widget);
        onItemListChanged();
    }
}

void ListView::addChild(Node* child, int localZOrder, const std::string& name) {
    ScrollView::addChild(child, localZOrder, name);
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        _items.pushBack(widget);
        onItemListChanged();
    }
}

bool ListView::forgetItem(Widget* item) {
    const std::ptrdiff_t index = getIndex(item);
    // A widget that is not an item leaves the selection alone.
    if (index < 0) return false;
    // This keeps the selection on the same widget: with item 3 selected, removing item 1 moves the
    // selection to 2, and removing item 3 itself clears it.
    if (_curSelectedIndex > -1) {
        if (index < _curSelectedIndex) {
            --_curSelectedIndex;
        } else if (index == _curSelectedIndex) {
            _curSelectedIndex = -1;
        }
    }
    _items.eraseObject(item);
    onItemListChanged();
    return true;
}

void ListView::removeChild(Node* child, bool cleanup) {
    // The index is found while the widget is still listed. A widget already forgotten returns
    // false, so forgetting it twice changes nothing.
    if (auto* widget = dynamic_cast<Widget*>(child)) forgetItem(widget);
    ScrollView::removeChild(child, cleanup);
    requestDoLayout();
}

void ListView::onInnerContainerChildRemoved(Node* child) {
    auto* widget = dynamic_cast<Widget*>(child);
    // The layout is marked dirty only when a listed item actually went away.
    if (widget && forgetItem(widget)) requestDoLayout();
}

// Without an argument the children are removed with cleanup.
void ListView::removeAllChildren() { removeAllChildren(true); }

void ListView::removeAllChildren(bool cleanup) {
    ScrollView::removeAllChildren(cleanup);
    // Clearing the list also drops the selection.
    _curSelectedIndex = -1;
    _items.clear();
    onItemListChanged();
    requestDoLayout();
}

// ---------------------------------------------------------------------------------------------
// Arrangement

void ListView::setGravity(Gravity gravity) {
    // Setting the same gravity or spacing again returns early and triggers no relayout.
    if (_gravity == gravity) return;
    _gravity = gravity;
    requestDoLayout();
}

void ListView::setItemSpacing(float margin) {
    if (_itemsMargin == margin) return;
    _itemsMargin = margin;
    requestDoLayout();
}

void ListView::setDirection(Direction direction) {
    // VERTICAL and HORIZONTAL switch the linear layout type to match. NONE and BOTH keep the
    // current layout type but still reach the scroll view, and any other value returns with
    // nothing changed.
    switch (direction) {
        case Direction::VERTICAL:
            setLayoutType(Type::VERTICAL);
            break;
        case Direction::HORIZONTAL:
            setLayoutType(Type::HORIZONTAL);
            break;
        case Direction::NONE:
        case Direction::BOTH:
            break;
        default:
            return;
    }
    ScrollView::setDirection(direction);
    // The items run along the new direction.
    requestDoLayout();
}

void ListView::remedyLayoutParameter(Widget* item) {
    if (!item) return;
    // Only the item's LINEAR-kind parameter is edited, whether or not it is the one the item
    // currently uses.
    auto* parameter = dynamic_cast<LinearLayoutParameter*>(item->getLayoutParameter(LayoutParameter::Type::LINEAR));
    // made keeps a freshly created parameter referenced until setLayoutParameter has taken it.
    RefPtr<LinearLayoutParameter> made;
    if (!parameter) {
        made.reset(LinearLayoutParameter::create());
        parameter = made.get();
        if (!parameter) return;
    }
    // An item not yet in the list counts as following others.
    const bool first = getIndex(item) == 0;
    switch (_direction) {
        case Direction::VERTICAL:
            // The list gravity is copied only when it suits the direction, such as LEFT in a
            // column. A gravity that does not suit leaves the parameter's gravity as it was.
            switch (_gravity) {
                case Gravity::LEFT:
                    parameter->setGravity(LinearGravity::LEFT);
                    break;
                case Gravity::RIGHT:
                    parameter->setGravity(LinearGravity::RIGHT);
                    break;
                case Gravity::CENTER_HORIZONTAL:
                    parameter->setGravity(LinearGravity::CENTER_HORIZONTAL);
                    break;
                default:
                    break;
            }
            // The first item gets no margin, and every later item gets the spacing ahead of it
            // along the column, so n items have n-1 gaps.
            parameter->setMargin(first ? Margin::ZERO : Margin(0.0f, _itemsMargin, 0.0f, 0.0f));
            break;
        case Direction::HORIZONTAL:
            switch (_gravity) {
                case Gravity::TOP:
                    parameter->setGravity(LinearGravity::TOP);
                    break;
                case Gravity::BOTTOM:
                    parameter->setGravity(LinearGravity::BOTTOM);
                    break;
                case Gravity::CENTER_VERTICAL:
                    parameter->setGravity(LinearGravity::CENTER_VERTICAL);
                    break;
                default:
                    break;
            }
            parameter->setMargin(first ? Margin::ZERO : Margin(_itemsMargin, 0.0f, 0.0f, 0.0f));
            break;
        // In the NONE and BOTH directions neither gravity nor margin is touched, but the parameter
        // below still becomes current.
        default:
            break;
    }
    // A fresh parameter, or one the item holds but does not use, becomes the current one.
    if (item->getLayoutParameter() != parameter) item->setLayoutParameter(parameter);
}

// Only marks the layout dirty. The work is put off until doLayout, so many changes in a row cost
// one layout.
void ListView::requestDoLayout() { _innerContainerDoLayoutDirty = true; }

void ListView::doLayout() {
    // While the layout is clean this returns at once, which keeps the calls before jumps and
    // scrolls cheap.
    if (!_innerContainerDoLayoutDirty) return;
    for (std::size_t i = 0; i < _items.size(); ++i) {
        Widget* item = _items.at(i);
        // Each item's z-order becomes its list index.
        item->setLocalZOrder(int(i));
        // Parameters are re-fixed on every pass, so spacing, gravity or direction changes and a
        // new first item all take effect.
        remedyLayoutParameter(item);
    }
    // The container is sized before the forced layout, because the managers read the layout's
    // size.
    updateInnerContainerSize();
    _innerContainer->forceDoLayout();
    // The flag is cleared only after the container's layout has been run.
    _innerContainerDoLayoutDirty = false;
}

void ListView::updateInnerContainerSize() {
    const std::size_t count = _items.size();
    // An empty list has no length of its own: the container then takes the view's size.
    const float margins = count > 0 ? _itemsMargin * float(count - 1) : 0.0f;
    switch (_direction) {
        case Direction::VERTICAL: {
            float height = margins;
            for (Widget* item : _items) height += item->getContentSize().height;
            // A column keeps the view's width, and a row keeps the view's height.
            setInnerSize(Size(_contentSize.width, height));
            break;
        }
        case Direction::HORIZONTAL: {
            float width = margins;
            for (Widget* item : _items) width += item->getContentSize().width;
            setInnerSize(Size(width, _contentSize.height));
            break;
        }
        default:
            break;
    }
}

void ListView::onSizeChanged() {
    ScrollView::onSizeChanged();
    requestDoLayout();
}

// ---------------------------------------------------------------------------------------------
// Items in view

Vec2 ListView::calculateItemPositionWithAnchor(Widget* item, const Vec2& itemAnchorPoint) {
    const Size& size = item->getContentSize();
    // Measured from the item's left and bottom boundaries, so the result does not depend on the
    // item's own anchor point: (0.5, 0.5) gives its centre.
    return Vec2(item->getLeftBoundary() + size.width * itemAnchorPoint.x,
                item->getBottomBoundary() + size.height * itemAnchorPoint.y);
}

Widget* ListView::getClosestItemToPosition(const Vec2& targetPosition, const Vec2& itemAnchorPoint) {
    // An empty list gives null, and a single item is returned without any search.
    if (_items.empty()) return nullptr;
    std::size_t first = 0;
    std::size_t last = _items.size() - 1;
    const auto distanceTo = [&](std::size_t index) {
        return targetPosition.distance(calculateItemPositionWithAnchor(_items.at(index), itemAnchorPoint));
    };
    float firstDistance = distanceTo(first);
    float lastDistance = distanceTo(last);
    // The search narrows [first, last] toward the nearer end by halving. It works when distance
    // along the list falls to a minimum and then rises. Example: with five items, if item 0 is at
    // least as near as item 4, the range becomes [0, 2]. Only the moved end is measured again, and
    // the search stops when the two ends are neighbours.
    while (last - first > 1) {
        const std::size_t middle = (first + last) / 2;
        const float middleDistance = distanceTo(middle);
        if (firstDistance <= lastDistance) {
            last = middle;
            lastDistance = middleDistance;
        } else {
            first = middle;
            firstDistance = middleDistance;
        }
    }
    // On a tie the lower index wins.
    return _items.at(firstDistance <= lastDistance ? first : last);
}

Widget* ListView::getClosestItemToPositionInCurrentView(const Vec2& positionRatioInView, const Vec2& itemAnchorPoint) {
    // The point in the view is converted into inner-container coordinates: a 200 by 400 view at
    // ratio (0.5, 0.5) with the container at (0, -600) gives (100, 800).
    const Vec2 target = times(_contentSize, positionRatioInView) - _innerContainer->getPosition();
    return getClosestItemToPosition(target, itemAnchorPoint);
}

Widget* ListView::getCenterItemInCurrentView() {
    return getClosestItemToPositionInCurrentView(Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
}

Vec2 ListView::calculateItemDestination(const Vec2& positionRatioInView, Widget* item,
                                        const Vec2& itemAnchorPoint) const {
    // Returns the container position that puts the item's anchor point on the view point. With the
    // item anchor at (100, 800) and the view point at (100, 200), the result is (0, -600).
    return -(calculateItemPositionWithAnchor(item, itemAnchorPoint) - times(_contentSize, positionRatioInView));
}

void ListView::scrollToItem(std::ptrdiff_t itemIndex, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint) {
    // The default duration is the scroll view's _scrollTime.
    scrollToItem(itemIndex, positionRatioInView, itemAnchorPoint, _scrollTime);
}

void ListView::scrollToItem(std::ptrdiff_t itemIndex, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint,
                            float timeInSec) {
    Widget* item = getItem(itemIndex);
    // An invalid index returns without laying anything out and without scrolling.
    if (!item) return;
    // Items appended since the last frame are measured where they will be drawn.
    doLayout();
    startAutoScrollToDestination(calculateItemDestination(positionRatioInView, item, itemAnchorPoint), timeInSec, true);
}

// ---------------------------------------------------------------------------------------------
// Jumps

void ListView::jumpToBottom() {
    // Every jump first settles any pending layout, so it measures the current container size and
    // item positions.
    doLayout();
    ScrollView::jumpToBottom();
}

void ListView::jumpToTop() {
    doLayout();
    ScrollView::jumpToTop();
}

void ListView::jumpToLeft() {
    doLayout();
    ScrollView::jumpToLeft();
}

void ListView::jumpToRight() {
    doLayout();
    ScrollView::jumpToRight();
}

void ListView::jumpToTopLeft() {
    doLayout();
    ScrollView::jumpToTopLeft();
}

void ListView::jumpToTopRight() {
    doLayout();
    ScrollView::jumpToTopRight();
}

void ListView::jumpToBottomLeft() {
    doLayout();
    ScrollView::jumpToBottomLeft();
}

void ListView::jumpToBottomRight() {
    doLayout();
    ScrollView::jumpToBottomRight();
}

void ListView::jumpToPercentVertical(float percent) {
    doLayout();
    ScrollView::jumpToPercentVertical(percent);
}

void ListView::jumpToPercentHorizontal(float percent) {
    doLayout();
    ScrollView::jumpToPercentHorizontal(percent);
}

void ListView::jumpToPercentBothDirection(const Vec2& percent) {
    doLayout();
    ScrollView::jumpToPercentBothDirection(percent);
}

// ---------------------------------------------------------------------------------------------
// Magnets

Vec2 ListView::magneticAnchor(MagneticType type) {
    // Each type maps to a point in the view as a fraction of its size. BOTH_END maps to the
    // top-left, and NONE maps to zero.
    switch (type) {
        case MagneticType::CENTER:
            return Vec2(0.5f, 0.5f);
        case MagneticType::BOTH_END:
            return Vec2(0.0f, 1.0f);
        case MagneticType::LEFT:
            return Vec2(0.0f, 0.5f);
        case MagneticType::RIGHT:
            return Vec2(1.0f, 0.5f);
        case MagneticType::TOP:
            return Vec2(0.5f, 1.0f);
        case MagneticType::BOTTOM:
            return Vec2(0.5f, 0.0f);
        case MagneticType::NONE:
            break;
    }
    return Vec2::ZERO;
}

void ListView::setMagneticType(MagneticType type) {
    _magneticType = type;
    // The magnetic type changes the boundary test, so the cached out-of-boundary amount is marked
    // stale before snapping.
    onItemListChanged();
    startMagneticScroll();
}

void ListView::startMagneticScroll() {
    // Does nothing when the list is empty or no magnetic type is set.
    if (_items.empty() || _magneticType == MagneticType::NONE) return;
    doLayout();
    const Vec2 anchor = magneticAnchor(_magneticType);
    const Vec2 magneticPosition = times(_contentSize, anchor) - _innerContainer->getPosition();
    Widget* item = getClosestItemToPosition(magneticPosition, anchor);
    // The item nearest the view's magnetic point is scrolled so that its own anchor point of the
    // same fraction lands on that point.
    scrollToItem(getIndex(item), anchor, anchor);
}

Vec2 ListView::getHowMuchOutOfBoundary(const Vec2& addition) {
    // BOTH_END, NONE, an empty list, or magnets not being allowed past the boundary all use the
    // plain scroll-view test.
    if (!_magneticAllowedOutOfBoundary || _items.empty() || _magneticType == MagneticType::NONE ||
        _magneticType == MagneticType::BOTH_END) {
        return ScrollView::getHowMuchOutOfBoundary(addition);
    }
    const Vec2 view(_contentSize.width, _contentSize.height);
    const Size& firstSize = _items.front()->getContentSize();
    const Size& lastSize = _items.back()->getContentSize();
    Vec2 first, last;
    switch (_magneticType) {
        case MagneticType::CENTER:
            // CENTER: with a view 400 high and a first item 100 high, first.y is 150, so the top
            // boundary is tested 150 lower and the first item can come down to the view's centre.
            first = (view - Vec2(firstSize.width, firstSize.height)) / 2.0f;
            last = (view - Vec2(lastSize.width, lastSize.height)) / 2.0f;
            break;
        case MagneticType::LEFT:
        // LEFT and TOP widen only the far end, by the view minus the last item; RIGHT and BOTTOM
        // widen only the near end, by the view minus the first item.
        case MagneticType::TOP:
            last = view - Vec2(lastSize.width, lastSize.height);
            break;
        case MagneticType::RIGHT:
        case MagneticType::BOTTOM:
            first = view - Vec2(firstSize.width, firstSize.height);
            break;
        default:
            break;
    }
    // The scroll view's test against boundaries widened so the end items reach the magnetic point.
    const float left = _leftBoundary, right = _rightBoundary, top = _topBoundary, bottom = _bottomBoundary;
    _leftBoundary = left + first.x;
    _rightBoundary = right - last.x;
    _topBoundary = top - first.y;
    _bottomBoundary = bottom + last.y;
    const Vec2 out = ScrollView::getHowMuchOutOfBoundary(addition);
    // The shared boundaries are put back straight after the base test, so every other scroll check
    // sees the real ones.
    _leftBoundary = left;
    _rightBoundary = right;
    _topBoundary = top;
    _bottomBoundary = bottom;
    return out;
}

void ListView::handleReleaseLogic(Touch* touch) {
    ScrollView::handleReleaseLogic(touch);
    // Without a bounce back or a flick under way the nearest item snaps into place now.
    if (!_autoScrolling) startMagneticScroll();
}

void ListView::startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity) {
    Vec2 adjusted = deltaMove;
    if (!_items.empty() && _magneticType != MagneticType::NONE) {
        adjusted = flattenVectorByDirection(adjusted);
        const Vec2 out = getHowMuchOutOfBoundary(adjusted);
        // Only a flick that stays inside the boundaries is redirected; one that runs out of bounds
        // keeps its move for the bounce.
        if (out.x == 0.0f && out.y == 0.0f) {
            MagneticType type = _magneticType;
            if (type == MagneticType::BOTH_END) {
                if (_direction == Direction::HORIZONTAL) {
                    // BOTH_END picks the end the flick heads for: a positive x in a row snaps like
                    // LEFT, and a positive y in a column snaps like BOTTOM.
                    type = adjusted.x > 0.0f ? MagneticType::LEFT : MagneticType::RIGHT;
                } else if (_direction == Direction::VERTICAL) {
                    type = adjusted.y > 0.0f ? MagneticType::BOTTOM : MagneticType::TOP;
                }
            }
            // The flick ends with the item nearest where it would have stopped on the magnetic point.
            const Vec2 anchor = magneticAnchor(type);
            const Vec2 magneticPosition = times(_contentSize, anchor) - _innerContainer->getPosition();
            // The content point that would sit on the magnetic point after the unchanged move is
            // the magnetic point minus the move. The item nearest to it is chosen.
            Widget* item = getClosestItemToPosition(magneticPosition - adjusted, anchor);
            // The move is rewritten so that it ends with that item's anchor point exactly on the
            // magnetic point.
            adjusted = magneticPosition - calculateItemPositionWithAnchor(item, anchor);
        }
    }
    ScrollView::startAttenuatingAutoScroll(adjusted, initialVelocity);
}

// ---------------------------------------------------------------------------------------------
// Selection and events

void ListView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    // Callbacks below may drop the last reference to this view.
    const RefPtr<Ref> keep(this);
    ScrollView::interceptTouchEvent(type, sender, touch);
    // MOVED events and a null sender change neither the selection nor fire events.
    if (!_touchEnabled || type == TouchEventType::MOVED || !sender) return;
    // Walks up from the touched widget to the ancestor that sits directly in the inner container.
    // The selection becomes that ancestor's index, or -1 if it is not listed.
    for (Widget* widget = sender; widget; widget = widget->getWidgetParent()) {
        if (widget->getParent() == _innerContainer) {
            _curSelectedIndex = getIndex(widget);
            break;
        }
    }
    // Listeners are told only while the sender shows as highlighted.
    if (sender->isHighlighted()) selectedItemEvent(type);
}

void ListView::selectedItemEvent(TouchEventType type) {
    // Callbacks below may drop the last reference to this view.
    const RefPtr<Ref> keep(this);
    // BEGAN reports the start of a selection; every other type reports its end.
    const EventType event =
        type == TouchEventType::BEGAN ? EventType::ON_SELECTED_ITEM_START : EventType::ON_SELECTED_ITEM_END;
    // The target-and-selector pair is called first, then the list callback, then the general
    // widget callback. Each one is skipped when it is unset.
    if (_listViewEventListener && _listViewEventSelector)
        (_listViewEventListener->*_listViewEventSelector)(this, int(event));
    if (_listViewEventCallback) _listViewEventCallback(this, event);
    if (_eventCallback) _eventCallback(this, int(event));
}

void ListView::setListViewEventTarget(Ref* target, ListViewEventSelector selector) {
    // The target is stored as given, with no reference taken in this code.
    _listViewEventListener = target;
    _listViewEventSelector = selector;
}

// ---------------------------------------------------------------------------------------------
// Cloning

Widget* ListView::createCloneInstance() { return ListView::create(); }

void ListView::copyClonedWidgetChildren(Widget* model) {
    auto* list = dynamic_cast<ListView*>(model);
    // A model that is not a ListView contributes no items.
    if (!list) return;
    // A copy of the vector: cloning runs code that could change the model's items.
    const Vector<Widget*> items = list->_items;
    for (Widget* item : items) {
        // Each copy goes through appendItem, so it gets a linear parameter for this list and marks
        // the layout dirty. A null clone is skipped.
        if (Widget* copy = item->clone()) appendItem(copy);
    }
}

void ListView::copySpecialProperties(Widget* model) {
    auto* list = dynamic_cast<ListView*>(model);
    // A model that is not a ListView returns before any copying, so even the scroll-view
    // properties are left unchanged.
    if (!list) return;
    ScrollView::copySpecialProperties(model);
    // The template is shared with the model, not cloned, and the setters below mark the layout
    // dirty when the values differ.
    setItemTemplate(list->_model.get());
    setItemSpacing(list->_itemsMargin);
    setGravity(list->_gravity);
    _listViewEventListener = list->_listViewEventListener;
    _listViewEventSelector = list->_listViewEventSelector;
    _listViewEventCallback = list->_listViewEventCallback;
}

}  // namespace dk::ui
