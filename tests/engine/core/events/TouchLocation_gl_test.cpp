/*
 * Checks conversion of touch points from view coordinates to GL and node coordinates under a 2D
 * projection and a 480 by 320 design resolution with exact fit, so a view point (x, y) maps to GL
 * (x, 320 - y). The renderer fixture supplies the director and view these conversions read.
 */
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/events/Touch.h"
#include "engine/scene/Node.h"
#include "tests/support/GLFixture.h"
#include "tests/support/RendererFixture.h"
#include "tests/support/TestAppDelegate.h"

namespace {

using dk::Director;
using dk::Touch;
using dk::Vec2;

// Touch points arrive in view coordinates (y down); the GL location and node space are y up.
class TouchLocationTest : public dk::test::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        // Without a working base setup there is no director or view to configure.
        if (HasFatalFailure()) return;
        _director->setProjection(Director::Projection::_2D);
        _view->setDesignResolutionSize(480, 320, dk::ResolutionPolicy::EXACT_FIT);
    }
};

TEST_F(TouchLocationTest, LocationsAreConvertedToGLCoordinates) {
    Touch touch;
    touch.setTouchInfo(0, 10, 20);
    // The second call moves (10, 20) into the previous location; 320 - 80 gives the current GL y
    // of 240 and 320 - 20 the previous one of 300.
    touch.setTouchInfo(0, 240, 80);
    EXPECT_NEAR(touch.getLocation().x, 240, 1e-3);
    EXPECT_NEAR(touch.getLocation().y, 240, 1e-3);
    EXPECT_NEAR(touch.getPreviousLocation().x, 10, 1e-3);
    EXPECT_NEAR(touch.getPreviousLocation().y, 300, 1e-3);
    // The view-space getters keep the stored points.
    EXPECT_EQ(touch.getLocationInView(), Vec2(240, 80));
}

TEST_F(TouchLocationTest, NodeSpaceOfATouchFollowsTheNodesTransform) {
    dk::Node* node = dk::Node::create();
    node->setPosition(Vec2(100, 50));
    node->setScale(2.0f);
    Touch touch;
    touch.setTouchInfo(0, 140, 230);  // GL (140, 90)
    const Vec2 p = node->convertTouchToNodeSpace(&touch);
    // Undoing the position and then the scale: (140 - 100) / 2 = 20 and (90 - 50) / 2 = 20.
    EXPECT_NEAR(p.x, 20, 1e-3);
    EXPECT_NEAR(p.y, 20, 1e-3);
}

}  // namespace
