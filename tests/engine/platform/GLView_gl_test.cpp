// The GL view's design resolution policies, scissor in points and touch slots.
#include "engine/platform/GLView.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerTouchAllAtOnce.h"
#include "engine/core/events/EventTouch.h"
#include "engine/core/events/Touch.h"
#include "tests/support/GLFixture.h"
#include "tests/support/RendererFixture.h"
#include "tests/support/TestAppDelegate.h"

namespace {

using dk::Director;
using dk::ResolutionPolicy;
using dk::Touch;

struct Delivery {
    dk::EventTouch::EventCode code;
    std::vector<int> slots;
    std::vector<dk::Vec2> points;
};

// Within a hundredth of a point or pixel: the policies' results are single-precision.
void expectRect(const dk::Rect& actual, const dk::Rect& expected) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 0.01);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 0.01);
    EXPECT_NEAR(actual.size.width, expected.size.width, 0.01);
    EXPECT_NEAR(actual.size.height, expected.size.height, 0.01);
}

class GLViewTest : public dk::test::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        if (HasFatalFailure()) return;

        auto* listener = dk::EventListenerTouchAllAtOnce::create();
        auto record = [this](dk::EventTouch::EventCode code) {
            return [this, code](const std::vector<Touch*>& touches, dk::Event*) {
                Delivery d{code, {}, {}};
                for (Touch* t : touches) {
                    d.slots.push_back(t->getId());
                    d.points.push_back(t->getLocationInView());
                }
                _deliveries.push_back(d);
            };
        };
        listener->onTouchesBegan = record(dk::EventTouch::EventCode::BEGAN);
        listener->onTouchesMoved = record(dk::EventTouch::EventCode::MOVED);
        listener->onTouchesEnded = record(dk::EventTouch::EventCode::ENDED);
        listener->onTouchesCancelled = record(dk::EventTouch::EventCode::CANCELLED);
        _director->getEventDispatcher()->addListenerWithPriority(listener, 1);
    }

    void begin(std::vector<intptr_t> ids, float x = 0, float y = 0) {
        std::vector<float> xs(ids.size(), x), ys(ids.size(), y);
        _view->handleTouchesBegin(int(ids.size()), ids.data(), xs.data(), ys.data());
    }
    void end(std::vector<intptr_t> ids, float x = 0, float y = 0) {
        std::vector<float> xs(ids.size(), x), ys(ids.size(), y);
        _view->handleTouchesEnd(int(ids.size()), ids.data(), xs.data(), ys.data());
    }

    std::vector<Delivery> _deliveries;
};

TEST_F(GLViewTest, ResolutionPolicies) {
    struct Case {
        ResolutionPolicy policy;
        float scaleX, scaleY;
        dk::Rect viewport;
        dk::Size visibleSize;
        dk::Vec2 visibleOrigin;
        dk::Size design;
    } cases[] = {
        {ResolutionPolicy::NO_BORDER, 2.048f, 2.048f, {-512, 0, 3072, 1536}, {1000, 750}, {250, 0}, {1500, 750}},
        {ResolutionPolicy::SHOW_ALL, 1.3653333f, 1.3653333f, {0, 256, 2048, 1024}, {1500, 750}, {0, 0}, {1500, 750}},
        {ResolutionPolicy::FIXED_HEIGHT, 2.048f, 2.048f, {0, 0, 2048, 1536}, {1000, 750}, {0, 0}, {1000, 750}},
        {ResolutionPolicy::FIXED_WIDTH, 1.3653333f, 1.3653333f, {0, 0, 2048, 1536}, {1500, 1125}, {0, 0}, {1500, 1125}},
        {ResolutionPolicy::EXACT_FIT, 1.3653333f, 2.048f, {0, 0, 2048, 1536}, {1500, 750}, {0, 0}, {1500, 750}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.policy));
        _view->setFrameSize(2048, 1536);
        _view->setDesignResolutionSize(1500, 750, c.policy);
        EXPECT_NEAR(_view->getScaleX(), c.scaleX, 1e-4);
        EXPECT_NEAR(_view->getScaleY(), c.scaleY, 1e-4);
        const dk::Rect& vp = _view->getViewPortRect();
        EXPECT_NEAR(vp.origin.x, c.viewport.origin.x, 0.01);
        EXPECT_NEAR(vp.origin.y, c.viewport.origin.y, 0.01);
        EXPECT_NEAR(vp.size.width, c.viewport.size.width, 0.01);
        EXPECT_NEAR(vp.size.height, c.viewport.size.height, 0.01);
        const dk::Rect visible = _view->getVisibleRect();
        EXPECT_NEAR(visible.size.width, c.visibleSize.width, 0.01);
        EXPECT_NEAR(visible.size.height, c.visibleSize.height, 0.01);
        EXPECT_NEAR(visible.origin.x, c.visibleOrigin.x, 0.01);
        EXPECT_NEAR(visible.origin.y, c.visibleOrigin.y, 0.01);
        EXPECT_EQ(_view->getDesignResolutionSize(), c.design);
        // The director's window follows the design size, and the whole surface is the GL viewport.
        EXPECT_EQ(_director->getWinSize(), c.design);
        GLint glViewport[4];
        glGetIntegerv(GL_VIEWPORT, glViewport);
        EXPECT_EQ(glViewport[2], 2048);
        EXPECT_EQ(glViewport[3], 1536);
    }
}

