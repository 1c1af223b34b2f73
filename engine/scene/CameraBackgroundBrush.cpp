/*
 * Makes a depth brush through the base class: a CameraBackgroundDepthBrush is built and
 * initialised, given the requested depth, and returned autoreleased.
 */
#include "engine/scene/CameraBackgroundBrush.h"

#include <new>

#include "engine/renderer/GLProgramState.h"
#include "engine/scene/CameraBackgroundDepthBrush.h"

namespace dk {

CameraBackgroundBrush::~CameraBackgroundBrush() = default;

CameraBackgroundDepthBrush* CameraBackgroundBrush::createDepthBrush(float depth) {
    auto* brush = new (std::nothrow) CameraBackgroundDepthBrush();
    if (!brush) return nullptr;
    // A failed init deletes the brush outright, because it was never autoreleased.
    if (!brush->init()) {
        delete brush;
        return nullptr;
    }
    brush->setDepth(depth);
    brush->autorelease();
    return brush;
}

}  // namespace dk
