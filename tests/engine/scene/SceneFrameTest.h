#pragma once
// Fixture for scene tests that check pixels: a director on the offscreen context with the
// orthographic camera, one frame per call, and pixel probes by name.
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "tests/support/RendererFixture.h"

namespace dk::test {

// One expected pixel of a frame, (x, y) from the bottom-left.
struct PixelProbe {
    const char* what;
    int x, y;
    RGBA expected;
};

class SceneFrameTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        if (HasFatalFailure()) return;
        // Exact pixel edges need the orthographic camera.
        _director->setProjection(Director::Projection::_2D);
    }

    // Runs the scene for one frame and returns what was on screen at the swap.
    const Frame& frameOf(Scene* scene) {
        _director->replaceScene(scene);
        return nextFrame();
    }
    const Frame& nextFrame() {
        _director->mainLoop();
        return _view->lastFrame();
    }

    // Compares colour only: the window's alpha channel is whatever blending left there.
    static void expectPixel(const Frame& frame, int x, int y, RGBA expected, int tolerance = 2) {
        const RGBA got = frame.at(x, y);
        EXPECT_TRUE(near(RGBA{got.r, got.g, got.b, 255}, expected, tolerance))
            << "(" << x << ", " << y << ") is " << got << ", expected " << expected;
    }
    template <std::size_t N>
    static void expectPixels(const Frame& frame, const PixelProbe (&probes)[N], int tolerance = 2) {
        for (const PixelProbe& p : probes) {
            SCOPED_TRACE(p.what);
            expectPixel(frame, p.x, p.y, p.expected, tolerance);
        }
    }
};

}  // namespace dk::test
