#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/base/RefPtr.h"
#include "engine/core/base/Vector.h"
#include "engine/widgets/ScrollView.h"

namespace dk::ui {

// A scroll view whose widget children are items laid out one after another along the scroll
// direction, with a margin between neighbours and an alignment across the direction. After a
// scroll it can snap the item nearest a chosen point of the view onto that point (magnetic
// scrolling); it scrolls to an item on request and reports which item a touch selected. Children
// that are not widgets are drawn on the inner container but are not items.
class ListView : public ScrollView {
public:
    // LEFT, RIGHT and CENTER_HORIZONTAL align the items of a vertical list; the others those of a
    // horizontal one.
    enum class Gravity : std::int32_t {
        LEFT = 0,
        RIGHT = 1,
        CENTER_HORIZONTAL = 2,
        TOP = 3,
        BOTTOM = 4,
        CENTER_VERTICAL = 5
    };
    // The point of the view an item snaps to.
    enum class MagneticType : std::int32_t {
        NONE = 0,
        CENTER = 1,
        BOTH_END = 2,
        LEFT = 3,
        RIGHT = 4,
        TOP = 5,
        BOTTOM = 6
    };
    enum class EventType : std::int32_t { ON_SELECTED_ITEM_START = 0, ON_SELECTED_ITEM_END = 1 };

    using ListViewCallback = std::function<void(Ref* sender, EventType type)>;
    // The older listener form, told the selection event as a number (0 start, 1 end).
    using ListViewEventSelector = void (Ref::*)(Ref* sender, int event);

    // Null when allocation or init fails.
    static ListView* create();

    ~ListView() override;

    // The scroll view's init, then a vertical direction.
    bool init() override;
    std::string getDescription() const override;

    // --- items ---
    // Kept and copied with clones; no operation makes items from it. Null is ignored.
    void setItemTemplate(Widget* model);
    Widget* getItemTemplate() const { return _model.get(); }
    // Adds the widget as the last item and asks for a layout.
    void appendItem(Widget* item);
    // Null unless 0 <= index < item count.
    Widget* getItem(std::ptrdiff_t index) const;
    Vector<Widget*>& getItems() { return _items; }
    const Vector<Widget*>& getItems() const { return _items; }
    // -1 for null or a widget that is not an item.
    std::ptrdiff_t getIndex(Widget* item) const;
    std::ptrdiff_t getCurSelectedIndex() const { return _curSelectedIndex; }

    // --- arrangement ---
    void setGravity(Gravity gravity);
    Gravity getGravity() const { return _gravity; }
    // The space between neighbouring items.
    void setItemSpacing(float margin);
    float getItemSpacing() const { return _itemsMargin; }
    // Items go down a VERTICAL list and along a HORIZONTAL one; NONE and BOTH only change the
    // scrolling.
    void setDirection(Direction direction) override;
    void requestDoLayout() override;
    // When something changed: item order by index, their layout parameters, the inner size, and the
    // inner container laid out at once.
    void doLayout() override;

    // --- magnets ---
    // Stored, and the item nearest the new point is snapped onto it at once.
    void setMagneticType(MagneticType type);
    MagneticType getMagneticType() const { return _magneticType; }
    // On (the default): the first and last items may be scrolled as far as the magnetic point.
    void setMagneticAllowedOutOfBoundary(bool allowed) { _magneticAllowedOutOfBoundary = allowed; }
    bool getMagneticAllowedOutOfBoundary() const { return _magneticAllowedOutOfBoundary; }
    // Duration of item scrolls that name none, snaps included (1 second).
    float getScrollDuration() const { return _scrollTime; }

    // --- items in view ---
    // The item whose anchored point is nearest the position (inner container space); null for an
    // empty list. A binary search that relies on the items being in scroll order.
    Widget* getClosestItemToPosition(const Vec2& targetPosition, const Vec2& itemAnchorPoint);
    // The same for a point given as a ratio of the view's size.
    Widget* getClosestItemToPositionInCurrentView(const Vec2& positionRatioInView, const Vec2& itemAnchorPoint);
    Widget* getCenterItemInCurrentView();
    // Scrolls (attenuated) until the item's anchored point lies at that ratio of the view; nothing
    // for an index out of range.
    void scrollToItem(std::ptrdiff_t itemIndex, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint);
    void scrollToItem(std::ptrdiff_t itemIndex, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint,
                      float timeInSec);

    // --- jumps: the layout is brought up to date first ---
    void jumpToBottom() override;
    void jumpToTop() override;
    void jumpToLeft() override;
    void jumpToRight() override;
    void jumpToTopLeft() override;
    void jumpToTopRight() override;
    void jumpToBottomLeft() override;
    void jumpToBottomRight() override;
    void jumpToPercentVertical(float percent) override;
    void jumpToPercentHorizontal(float percent) override;
    void jumpToPercentBothDirection(const Vec2& percent) override;

    // --- events ---
    using ScrollView::addEventListener;
    void addEventListener(const ListViewCallback& callback) { _listViewEventCallback = callback; }
    void setListViewEventTarget(Ref* target, ListViewEventSelector selector);

    // --- children: widgets become items ---
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    // A selection after the removed item moves down with it; the removed selection is cleared.
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildren(bool cleanup) override;

    // Records which item a touch inside the list went to and reports it.
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;

protected:
    ListView();

    virtual void onItemListChanged();
    // Gives the item the linear parameter its place in the list asks for.
    virtual void remedyLayoutParameter(Widget* item);

    void onSizeChanged() override;
    // An item removed through the inner container leaves the items too.
    void onInnerContainerChildRemoved(Node* child) override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    Vec2 getHowMuchOutOfBoundary(const Vec2& addition = Vec2::ZERO) override;
    void startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity) override;
    void handleReleaseLogic(Touch* touch) override;

    void startMagneticScroll();
    // The inner container position that puts the item's anchored point at that ratio of the view.
    Vec2 calculateItemDestination(const Vec2& positionRatioInView, Widget* item, const Vec2& itemAnchorPoint) const;
    static Vec2 calculateItemPositionWithAnchor(Widget* item, const Vec2& itemAnchorPoint);
    static Vec2 magneticAnchor(MagneticType type);
    void updateInnerContainerSize();
    void selectedItemEvent(TouchEventType type);
    // Erases the item and moves the selection with it; false when it is no item.
    bool forgetItem(Widget* item);

    RefPtr<Widget> _model;
    Vector<Widget*> _items;
    Gravity _gravity = Gravity::CENTER_VERTICAL;
    MagneticType _magneticType = MagneticType::NONE;
    bool _magneticAllowedOutOfBoundary = true;
    float _itemsMargin = 0.0f;
    float _scrollTime = 1.0f;
    std::ptrdiff_t _curSelectedIndex = -1;
    bool _innerContainerDoLayoutDirty = true;

    Ref* _listViewEventListener = nullptr;  // not retained
    ListViewEventSelector _listViewEventSelector = nullptr;
    ListViewCallback _listViewEventCallback;
};

}  // namespace dk::ui
