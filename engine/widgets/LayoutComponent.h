#pragma once
#include <cstdint>

#include "engine/core/math/Vec2.h"
#include "engine/scene/Component.h"

namespace dk::ui {

// Sizes and places its owner node against the owner's parent: pinned to an edge by a margin,
// centred, as percentages of the parent's size, or stretched between two margins. A refresh then
// refreshes the components of the owner's children, so one call settles a whole subtree.
class LayoutComponent : public Component {
public:
    enum class HorizontalEdge : std::int32_t { NONE = 0, LEFT = 1, RIGHT = 2, CENTER = 3 };
    enum class VerticalEdge : std::int32_t { NONE = 0, BOTTOM = 1, TOP = 2, CENTER = 3 };

    // The name every layout component is found by.
    static constexpr const char* kComponentName = "__ui_layout";

    // Null when allocation or init fails.
    static LayoutComponent* create();

    ~LayoutComponent() override;
    bool init() override;

    // --- edges: setting one records where the owner stands now (its margins and its position as
    // a fraction of the parent), so the next refresh under the same parent leaves it in place ---
    void setHorizontalEdge(HorizontalEdge edge);
    HorizontalEdge getHorizontalEdge() const { return _horizontalEdge; }
    void setVerticalEdge(VerticalEdge edge);
    VerticalEdge getVerticalEdge() const { return _verticalEdge; }

    // --- margins: distances from the owner's edges to the parent's ---
    void setLeftMargin(float margin) { _leftMargin = margin; }
    float getLeftMargin() const { return _leftMargin; }
    void setRightMargin(float margin) { _rightMargin = margin; }
    float getRightMargin() const { return _rightMargin; }
    void setBottomMargin(float margin) { _bottomMargin = margin; }
    float getBottomMargin() const { return _bottomMargin; }
    void setTopMargin(float margin) { _topMargin = margin; }
    float getTopMargin() const { return _topMargin; }

    // --- position as fractions of the parent's size ---
    void setPositionPercentX(float percent) { _positionPercentX = percent; }
    float getPositionPercentX() const { return _positionPercentX; }
    void setPositionPercentXEnabled(bool enabled) { _usingPositionPercentX = enabled; }
    bool isPositionPercentXEnabled() const { return _usingPositionPercentX; }
    void setPositionPercentY(float percent) { _positionPercentY = percent; }
    float getPositionPercentY() const { return _positionPercentY; }
    void setPositionPercentYEnabled(bool enabled) { _usingPositionPercentY = enabled; }
    bool isPositionPercentYEnabled() const { return _usingPositionPercentY; }

    // --- size as fractions of the parent's size ---
    void setUsingPercentContentSize(bool enabled);
    bool getUsingPercentContentSize() const { return _usingPercentWidth && _usingPercentHeight; }
    // The width, then the height.
    void setPercentContentSize(const Vec2& percent);
    Vec2 getPercentContentSize() const { return Vec2(_percentWidth, _percentHeight); }
    // While the percent width is in use and the owner has a parent, the owner takes that share of
    // the parent's width at once and the horizontal margins follow; otherwise only stored.
    void setPercentWidth(float percent);
    float getPercentWidth() const { return _percentWidth; }
    void setPercentWidthEnabled(bool enabled) { _usingPercentWidth = enabled; }
    bool isPercentWidthEnabled() const { return _usingPercentWidth; }
    void setPercentHeight(float percent);
    float getPercentHeight() const { return _percentHeight; }
    void setPercentHeightEnabled(bool enabled) { _usingPercentHeight = enabled; }
    bool isPercentHeightEnabled() const { return _usingPercentHeight; }

    // --- stretching between the margins ---
    void setStretchWidthEnabled(bool enabled) { _stretchWidth = enabled; }
    bool isStretchWidthEnabled() const { return _stretchWidth; }
    void setStretchHeightEnabled(bool enabled) { _stretchHeight = enabled; }
    bool isStretchHeightEnabled() const { return _stretchHeight; }

    // While on, the edges other than NONE leave the owner where and as large as it is.
    void setPercentOnlyEnabled(bool enabled) { _percentOnly = enabled; }
    bool isPercentOnlyEnabled() const { return _percentOnly; }
    // While off, a refresh does nothing.
    void setActiveEnabled(bool enabled) { _active = enabled; }
    bool isActiveEnabled() const { return _active; }

    // Places and sizes the owner from the parent's size, then refreshes what lies below it.
    void refreshLayout();

protected:
    LayoutComponent();

private:
    // The margins the owner's present place and size give; nothing without a parent.
    void refreshHorizontalMargin();
    void refreshVerticalMargin();
    // The owner's parent, or null without an owner.
    Node* parentOfOwner() const;

    HorizontalEdge _horizontalEdge = HorizontalEdge::NONE;
    VerticalEdge _verticalEdge = VerticalEdge::NONE;
    float _leftMargin = 0.0f;
    float _rightMargin = 0.0f;
    float _bottomMargin = 0.0f;
    float _topMargin = 0.0f;
    bool _usingPositionPercentX = false;
    float _positionPercentX = 0.0f;
    bool _usingPositionPercentY = false;
    float _positionPercentY = 0.0f;
    bool _stretchWidth = false;
    bool _stretchHeight = false;
    float _percentWidth = 0.0f;
    bool _usingPercentWidth = false;
    float _percentHeight = 0.0f;
    bool _usingPercentHeight = false;
    bool _active = true;
    bool _percentOnly = false;
};

}  // namespace dk::ui
