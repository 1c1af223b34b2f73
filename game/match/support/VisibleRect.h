#pragma once
// Which part of the 1500 x 750 design area the screen shows, and its edges, corners and centre.
// Screens place their content against it so the layout follows the screen's shape. Every query
// reads the GL view's visible rectangle afresh, so a new frame size or policy is seen at once.
// Main thread only.
#include "engine/core/math/Rect.h"
#include "engine/core/math/Vec2.h"

class VisibleRect {
public:
    VisibleRect() = delete;

    // Copies the GL view's visible rectangle. Without a view (tools and tests that draw nothing)
    // the director's window at the origin stands for it, or the design size while that is unset.
    static void refresh();

    static dk::Rect getRect();
    static dk::Vec2 getLeft();
    static dk::Vec2 getRight();
    static dk::Vec2 getTop();
    static dk::Vec2 getBottom();
    static dk::Vec2 getCenter();
    static dk::Vec2 getLeftTop();
    static dk::Vec2 getRightTop();
    static dk::Vec2 getLeftBottom();
    static dk::Vec2 getRightBottom();

private:
    static dk::Rect s_visibleRect;
};
