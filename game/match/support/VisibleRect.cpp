/*
 * Answers layout queries from one static rectangle, which every getter first refreshes from the GL
 * view, or from the director's window when there is no view. Each getter then derives its point
 * from the rectangle's origin and size.
 */
#include "game/match/support/VisibleRect.h"

#include "engine/core/Director.h"
#include "engine/platform/GLView.h"

dk::Rect VisibleRect::s_visibleRect;

void VisibleRect::refresh() {
    dk::Director* director = dk::Director::getInstance();
    if (const dk::GLView* view = director->getOpenGLView()) {
        s_visibleRect = view->getVisibleRect();
        return;
    }
    dk::Size size = director->getWinSize();
    // A window with no size yet falls back to 1500x750 at the origin.
    if (size.width <= 0.0f || size.height <= 0.0f) size = dk::Size(1500.0f, 750.0f);
    s_visibleRect = dk::Rect(dk::Vec2(0.0f, 0.0f), size);
}

dk::Rect VisibleRect::getRect() {
    refresh();
    return s_visibleRect;
}

dk::Vec2 VisibleRect::getLeft() {
    refresh();
    const dk::Rect& r = s_visibleRect;
    // For origin (0, 0) and size 1500x750, the left point is (0, 375), the centre is (750, 375)
    // and the right top is (1500, 750).
    return dk::Vec2(r.origin.x, r.origin.y + r.size.height / 2.0f);
}

dk::Vec2 VisibleRect::getRight() {
    refresh();
    const dk::Rect& r = s_visibleRect;
    return dk::Vec2(r.origin.x + r.size.width, r.origin.y + r.size.height / 2.0f);
}

dk::Vec2 VisibleRect::getTop() {
    refresh();
    const dk::Rect& r = s_visibleRect;
    return dk::Vec2(r.origin.x + r.size.width / 2.0f, r.origin.y + r.size.height);
}

dk::Vec2 VisibleRect::getBottom() {
    refresh();
    const dk::Rect& r = s_visibleRect;
    return dk::Vec2(r.origin.x + r.size.width / 2.0f, r.origin.y);
}

dk::Vec2 VisibleRect::getCenter() {
    refresh();
    const dk::Rect& r = s_visibleRect;
    return dk::Vec2(r.origin.x + r.size.width / 2.0f, r.origin.y + r.size.height / 2.0f);
}

dk::Vec2 VisibleRect::getLeftTop() {
    refresh();
    const dk::Rect& r = s_visibleRect;
    return dk::Vec2(r.origin.x, r.origin.y + r.size.height);
}

dk::Vec2 VisibleRect::getRightTop() {
    refresh();
    const dk::Rect& r = s_visibleRect;
    return dk::Vec2(r.origin.x + r.size.width, r.origin.y + r.size.height);
}

dk::Vec2 VisibleRect::getLeftBottom() {
    refresh();
    return s_visibleRect.origin;
}

dk::Vec2 VisibleRect::getRightBottom() {
    refresh();
    const dk::Rect& r = s_visibleRect;
    return dk::Vec2(r.origin.x + r.size.width, r.origin.y);
}
