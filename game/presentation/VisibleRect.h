#pragma once
// The corners of the visible rectangle, read afresh on every call: the GL view's visible origin
// and size in design points; without a view, the director's window at the origin, or the
// 1500 x 750 design size while no window size is set.
#include "engine/core/math/Rect.h"
#include "engine/core/math/Vec2.h"

class VisibleRect {
public:
    static dk::Rect getRect();
    static dk::Vec2 getLeftBottom();
    static dk::Vec2 getRightBottom();
    static dk::Vec2 getCenter();
};
