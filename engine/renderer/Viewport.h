/*
 * A plain pixel rectangle with read-only getters for left, bottom, width and height. A
 * default-built one sits at the origin with width and height 1.
 */
#pragma once
// A viewport rectangle in pixels: left, bottom, width, height.

namespace dk::experimental {

class Viewport {
public:
    Viewport() = default;
    Viewport(float left, float bottom, float width, float height)
        : _left(left), _bottom(bottom), _width(width), _height(height) {}

    float getLeft() const { return _left; }
    float getBottom() const { return _bottom; }
    float getWidth() const { return _width; }
    float getHeight() const { return _height; }

private:
    float _left = 0.0f;
    float _bottom = 0.0f;
    float _width = 1.0f;
    float _height = 1.0f;
};

}  // namespace dk::experimental