TEST_F(GLViewTest, AZeroDesignSideChangesNothing) {
    _view->setFrameSize(2048, 1536);
    _view->setDesignResolutionSize(1500, 750, ResolutionPolicy::NO_BORDER);
    _view->setDesignResolutionSize(0, 750, ResolutionPolicy::SHOW_ALL);
    _view->setDesignResolutionSize(1500, 0, ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(_view->getResolutionPolicy(), ResolutionPolicy::NO_BORDER);
    EXPECT_NEAR(_view->getScaleX(), 2.048f, 1e-4);
    EXPECT_EQ(_view->getDesignResolutionSize(), dk::Size(1500, 750));
}

TEST_F(GLViewTest, ANewFrameSizeScalesTheVisibleAreaWholeWithBars) {
    // A 2048 x 1536 frame shows the middle 1000 x 750 of a 1500 x 750 design (NO_BORDER); the frame
    // then becomes 1000 x 1000. That 1000 x 750 area stays in view, at scale 1, between 125-pixel bars.
    _view->setFrameSize(2048, 1536);
    _view->setDesignResolutionSize(1500, 750, ResolutionPolicy::NO_BORDER);
    _view->frameSizeChanged(1000, 1000);
    EXPECT_EQ(_view->getFrameSize(), dk::Size(1000, 1000));
    EXPECT_FLOAT_EQ(_view->getScaleX(), 1);
    EXPECT_FLOAT_EQ(_view->getScaleY(), 1);
    expectRect(_view->getViewPortRect(), dk::Rect(-250, 125, 1500, 750));
    expectRect(_view->getVisibleRect(), dk::Rect(250, 0, 1000, 750));
    EXPECT_EQ(_director->getWinSize(), dk::Size(1500, 750));
    GLint glViewport[4];
    glGetIntegerv(GL_VIEWPORT, glViewport);
    EXPECT_EQ(glViewport[2], 1000);
    EXPECT_EQ(glViewport[3], 1000);
    // The visible area's top-left corner is where the picture begins below the top bar.
    begin({7}, 0, 125);
    ASSERT_EQ(_deliveries.size(), 1u);
    EXPECT_NEAR(_deliveries[0].points[0].x, 250, 1e-3);
    EXPECT_NEAR(_deliveries[0].points[0].y, 0, 1e-3);
    end({7});

    // A second change keeps the same area: at half scale it fills a 500 x 375 frame exactly.
    _view->frameSizeChanged(500, 375);
    EXPECT_FLOAT_EQ(_view->getScaleX(), 0.5f);
    expectRect(_view->getViewPortRect(), dk::Rect(-125, 0, 750, 375));
    expectRect(_view->getVisibleRect(), dk::Rect(250, 0, 1000, 750));
    // An empty size changes nothing; a new design resolution applies its policy afresh.
    _view->frameSizeChanged(0, 300);
    EXPECT_EQ(_view->getFrameSize(), dk::Size(500, 375));
    _view->frameSizeChanged(1000, 1000);
    _view->setDesignResolutionSize(1500, 750, ResolutionPolicy::NO_BORDER);
    EXPECT_NEAR(_view->getVisibleSize().width, 750, 1e-3);

    // EXACT_FIT's policy is to stretch: it does so at every size.
    _view->setDesignResolutionSize(1500, 750, ResolutionPolicy::EXACT_FIT);
    _view->frameSizeChanged(3000, 3000);
    EXPECT_FLOAT_EQ(_view->getScaleX(), 2);
    EXPECT_FLOAT_EQ(_view->getScaleY(), 4);
    expectRect(_view->getVisibleRect(), dk::Rect(0, 0, 1500, 750));
}

TEST_F(GLViewTest, ScissorInPointsRoundTrips) {
    _view->setFrameSize(2048, 1536);
    _view->setDesignResolutionSize(1500, 750, ResolutionPolicy::SHOW_ALL);
    EXPECT_FALSE(_view->isScissorEnabled());
    glEnable(GL_SCISSOR_TEST);
    EXPECT_TRUE(_view->isScissorEnabled());
    _view->setScissorInPoints(150, 75, 300, 150);
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    // x 150 * 1.3653 = 204, y 75 * 1.3653 + 256 = 358, sizes truncated.
    EXPECT_EQ(box[0], 204);
    EXPECT_EQ(box[1], 358);
    EXPECT_EQ(box[2], 409);
    EXPECT_EQ(box[3], 204);
    const dk::Rect back = _view->getScissorRect();
    EXPECT_NEAR(back.origin.x, 150, 1);
    EXPECT_NEAR(back.origin.y, 75, 1);
    EXPECT_NEAR(back.size.width, 300, 1);
    EXPECT_NEAR(back.size.height, 150, 1);
    glDisable(GL_SCISSOR_TEST);
}

TEST_F(GLViewTest, FifteenSlotsLowestFreeFirst) {
    std::vector<intptr_t> ids;
    for (intptr_t i = 0; i < 16; ++i) ids.push_back(1000 + i * 7);
    begin(ids);
    ASSERT_EQ(_deliveries.size(), 1u);
    std::vector<int> expected;
    for (int i = 0; i < 15; ++i) expected.push_back(i);
    EXPECT_EQ(_deliveries[0].slots, expected) << "the sixteenth finger is dropped";

    // The dropped finger stays unknown: its moves and its end reach nobody.
    _deliveries.clear();
    end({ids[15]});
    float x = 1, y = 1;
    _view->handleTouchesMove(1, &ids[15], &x, &y);
    EXPECT_TRUE(_deliveries.empty());

    // A finger already down does not get a second touch; a batch of known fingers sends nothing.
    begin({ids[3], ids[4]});
    EXPECT_TRUE(_deliveries.empty());

    // Ending slots 6 and 2 frees them; the next new finger takes the lowest, then the other.
    end({ids[6], ids[2]});
    ASSERT_EQ(_deliveries.size(), 1u);
    EXPECT_EQ(_deliveries[0].code, dk::EventTouch::EventCode::ENDED);
    EXPECT_EQ(_deliveries[0].slots, (std::vector<int>{6, 2}));
    begin({5000});
    begin({5001});
    ASSERT_EQ(_deliveries.size(), 3u);
    EXPECT_EQ(_deliveries[1].slots, std::vector<int>{2});
    EXPECT_EQ(_deliveries[2].slots, std::vector<int>{6});

    // A cancel arrives with its own code and frees the slot as well.
    _deliveries.clear();
    std::vector<float> xs{0}, ys{0};
    intptr_t cancelled = ids[0];
    _view->handleTouchesCancel(1, &cancelled, xs.data(), ys.data());
    ASSERT_EQ(_deliveries.size(), 1u);
    EXPECT_EQ(_deliveries[0].code, dk::EventTouch::EventCode::CANCELLED);
    begin({6000});
    EXPECT_EQ(_deliveries.back().slots, std::vector<int>{0});

    // Lift everything so the process-wide slots are free for the next test.
    std::vector<intptr_t> all(ids.begin(), ids.begin() + 15);
    all.insert(all.end(), {5000, 5001, 6000});
    end(all);
}

TEST_F(GLViewTest, TouchPointsAreInDesignSpaceFromTheViewportOrigin) {
    _view->setFrameSize(2048, 1536);
    _view->setDesignResolutionSize(1500, 750, ResolutionPolicy::NO_BORDER);
    const dk::Rect vp = _view->getViewPortRect();
    begin({42}, vp.origin.x, vp.origin.y);
    ASSERT_EQ(_deliveries.size(), 1u);
    EXPECT_NEAR(_deliveries[0].points[0].x, 0, 1e-3);
    EXPECT_NEAR(_deliveries[0].points[0].y, 0, 1e-3);

    // A move carries its force; the start point stays where the finger went down.
    intptr_t id = 42;
    float x = 1024, y = 768, f = 0.5f, m = 1.0f;
    _view->handleTouchesMove(1, &id, &x, &y, &f, &m);
    ASSERT_EQ(_deliveries.size(), 2u);
    EXPECT_NEAR(_deliveries[1].points[0].x, (1024 + 512) / 2.048f, 1e-2);
    EXPECT_NEAR(_deliveries[1].points[0].y, 768 / 2.048f, 1e-2);
    end({42}, x, y);
}

TEST_F(GLViewTest, AnEndedTouchNobodyKeptIsDestroyedAndOneKeptSurvives) {
    dk::RefPtr<Touch> kept;
    auto* keeper = dk::EventListenerTouchAllAtOnce::create();
    keeper->onTouchesBegan = [&](const std::vector<Touch*>& touches, dk::Event*) { kept.reset(touches[0]); };
    _director->getEventDispatcher()->addListenerWithPriority(keeper, 2);
    begin({7}, 10, 20);
    end({7}, 30, 40);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_EQ(kept->getLocationInView(), dk::Vec2(30, 40));
    EXPECT_EQ(kept->getStartLocationInView(), dk::Vec2(10, 20));
}

}  // namespace
