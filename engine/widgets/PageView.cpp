/*
 * Turns the list into a pager: each item is resized to fill the view, and magnetic centring snaps
 * one page into the middle. A release or a wheel step turns at most one page. _currentPageIndex
 * tracks the page nearest the centre whenever the inner container moves or a layout runs. It feeds
 * the optional PageIndicator, a protected child that is reset to the item count whenever the item
 * list changes. The type is also registered by name with the object factory.
 */
#include "engine/widgets/PageView.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/core/base/ObjectFactory.h"
#include "engine/widgets/PageIndicator.h"

namespace dk::ui {
namespace {

// The record's lambda lets the factory make a PageView from the name "PageView".
const ObjectFactory::TypeRecord kPageViewType("PageView", []() -> Ref* { return PageView::create(); });

// A release at least this fast (points per second) turns a page; a slower one settles the nearest.
constexpr float kFlickSpeedThreshold = 500.0f;
// Above the content and the scroll bars.
constexpr int kIndicatorZ = 10000;

const Vec2 kCentre(0.5f, 0.5f);
const Vec2 kHorizontalIndicatorAnchor(0.5f, 0.1f);
const Vec2 kVerticalIndicatorAnchor(0.1f, 0.5f);

}  // namespace

PageView* PageView::create() {
    auto* view = new (std::nothrow) PageView();
    if (!view) return nullptr;
    if (!view->init()) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

PageView::PageView() = default;

PageView::~PageView() = default;

// Horizontal pages that snap to the centre, with no scroll bars. No indicator exists yet, so
// setDirection only picks its anchor.
bool PageView::init() {
    if (!ListView::init()) return false;
    setDirection(Direction::HORIZONTAL);
    setMagneticType(MagneticType::CENTER);
    setScrollBarsEnabled(false);
    return true;
}

std::string PageView::getDescription() const { return "PageView"; }

// ---------------------------------------------------------------------------------------------
// Pages

void PageView::remedyLayoutParameter(Widget* item) {
    if (!item) return;
    // Each page takes the view's full size before the list gives it its linear parameter, so one
    // page fills the view.
    item->setContentSize(_contentSize);
    ListView::remedyLayoutParameter(item);
}

void PageView::onItemListChanged() {
    ListView::onItemListChanged();
    // The dot count follows the item count; reset also arranges the dots.
    if (_indicator) _indicator->reset(std::ptrdiff_t(_items.size()));
}

void PageView::doLayout() {
    // With nothing dirty, neither the list layout nor the indicator update runs.
    if (!_innerContainerDoLayoutDirty) return;
    ListView::doLayout();
    if (!_indicator) return;
    // After a layout, the page at the centre becomes current. This is -1 for an empty list, which
    // indicate ignores.
    _currentPageIndex = centrePageIndex();
    _indicator->indicate(_currentPageIndex);
}

std::ptrdiff_t PageView::centrePageIndex() {
    Widget* centre = getCenterItemInCurrentView();
    return centre ? getIndex(centre) : -1;
}

void PageView::scrollToItem(std::ptrdiff_t itemIndex) {
    // Destinations come from item positions, so a pending layout is done first.
    if (_innerContainerDoLayoutDirty) doLayout();
    ListView::scrollToItem(itemIndex, kCentre, kCentre);
}

void PageView::setDirection(Direction direction) {
    ListView::setDirection(direction);
    // NONE and BOTH keep the previous indicator anchor.
    if (direction == Direction::HORIZONTAL) {
        _indicatorPositionAsAnchorPoint = kHorizontalIndicatorAnchor;
    } else if (direction == Direction::VERTICAL) {
        _indicatorPositionAsAnchorPoint = kVerticalIndicatorAnchor;
    }
    if (_indicator) {
        _indicator->setDirection(_direction);
        refreshIndicatorPosition();
    }
}

void PageView::onSizeChanged() {
    ListView::onSizeChanged();
    refreshIndicatorPosition();
}

// ---------------------------------------------------------------------------------------------
// The row of dots

void PageView::setIndicatorEnabled(bool enabled) {
    // Nothing to do when the requested state already holds.
    if (enabled == (_indicator != nullptr)) return;
    if (!enabled) {
        removeProtectedChild(_indicator, true);
        _indicator = nullptr;
        return;
    }
    _indicator = PageIndicator::create();
    // If creation fails, the indicator stays disabled.
    if (!_indicator) return;
    addProtectedChild(_indicator, kIndicatorZ);
    // The new indicator catches up with direction, position, page count and current page. indicate
    // comes last because it reads the dot positions that reset arranges.
    _indicator->setDirection(_direction);
    refreshIndicatorPosition();
    _indicator->reset(std::ptrdiff_t(_items.size()));
    _indicator->indicate(_currentPageIndex);
}

void PageView::setIndicatorPositionAsAnchorPoint(const Vec2& anchor) {
    _indicatorPositionAsAnchorPoint = anchor;
    refreshIndicatorPosition();
}

// The anchor is a ratio of the view size. For example, (0.5, 0.1) on a 400 x 300 view puts the
// row's centre at (200, 30).
void PageView::refreshIndicatorPosition() {
    if (!_indicator) return;
    _indicator->setPosition(Vec2(_contentSize.width * _indicatorPositionAsAnchorPoint.x,
                                 _contentSize.height * _indicatorPositionAsAnchorPoint.y));
}

// ---------------------------------------------------------------------------------------------
// Scrolling and turning

void PageView::moveInnerContainer(const Vec2& deltaMove, bool canStartBounceBack) {
    // Every move, dragged or automatic, updates the current page, so the marker follows the
    // scroll.
    ListView::moveInnerContainer(deltaMove, canStartBounceBack);
    _currentPageIndex = centrePageIndex();
    if (_indicator) _indicator->indicate(_currentPageIndex);
}

float PageView::getAutoScrollStopEpsilon() const { return _autoScrollStopEpsilon; }

void PageView::handlePressLogic(Touch* touch) {
    ListView::handlePressLogic(touch);
    // Only the first press takes the centre page. Later presses keep the index that the release
    // and wheel logic set.
    if (_firstPressSeen) return;
    _currentPageIndex = centrePageIndex();
    _firstPressSeen = true;
}

void PageView::handleReleaseLogic(Touch* touch) {
    // The scroll view's release; the list's own snap would only be replaced below.
    ScrollView::handleReleaseLogic(touch);
    if (_items.empty()) return;

    const Vec2 velocity = flattenVectorByDirection(calculateTouchMoveVelocity());
    // For example, 300 points per second is under the threshold, so the nearest page settles; 800
    // turns one page.
    if (velocity.length() < kFlickSpeedThreshold) {
        startMagneticScroll();
        return;
    }
    // The stored page may be gone (pages removed while nothing moved): the centre one is current.
    if (!getItem(_currentPageIndex)) _currentPageIndex = centrePageIndex();
    Widget* current = getItem(_currentPageIndex);
    // The offset from the inner container's present position to where it must be for the current
    // page to be centred.
    const Vec2 toCurrent =
        flattenVectorByDirection(calculateItemDestination(kCentre, current, kCentre) - getInnerContainerPosition());
    // Flung towards the page already on its way in: that page settles, no further turn.
    if (velocity.x * toCurrent.x > 0.0f || velocity.y * toCurrent.y > 0.0f) {
        startMagneticScroll();
        return;
    }
    std::ptrdiff_t index = _currentPageIndex;
    // A negative x or positive y velocity advances one page; any other goes back one.
    if (velocity.x < 0.0f || velocity.y > 0.0f) {
        ++index;
    } else {
        --index;
    }
    // Clamped, so a flick past the first or last page re-centres that page.
    index = std::clamp<std::ptrdiff_t>(index, 0, std::ptrdiff_t(_items.size()) - 1);
    _currentPageIndex = index;
    scrollToItem(index);
}

void PageView::handleWheelLogic(const Vec2& steps) {
    if (_items.empty()) return;
    // Horizontal steps count as they are and vertical ones inverted. For example, two steps of y =
    // -0.5 reach 1.0 and turn forward. Since the travel then resets, one step of -3 also turns
    // just one page.
    _wheelTravel += steps.x != 0.0f ? steps.x : -steps.y;
    if (std::fabs(_wheelTravel) < 1.0f) return;
    const std::ptrdiff_t turn = _wheelTravel > 0.0f ? 1 : -1;
    _wheelTravel = 0.0f;
    // Steps that come while a turn is still under way go on from the page it is heading for.
    std::ptrdiff_t from = _autoScrolling && getItem(_wheelTarget) ? _wheelTarget : _currentPageIndex;
    // If the starting page no longer exists, the centre page is used.
    if (!getItem(from)) from = centrePageIndex();
    const std::ptrdiff_t index = std::clamp<std::ptrdiff_t>(from + turn, 0, std::ptrdiff_t(_items.size()) - 1);
    // Remembered, so further steps during this scroll continue from it.
    _wheelTarget = index;
    scrollToItem(index);
}

// ---------------------------------------------------------------------------------------------
// Cloning

Widget* PageView::createCloneInstance() { return PageView::create(); }

void PageView::copySpecialProperties(Widget* model) {
    auto* view = dynamic_cast<PageView*>(model);
    // A model of another type is ignored entirely, including its list properties.
    if (!view) return;
    ListView::copySpecialProperties(model);
    _eventCallback = view->_eventCallback;
    _currentPageIndex = view->_currentPageIndex;
    _autoScrollStopEpsilon = view->_autoScrollStopEpsilon;
    // Goes through the setter, so an existing indicator moves at once.
    setIndicatorPositionAsAnchorPoint(view->_indicatorPositionAsAnchorPoint);
    _firstPressSeen = view->_firstPressSeen;
}

}  // namespace dk::ui
