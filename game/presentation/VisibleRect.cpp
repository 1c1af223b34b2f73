#include "game/presentation/VisibleRect.h"

#include "engine/core/Director.h"

dk::Rect VisibleRect::getRect() {
    dk::Size size = dk::Director::getInstance()->getWinSize();
    if (size.width <= 0.0f || size.height <= 0.0f) size = dk::Size(1500.0f, 750.0f);
    return dk::Rect(dk::Vec2(0.0f, 0.0f), size);
}

dk::Vec2 VisibleRect::getLeftBottom() {
    return getRect().origin;
}

dk::Vec2 VisibleRect::getRightBottom() {
    const auto r = getRect();
    return dk::Vec2(r.origin.x + r.size.width, r.origin.y);
}

dk::Vec2 VisibleRect::getCenter() {
    const auto r = getRect();
    return dk::Vec2(r.origin.x + r.size.width * 0.5f, r.origin.y + r.size.height * 0.5f);
}
