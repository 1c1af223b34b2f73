#include "game/presentation/VisibleRect.h"

#include "engine/core/Director.h"
#include "engine/platform/GLView.h"

dk::Rect VisibleRect::getRect() {
    dk::Director* director = dk::Director::getInstance();
    // With a GL view the visible part of the design area can start off the origin (a screen
    // wider or taller than the design's shape crops it).
    if (director->getOpenGLView()) {
        const dk::Size size = director->getVisibleSize();
        if (size.width > 0.0f && size.height > 0.0f) return dk::Rect(director->getVisibleOrigin(), size);
    }
    dk::Size size = director->getWinSize();
    if (size.width <= 0.0f || size.height <= 0.0f) size = dk::Size(1500.0f, 750.0f);
    return dk::Rect(dk::Vec2(0.0f, 0.0f), size);
}

dk::Vec2 VisibleRect::getLeftBottom() { return getRect().origin; }

dk::Vec2 VisibleRect::getRightBottom() {
    const auto r = getRect();
    return dk::Vec2(r.origin.x + r.size.width, r.origin.y);
}

dk::Vec2 VisibleRect::getCenter() {
    const auto r = getRect();
    return dk::Vec2(r.origin.x + r.size.width * 0.5f, r.origin.y + r.size.height * 0.5f);
}
