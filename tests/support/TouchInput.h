#pragma once
// One finger through the GL view, as the platform layer delivers it. Points are GL points with the
// origin at the bottom-left; the view takes them top-left first, so y is flipped by the view's height.
#include <cstdint>

#include "engine/platform/GLView.h"

namespace dk::test {

enum class TouchPhase { began = 0, moved = 1, ended = 2, cancelled = 3 };

inline void sendTouch(GLView* view, float viewHeight, std::intptr_t id, int phase, float x, float y) {
    const float vx = x, vy = viewHeight - y;
    switch (static_cast<TouchPhase>(phase)) {
        case TouchPhase::began:
            view->handleTouchesBegin(1, &id, &vx, &vy);
            break;
        case TouchPhase::moved:
            view->handleTouchesMove(1, &id, &vx, &vy);
            break;
        case TouchPhase::ended:
            view->handleTouchesEnd(1, &id, &vx, &vy);
            break;
        default:
            view->handleTouchesCancel(1, &id, &vx, &vy);
            break;
    }
}

}  // namespace dk::test
