#pragma once
#include <cstdint>

#include "engine/core/math/Vec2.h"
#include "engine/scene/ProtectedNode.h"
#include "engine/widgets/ScrollView.h"

namespace dk {
class Sprite;
}

namespace dk::ui {

// The thin bar along one side of a scroll view that shows which part of the content is in view.
// It is a body between two half-circle caps, appears at its opacity whenever the content moves and
// fades out shortly after, unless a finger is on the view.
class ScrollViewBar : public ProtectedNode {
public:
    // `parent` is not retained: the view owns its bars. `direction` is VERTICAL or HORIZONTAL.
    static ScrollViewBar* create(ScrollView* parent, ScrollView::Direction direction);

    ~ScrollViewBar() override;

    bool init() override;
    void onEnter() override;
    void update(float dt) override;

    // The distances from the view's corner: from the side the bar runs along, and left free at
    // both ends of its track; x and y are swapped for a horizontal bar.
    void setPositionFromCorner(const Vec2& positionFromCorner);
    // Margins in points: from the view's edge across the bar, and from its ends along it; width in points.
    Vec2 getPositionFromCorner() const;
    void setWidth(float width);
    float getWidth() const;
    // The opacity the bar shows at; what is on screen goes from it to 0 as the bar fades.
    void setOpacity(std::uint8_t opacity) override { _opacity = opacity; }
    std::uint8_t getOpacity() const override { return _opacity; }
    void setAutoHideEnabled(bool enabled);
    bool isAutoHideEnabled() const { return _autoHideEnabled; }
    void setAutoHideTime(float seconds) { _autoHideTime = seconds; }
    float getAutoHideTime() const { return _autoHideTime; }

    // Places and sizes the bar for the container's position and how far it is out of bounds.
    virtual void onScrolled(const Vec2& outOfBoundary);
    void onTouchBegan();
    void onTouchEnded();

protected:
    ScrollViewBar(ScrollView* parent, ScrollView::Direction direction);

private:
    float calculateLength(float innerContainerMeasure, float scrollViewMeasure, float outOfBoundaryValue) const;
    Vec2 calculatePosition(float innerContainerMeasure, float scrollViewMeasure, float innerContainerPosition,
                           float outOfBoundaryValue, float length) const;
    void updateLength(float length);

    ScrollView* _parentScroll;  // not retained
    ScrollView::Direction _direction;
    Sprite* _upperHalfCircle = nullptr;  // protected children
    Sprite* _lowerHalfCircle = nullptr;
    Sprite* _body = nullptr;
    std::uint8_t _opacity = 102;
    float _marginFromBoundary = 20.0f;
    float _marginForLength = 20.0f;
    bool _touching = false;
    bool _autoHideEnabled = true;
    float _autoHideTime = 0.2f;
    float _autoHideRemainingTime = 0.0f;
};

}  // namespace dk::ui
