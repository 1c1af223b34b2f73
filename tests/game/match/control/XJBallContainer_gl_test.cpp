// The full-screen touch surface: it claims and swallows every touch while enabled, and lets
// touches through to what lies below while disabled.
#include "game/match/control/XJBallContainer.h"

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerTouchOneByOne.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Scene.h"
#include "tests/support/RendererFixture.h"

namespace {

// Fixture: a running scene whose container sits at z 4, above a fixed-priority touch listener that
// counts every touch it is offered, so a count that stays the same means the container swallowed
// the tap.
class BallContainerTest : public dk::test::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        if (HasFatalFailure()) return;
        _director->setProjection(dk::Director::Projection::_2D);
        // The design size equals the surface with NO_BORDER, so the visible rectangle is the whole
        // surface and a tap at (300, 200) lands inside the container.
        _view->setDesignResolutionSize(float(gl().width()), float(gl().height()), dk::ResolutionPolicy::NO_BORDER);
        // With the dispatcher disabled no listener would hear a tap at all, and every count here
        // would stay zero.
        _director->getEventDispatcher()->setEnabled(true);
        scene_ = dk::Scene::create();
        _director->replaceScene(scene_);
        _director->mainLoop();

        below_ = dk::EventListenerTouchOneByOne::create();
        // Returning true claims the touch, so the matching end event also comes back to this
        // listener.
        below_->onTouchBegan = [this](dk::Touch*, dk::Event*) {
            ++heardBelow_;
            return true;
        };
        _director->getEventDispatcher()->addListenerWithPriority(below_, 1);

        container_ = dk::RefPtr<XJBallContainer>::adopt(new XJBallContainer());
        ASSERT_TRUE(container_->init());
        scene_->addChild(container_, 4);
    }
    void TearDown() override {
        // The container and the listener go before the base teardown; the listener's callback
        // captures this fixture and must not outlive it.
        if (container_) {
            container_->removeFromParent();
            container_ = nullptr;
        }
        if (below_) _director->getEventDispatcher()->removeEventListener(below_);
        RendererTest::TearDown();
    }
    // One touch, id 0, begun and ended at the same point.
    void tap() {
        const intptr_t id = 0;
        const float x = 300.0f, y = 200.0f;
        _view->handleTouchesBegin(1, &id, &x, &y);
        _view->handleTouchesEnd(1, &id, &x, &y);
    }

    dk::Scene* scene_ = nullptr;
    dk::RefPtr<XJBallContainer> container_;
    dk::EventListenerTouchOneByOne* below_ = nullptr;
    int heardBelow_ = 0;
};

TEST_F(BallContainerTest, CoversTheVisibleRectangle) {
    EXPECT_EQ(container_->getAnchorPoint(), dk::Vec2(0, 0));
    EXPECT_EQ(container_->getPosition(), _director->getVisibleOrigin());
    EXPECT_EQ(container_->getContentSize(), _director->getVisibleSize());
    EXPECT_FALSE(container_->isTouchEnabled());
    EXPECT_EQ(container_->getTouchListener(), nullptr);
}

// The count goes 1 while disabled, stays 1 once enabled, reaches 2 when disabled again, and stays
// 2 after enabling again.
TEST_F(BallContainerTest, ClaimsAndSwallowsEveryTouchOnlyWhileEnabled) {
    tap();
    EXPECT_EQ(heardBelow_, 1);

    container_->setTouchEnabled(true);
    dk::EventListenerTouchOneByOne* listener = container_->getTouchListener();
    ASSERT_NE(listener, nullptr);
    EXPECT_TRUE(listener->isSwallowTouches());
    // Without a controller yet the touch is still claimed.
    tap();
    EXPECT_EQ(heardBelow_, 1);

    container_->setTouchEnabled(false);
    tap();
    EXPECT_EQ(heardBelow_, 2);

    // Enabling again reuses the one listener.
    container_->setTouchEnabled(true);
    EXPECT_EQ(container_->getTouchListener(), listener);
    tap();
    EXPECT_EQ(heardBelow_, 2);
}

}  // namespace
