#pragma once
#include <cstddef>
#include <string>

#include "engine/core/math/Vec2.h"
#include "engine/widgets/ListView.h"

namespace dk::ui {

class PageIndicator;

// A list view whose items are pages the size of the view. It runs horizontally by default; after
// every scroll the page nearest the centre settles into the centre, and a fast flick turns one
// page. An optional row of dots shows which page is current.
class PageView : public ListView {
public:
    // Null when allocation or init fails.
    static PageView* create();

    ~PageView() override;

    // The list's init, then horizontal, centre magnets and no scroll bars.
    bool init() override;
    std::string getDescription() const override;

    // The list's direction; the indicator moves to the bottom middle of a horizontal view and the
    // left middle of a vertical one, and its dots run along the new direction.
    void setDirection(Direction direction) override;
    // The page's centre to the view's centre over the list's scroll time, after laying out pages
    // added or removed since the last frame.
    void scrollToItem(std::ptrdiff_t itemIndex);
    using ListView::scrollToItem;

    // The page nearest the view's centre after the last move or layout; -1 until then.
    std::ptrdiff_t getCurrentPageIndex() const { return _currentPageIndex; }

    // --- the row of dots ---
    void setIndicatorEnabled(bool enabled);
    bool getIndicatorEnabled() const { return _indicator != nullptr; }
    PageIndicator* getIndicator() const { return _indicator; }
    // Where the indicator sits, as fractions of the view's size.
    void setIndicatorPositionAsAnchorPoint(const Vec2& anchor);
    const Vec2& getIndicatorPositionAsAnchorPoint() const { return _indicatorPositionAsAnchorPoint; }

    // When the pages changed: the list's layout, then the current page and the marker follow.
    void doLayout() override;

protected:
    PageView();

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void moveInnerContainer(const Vec2& deltaMove, bool canStartBounceBack) override;
    void handlePressLogic(Touch* touch) override;
    void handleReleaseLogic(Touch* touch) override;
    // A whole wheel step turns one page: down or right to the next, up or left to the previous.
    void handleWheelLogic(const Vec2& steps) override;
    float getAutoScrollStopEpsilon() const override;
    void onItemListChanged() override;
    // Every page takes the view's size before the list places it.
    void remedyLayoutParameter(Widget* item) override;

private:
    // The centre page's index (-1 without pages).
    std::ptrdiff_t centrePageIndex();
    void refreshIndicatorPosition();

    PageIndicator* _indicator = nullptr;  // protected child
    Vec2 _indicatorPositionAsAnchorPoint = Vec2(0.5f, 0.1f);
    std::ptrdiff_t _currentPageIndex = -1;
    float _autoScrollStopEpsilon = 0.001f;
    bool _firstPressSeen = false;
    // Wheel steps not yet worth a page (touchpads send fractions), and the page the last turn went to.
    float _wheelTravel = 0.0f;
    std::ptrdiff_t _wheelTarget = -1;
};

}  // namespace dk::ui
