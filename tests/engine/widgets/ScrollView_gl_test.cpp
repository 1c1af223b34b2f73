// The scroll view on the offscreen fixture, frame by frame at a fixed 1/64 s, with fingers put
// down through the GL view and the real event dispatcher and the drag samples timed by a clock the
// test sets: dragging to and past the edges, bouncing back, flicks and their cut-off, the scroll
// and jump operations, a button inside the view, the events and the fading bar. A list
// mid-scroll is written as scrollview.png.
#include "engine/widgets/ScrollView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/base/ObjectFactory.h"
#include "engine/core/base/RefPtr.h"
#include "engine/platform/Device.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/LinearLayoutParameter.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/ScrollViewBar.h"
#include "tests/engine/scene/SceneFrameTest.h"
#include "tests/engine/widgets/WidgetTestSupport.h"
#include "tests/support/TouchInput.h"

namespace dk::test {
namespace {

using ui::Layout;
using ui::ScrollView;
using ui::ScrollViewBar;
using ui::Widget;
using Event = ScrollView::EventType;
using Events = std::vector<Event>;

// The older listener form, told events as numbers.
class LegacyListener : public Ref {
public:
    void onEvent(Ref* sender, int event) {
        (void)sender;
        numbers.push_back(event);
    }
    std::vector<int> numbers;
};

class ScrollViewTest : public SceneFrameTest {
protected:
    // The view: 400 x 300 at (100, 100), so 100-500 x 100-400 on screen, over 400 x 1000 of content.
    // The content's top is at the view's top: its position runs from y -700 (top) to 0 (bottom).
    static constexpr float kTop = -700.0f;

    void SetUp() override {
        SceneFrameTest::SetUp();
        if (HasFatalFailure()) return;
        Director::setClockSource([this] { return _now; });
        ScrollView::setClockSource([this] { return _ms; });
        _view->setCaptureFrames(false);
        _view->setDesignResolutionSize(float(gl().width()), float(gl().height()), ResolutionPolicy::NO_BORDER);

        scene = Scene::create();
        view = ScrollView::create();
        ASSERT_NE(view, nullptr);
        view->setContentSize(Size(400, 300));
        view->setPosition(100, 100);
        view->setInnerSize(Size(400, 1000));
        view->addEventListener([this](Ref*, Event e) { events.push_back(e); });
        scene->addChild(view);
        _director->replaceScene(scene);
        frame();
        events.clear();
    }
    void TearDown() override {
        SceneFrameTest::TearDown();
        ScrollView::setClockSource(nullptr);
        Director::setClockSource(nullptr);
    }

    // One frame 1/64 s after the last one.
    void frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            _now += std::chrono::microseconds(15625);
            _director->mainLoop();
        }
    }

    // One finger, in GL points (origin bottom-left); the view takes them top-left first.
    void touch(int phase, float x, float y) {
        dk::test::sendTouch(_view, float(gl().height()), 5, phase >= 2 ? 2 : phase, x, y);
    }
    void press(float x, float y) { touch(0, x, y); }
    void slide(float x, float y) { touch(1, x, y); }
    void lift(float x, float y) { touch(2, x, y); }
    // Moves the finger by (dx, dy) in `steps` equal moves, `ms` apart on the drag clock.
    Vec2 drag(Vec2 at, float dx, float dy, int steps, std::int64_t ms) {
        for (int i = 0; i < steps; ++i) {
            _ms += ms;
            at = at + Vec2(dx / float(steps), dy / float(steps));
            slide(at.x, at.y);
        }
        return at;
    }

    // The mouse wheel turned with the pointer at a GL point, as the window reports it.
    void wheel(float x, float y, float stepsX, float stepsY) {
        _view->handleMouseScroll(x, float(gl().height()) - y, stepsX, stepsY);
    }

    float innerY() const { return view->getInnerContainerPosition().y; }
    int count(Event e) const { return int(std::count(events.begin(), events.end(), e)); }
    // Points a finger moves for the given inches on this screen.
    static float inchesToPoints(float inches, float viewScale) { return inches * float(Device::getDPI()) / viewScale; }

    Scene* scene = nullptr;
    ScrollView* view = nullptr;
    Events events;
    Director::Clock::time_point _now{};
    std::int64_t _ms = 1000000;
};

TEST_F(ScrollViewTest, ANewViewAndItsContent) {
    EXPECT_EQ(view->getDescription(), "ScrollView");
    EXPECT_TRUE(view->isTouchEnabled());
    EXPECT_FALSE(view->isPropagateTouchEvents());
    EXPECT_TRUE(view->isClippingEnabled());
    EXPECT_EQ(view->getDirection(), ScrollView::Direction::VERTICAL);
    EXPECT_FALSE(view->isBounceEnabled());
    EXPECT_FALSE(view->getInnerContainer()->isTouchEnabled());
    EXPECT_NE(view->getVerticalScrollBar(), nullptr);
    EXPECT_EQ(view->getHorizontalScrollBar(), nullptr);
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, kTop));
    const ObjectFactory::TypeRecord* record = ObjectFactory::getInstance()->findType("ScrollView");
    ASSERT_NE(record, nullptr);
    EXPECT_NE(dynamic_cast<ScrollView*>(record->creator()), nullptr);

    // Children live on the inner container, sharing the view's global order.
    view->setGlobalZOrder(4);
    Widget* row = Widget::create();
    view->addChild(row, 2, 31);
    Node* named = Node::create();
    view->addChild(named, 0, "named");
    EXPECT_EQ(row->getParent(), view->getInnerContainer());
    EXPECT_EQ(row->getGlobalZOrder(), 4);
    EXPECT_EQ(view->getChildByTag(31), row);
    EXPECT_EQ(view->getChildByName("named"), named);
    EXPECT_EQ(view->getChildCount(), 2u);
    EXPECT_EQ(view->getChildren().size(), 2u);
    view->removeChild(row);
    EXPECT_EQ(view->getChildCount(), 1u);
    view->removeAllChildren();
    EXPECT_EQ(view->getInnerContainer()->getChildCount(), 0u);

    // The inner container arranges them.
    view->setLayoutType(Layout::Type::VERTICAL);
    EXPECT_EQ(view->getInnerContainer()->getLayoutType(), Layout::Type::VERTICAL);
    EXPECT_EQ(view->getLayoutType(), Layout::Type::VERTICAL);
    view->addChild(Widget::create());
    EXPECT_NE(dynamic_cast<ui::LinearLayoutParameter*>(
                  dynamic_cast<Widget*>(view->getChildren().front())->getLayoutParameter()),
              nullptr);

    // Bars follow the direction and the switch.
    const struct {
        ScrollView::Direction direction;
        bool vertical, horizontal;
    } bars[] = {
        {ScrollView::Direction::HORIZONTAL, false, true},
        {ScrollView::Direction::BOTH, true, true},
        {ScrollView::Direction::VERTICAL, true, false},
    };
    for (const auto& b : bars) {
        SCOPED_TRACE(int(b.direction));
        view->setDirection(b.direction);
        EXPECT_EQ(view->getVerticalScrollBar() != nullptr, b.vertical);
        EXPECT_EQ(view->getHorizontalScrollBar() != nullptr, b.horizontal);
    }
    view->setScrollBarsEnabled(false);
    EXPECT_EQ(view->getVerticalScrollBar(), nullptr);
    view->setScrollBarsEnabled(true);
    ASSERT_NE(view->getVerticalScrollBar(), nullptr);
    view->setScrollBarWidth(8);
    EXPECT_FLOAT_EQ(view->getScrollBarWidth(), 8);
}

TEST_F(ScrollViewTest, AnInnerSizeSmallerThanTheViewIsRaisedAndCannotMove) {
    view->setDirection(ScrollView::Direction::BOTH);
    view->setInnerSize(Size(200, 100));
    EXPECT_EQ(view->getInnerSize(), Size(400, 300));
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 0));
    frame();
    events.clear();

    press(300, 250);
    Vec2 at = drag(Vec2(300, 250), 60, 80, 4, 20);
    at = drag(at, -120, -160, 4, 20);
    lift(at.x, at.y);
    frame(70);
    // Each step is cut back to the edge; what is left is rounding in the points the finger hit.
    EXPECT_NEAR(view->getInnerContainerPosition().x, 0, 1e-3f);
    EXPECT_NEAR(view->getInnerContainerPosition().y, 0, 1e-3f);
    EXPECT_EQ(count(Event::SCROLLING), 0);
    EXPECT_FALSE(view->isAutoScrolling());
    view->jumpToBottomRight();
    view->jumpToPercentVertical(50);
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 0));
}

TEST_F(ScrollViewTest, ADragStopsExactlyAtTheEdgeWithoutBounce) {
    view->jumpToPercentVertical(10);
    EXPECT_FLOAT_EQ(innerY(), -630);
    events.clear();

    // The finger goes down 100 points, the content only the 70 left to its top.
    press(300, 250);
    const Vec2 at = drag(Vec2(300, 250), 0, -100, 5, 20);
    EXPECT_FLOAT_EQ(innerY(), kTop);
    EXPECT_EQ(count(Event::SCROLL_TO_TOP), 1);
    EXPECT_EQ(count(Event::SCROLLING), 4) << "the fifth move had nothing left to move";
    EXPECT_EQ(count(Event::BOUNCE_TOP), 0);
    lift(at.x, at.y);
    frame(80);
    EXPECT_FLOAT_EQ(innerY(), kTop);

    // Near the bottom, going the other way stops there.
    view->jumpToPercentVertical(95);
    events.clear();
    press(300, 150);
    const Vec2 up = drag(Vec2(300, 150), 0, 100, 5, 20);
    EXPECT_FLOAT_EQ(innerY(), 0);
    EXPECT_EQ(count(Event::SCROLL_TO_BOTTOM), 1);
    lift(up.x, up.y);
    frame(80);
    EXPECT_FLOAT_EQ(innerY(), 0);
}

TEST_F(ScrollViewTest, WithBounceADragGoesOnAtHalfSpeedAndSpringsBackOverOneSecond) {
    view->setBounce(true);
    press(300, 250);
    const Vec2 at = drag(Vec2(300, 250), 0, -80, 4, 20);
    // 20 at full speed while still inside, then three times 10.
    EXPECT_FLOAT_EQ(innerY(), kTop - 50);
    EXPECT_EQ(count(Event::BOUNCE_TOP), 4) << "one for every move that ends beyond the edge";
    lift(at.x, at.y);
    EXPECT_TRUE(view->isAutoScrolling());

    events.clear();
    frame(32);
    EXPECT_LT(innerY(), kTop) << "half way through it is still beyond the edge";
    EXPECT_GT(innerY(), kTop - 50);
    frame(16);
    EXPECT_LT(innerY(), kTop) << "and still after three quarters of the second";
    EXPECT_EQ(count(Event::AUTOSCROLL_ENDED), 0);
    frame(16);
    EXPECT_FLOAT_EQ(innerY(), kTop) << "back at the edge after 64 frames of 1/64 s";
    EXPECT_EQ(count(Event::AUTOSCROLL_ENDED), 1);
    EXPECT_FALSE(view->isAutoScrolling());
}

TEST_F(ScrollViewTest, AFlickWhoseSamplesTookHalfASecondHasNoInertia) {
    // Five moves of 20 points up, `gap` apart, and the finger lifted where it stopped: the last
    // five samples are four moves and the lift.
    const struct {
        std::int64_t gap;
        bool inertia;
    } cases[] = {{124, true}, {125, false}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gap);
        view->jumpToTop();
        frame();
        press(300, 150);
        const Vec2 at = drag(Vec2(300, 150), 0, 100, 5, c.gap);
        EXPECT_FLOAT_EQ(innerY(), kTop + 100);
        lift(at.x, at.y);
        EXPECT_EQ(view->isAutoScrolling(), c.inertia);
        frame(200);
        if (c.inertia) {
            // 80 points in 0.496 s, carried on for 0.7 s worth.
            EXPECT_NEAR(innerY(), kTop + 100 + 80.0f / 0.496f * 0.7f, 0.01f);
        } else {
            EXPECT_FLOAT_EQ(innerY(), kTop + 100);
        }
    }
}

TEST_F(ScrollViewTest, AFlickWithoutBounceStopsAtTheEdge) {
    view->jumpToPercentVertical(90);
    events.clear();
    press(300, 150);
    const Vec2 at = drag(Vec2(300, 150), 0, 60, 3, 16);
    lift(at.x, at.y);
    frame(120);
    EXPECT_FLOAT_EQ(innerY(), 0);
    EXPECT_EQ(count(Event::AUTOSCROLL_ENDED), 1);
}

TEST_F(ScrollViewTest, CornerAndBothWayOperationsNeedBothDirections) {
    const struct {
        const char* what;
        std::function<void(ScrollView*)> call;
        Vec2 destination;  // for a view scrolling both ways over 800 x 1000
    } operations[] = {
        {"jumpToTopLeft", [](ScrollView* v) { v->jumpToTopLeft(); }, Vec2(0, kTop)},
        {"jumpToTopRight", [](ScrollView* v) { v->jumpToTopRight(); }, Vec2(-400, kTop)},
        {"jumpToBottomLeft", [](ScrollView* v) { v->jumpToBottomLeft(); }, Vec2(0, 0)},
        {"jumpToBottomRight", [](ScrollView* v) { v->jumpToBottomRight(); }, Vec2(-400, 0)},
        {"jumpToPercentBothDirection", [](ScrollView* v) { v->jumpToPercentBothDirection(Vec2(50, 50)); },
         Vec2(-200, -350)},
        {"scrollToTopLeft", [](ScrollView* v) { v->scrollToTopLeft(0.5f, true); }, Vec2(0, kTop)},
        {"scrollToTopRight", [](ScrollView* v) { v->scrollToTopRight(0.5f, true); }, Vec2(-400, kTop)},
        {"scrollToBottomLeft", [](ScrollView* v) { v->scrollToBottomLeft(0.5f, false); }, Vec2(0, 0)},
        {"scrollToBottomRight", [](ScrollView* v) { v->scrollToBottomRight(0.5f, false); }, Vec2(-400, 0)},
        {"scrollToPercentBothDirection",
         [](ScrollView* v) { v->scrollToPercentBothDirection(Vec2(25, 100), 0.5f, false); }, Vec2(-100, 0)},
    };
    for (const auto& op : operations) {
        SCOPED_TRACE(op.what);
        view->setDirection(ScrollView::Direction::VERTICAL);
        view->setInnerSize(Size(800, 1000));
        view->jumpToPercentVertical(50);
        const Vec2 before = view->getInnerContainerPosition();
        events.clear();
        op.call(view);
        frame(40);
        EXPECT_EQ(view->getInnerContainerPosition(), before);
        EXPECT_TRUE(events.empty());

        view->setDirection(ScrollView::Direction::BOTH);
        view->setInnerSize(Size(800, 1000));
        op.call(view);
        frame(40);
        EXPECT_TRUE(view->getInnerContainerPosition().equals(op.destination))
            << view->getInnerContainerPosition().x << ", " << view->getInnerContainerPosition().y;
    }
}

TEST_F(ScrollViewTest, ScrollingOverTimeFollowsItsCurve) {
    const struct {
        bool attenuated;
        float halfWay;  // the share of the way covered after half the time
    } cases[] = {{false, 0.5f}, {true, 0.96875f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attenuated);
        view->jumpToTop();
        events.clear();
        view->scrollToBottom(1.0f, c.attenuated);
        frame(32);
        EXPECT_NEAR(innerY(), kTop - kTop * c.halfWay, 1e-3f);
        EXPECT_EQ(count(Event::AUTOSCROLL_ENDED), 0);
        frame(32);
        EXPECT_FLOAT_EQ(innerY(), 0);
        EXPECT_EQ(count(Event::AUTOSCROLL_ENDED), 1);
    }
    // A press stops an auto-scroll without an event.
    view->scrollToTop(1.0f, false);
    frame(10);
    events.clear();
    press(300, 250);
    frame(10);
    EXPECT_FALSE(view->isAutoScrolling());
    EXPECT_TRUE(events.empty());
    lift(300, 250);
}

TEST_F(ScrollViewTest, AButtonKeepsItsPressUntilTheFingerHasMovedFarEnough) {
    // A 200 x 60 button at the middle of what shows: (300, 250) on screen.
    HookWidget* button = HookWidget::create();
    button->setContentSize(Size(200, 60));
    button->setPosition(200, 850);
    button->setTouchEnabled(true);
    std::vector<std::string> touches;
    button->setTouchCallback([&](Ref*, Widget::TouchEventType t) { touches.push_back(std::to_string(int(t))); });
    button->setClickCallback([&](Ref*) { touches.push_back("click"); });
    view->addChild(button);
    frame();

    const float scale = _director->getOpenGLView()->getScaleY();
    const struct {
        float inches;
        bool scrolls;
    } cases[] = {{0.04f, false}, {0.05f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inches);
        view->jumpToTop();
        touches.clear();
        events.clear();
        press(300, 250);
        EXPECT_TRUE(button->isHighlighted());
        const float moved = inchesToPoints(c.inches, scale);
        slide(300, 250 + moved / 2);
        slide(300, 250 + moved);
        EXPECT_EQ(button->isHighlighted(), !c.scrolls);
        if (c.scrolls) {
            // Only the step that crossed the threshold moved the content.
            EXPECT_NEAR(innerY(), kTop + moved / 2, 0.01f);
            EXPECT_GE(count(Event::SCROLLING), 1);
        } else {
            EXPECT_FLOAT_EQ(innerY(), kTop);
            EXPECT_TRUE(events.empty());
        }
        lift(300, 250 + moved);
        if (c.scrolls) {
            EXPECT_EQ(touches, (std::vector<std::string>{"0", "1", "1", "3"})) << "cancelled, no click";
        } else {
            EXPECT_EQ(touches, (std::vector<std::string>{"0", "1", "1", "2", "click"}));
        }
        frame(80);
    }

    // A view that scrolls no way lets the button have the finger.
    view->setDirection(ScrollView::Direction::NONE);
    view->jumpToTop();
    touches.clear();
    press(300, 250);
    slide(300, 300);
    EXPECT_FLOAT_EQ(innerY(), kTop);
    lift(300, 300);
}

TEST_F(ScrollViewTest, EventsReachEveryListenerWithTheirNumbers) {
    auto legacy = dk::RefPtr<LegacyListener>::adopt(new LegacyListener());
    view->setEventTarget(legacy, static_cast<ScrollView::EventSelector>(&LegacyListener::onEvent));
    std::vector<int> widgetEvents;
    view->setEventCallback([&](Ref*, int e) { widgetEvents.push_back(e); });

    // Setting the container where it is moves nothing and says nothing.
    view->setInnerContainerPosition(view->getInnerContainerPosition());
    EXPECT_TRUE(events.empty());
    view->setInnerContainerPosition(Vec2(0, -500));
    EXPECT_EQ(events, (Events{Event::CONTAINER_MOVED}));
    EXPECT_EQ(widgetEvents, (std::vector<int>{9}));
    EXPECT_TRUE(legacy->numbers.empty()) << "the older listener is not told of plain moves";

    events.clear();
    widgetEvents.clear();
    view->scrollToBottom(0.25f, false);
    frame(16);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(count(Event::AUTOSCROLL_ENDED), 1);
    EXPECT_EQ(events.back(), Event::CONTAINER_MOVED) << "the last move follows the end event";
    EXPECT_EQ(legacy->numbers, (std::vector<int>{9}));
    EXPECT_EQ(std::count(widgetEvents.begin(), widgetEvents.end(), 10), 1);

    // Drag events carry their own numbers.
    legacy->numbers.clear();
    view->setBounce(true);
    press(300, 150);
    const Vec2 at = drag(Vec2(300, 150), 0, 40, 2, 20);
    // Each move: beyond the bottom (6), scrolling (4), the bottom reached (1).
    EXPECT_EQ(legacy->numbers, (std::vector<int>{6, 4, 1, 6, 4, 1}));
    lift(at.x, at.y);
    view->setEventTarget(nullptr, nullptr);
}

TEST_F(ScrollViewTest, AListenerThatRemovesTheViewMidDragIsSafe) {
    // Only the scene holds the view once the frame's pool is emptied; the listener takes it away
    // at the first scrolling event, while the drag step still has events to send.
    view->jumpToPercentVertical(95);
    frame();
    const std::size_t children = scene->getChildCount();
    int heard = 0;
    view->addEventListener([this, &heard](Ref*, Event e) {
        ++heard;
        if (e == Event::SCROLLING && view && view->getParent()) view->removeFromParent();
    });
    press(300, 150);
    slide(300, 200);
    view = nullptr;
    EXPECT_GE(heard, 3) << "the scrolling event and the bottom reached after it";
    slide(300, 250);
    lift(300, 250);
    frame(5);
    EXPECT_EQ(scene->getChildCount(), children - 1);
}

TEST_F(ScrollViewTest, TheBarFadesOnlyOnceTheFingerIsUp) {
    ScrollViewBar* bar = view->getVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    frame(20);
    EXPECT_EQ(bar->getDisplayedOpacity(), 0) << "hidden while the content rests";
    EXPECT_EQ(bar->getOpacity(), 102);

    // Slow moves: no flick follows the lift.
    press(300, 150);
    const Vec2 at = drag(Vec2(300, 150), 0, 60, 3, 300);
    EXPECT_EQ(bar->getDisplayedOpacity(), 102);
    frame(64);
    EXPECT_EQ(bar->getDisplayedOpacity(), 102) << "a finger is down";
    lift(at.x, at.y);
    EXPECT_FALSE(view->isAutoScrolling());
    EXPECT_EQ(bar->getDisplayedOpacity(), 102);

    // Remaining time 0.2 s, 1/64 s a frame: after 6 frames 0.10625 s are left, 54 of 102.
    std::uint8_t last = 102;
    for (int i = 1; i <= 13; ++i) {
        frame();
        EXPECT_LT(bar->getDisplayedOpacity(), last) << "frame " << i;
        last = bar->getDisplayedOpacity();
        if (i == 6) {
            EXPECT_EQ(last, 54);
        }
    }
    EXPECT_EQ(last, 0);
    frame(10);
    EXPECT_EQ(bar->getDisplayedOpacity(), 0);

    // Without auto-hide the bar stays at its opacity.
    view->setScrollBarsOpacity(200);
    view->setScrollBarAutoHideEnabled(false);
    EXPECT_EQ(bar->getDisplayedOpacity(), 200);
    view->jumpToTop();
    frame(30);
    EXPECT_EQ(bar->getDisplayedOpacity(), 200);
}

TEST_F(ScrollViewTest, ACloneScrollsTheSameContentTheSameWay) {
    view->setDirection(ScrollView::Direction::BOTH);
    view->setBounce(true);
    view->setInnerSize(Size(600, 900));
    Widget* row = Widget::create();
    row->setName("row");
    view->addChild(row);
    view->jumpToPercentBothDirection(Vec2(50, 50));
    view->setScrollBarWidth(6);
    const Vec2 scrolled = view->getInnerContainerPosition();
    ASSERT_NE(scrolled, Vec2(0, view->getContentSize().height - 900)) << "the model is not at its top-left";

    auto* copy = dynamic_cast<ScrollView*>(view->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDirection(), ScrollView::Direction::BOTH);
    EXPECT_TRUE(copy->isBounceEnabled());
    EXPECT_EQ(copy->getInnerSize(), Size(600, 900));
    // The clone shows the content where the model shows it.
    EXPECT_EQ(copy->getInnerContainerPosition(), scrolled);
    EXPECT_TRUE(copy->isClippingEnabled());
    ASSERT_EQ(copy->getChildCount(), 1u);
    EXPECT_EQ(copy->getChildren().front()->getName(), "row");
    EXPECT_EQ(copy->getChildren().front()->getParent(), copy->getInnerContainer());
    ASSERT_NE(copy->getVerticalScrollBar(), nullptr);
    ASSERT_NE(copy->getHorizontalScrollBar(), nullptr);
    EXPECT_FLOAT_EQ(copy->getScrollBarWidth(), 6);
}

TEST_F(ScrollViewTest, TheWheelScrollsTheViewUnderThePointerAsADesktopPage) {
    // Beside the view, a horizontal one: 300 x 300 at (600, 100) over 900 points of content.
    ScrollView* side = ScrollView::create();
    side->setDirection(ScrollView::Direction::HORIZONTAL);
    side->setContentSize(Size(300, 300));
    side->setPosition(600, 100);
    side->setInnerSize(Size(900, 300));
    scene->addChild(side);
    frame();
    const auto sideX = [side] { return side->getInnerContainerPosition().x; };

    // Towards the user shows what lies below: the content moves up a step; away brings it back.
    wheel(300, 250, 0, -1);
    EXPECT_FLOAT_EQ(innerY(), kTop + 60);
    EXPECT_EQ(count(Event::SCROLLING), 1);
    EXPECT_FLOAT_EQ(sideX(), 0) << "only the view under the pointer moves";
    wheel(300, 250, 0, 1);
    EXPECT_FLOAT_EQ(innerY(), kTop);
    // At an edge the wheel stops there, without bouncing past it.
    events.clear();
    wheel(300, 250, 0, 3);
    EXPECT_FLOAT_EQ(innerY(), kTop);
    EXPECT_EQ(count(Event::SCROLLING), 0);
    wheel(300, 250, 0, -20);
    EXPECT_FLOAT_EQ(innerY(), 0);
    EXPECT_EQ(count(Event::SCROLL_TO_BOTTOM), 1);
    frame(10);
    EXPECT_FLOAT_EQ(innerY(), 0) << "nothing springs back";

    // A horizontal view: right moves the content left, and the plain wheel turned down goes right.
    wheel(750, 250, 1, 0);
    EXPECT_FLOAT_EQ(sideX(), -60);
    wheel(750, 250, 0, -1);
    EXPECT_FLOAT_EQ(sideX(), -120);
    wheel(750, 250, -0.5f, 0);
    EXPECT_FLOAT_EQ(sideX(), -90) << "a touchpad's half step moves half as far";

    // Nothing under the pointer, a hidden view, a view without touch: nothing moves.
    wheel(50, 50, 0, 1);
    wheel(550, 250, 0, 1);
    side->setVisible(false);
    wheel(750, 250, 1, 0);
    view->setTouchEnabled(false);
    wheel(300, 250, 0, 1);
    EXPECT_FLOAT_EQ(innerY(), 0);
    EXPECT_FLOAT_EQ(sideX(), -90);
}

TEST_F(ScrollViewTest, TheWheelOverANestedListScrollsTheListAlone) {
    // A list of ten 50-point rows, 200 x 100, on the view's content near the content's top.
    ui::ListView* list = ui::ListView::create();
    list->setContentSize(Size(200, 100));
    list->setAnchorPoint(Vec2::ZERO);
    list->setPosition(Vec2(50, 850));
    for (int i = 0; i < 10; ++i) {
        Widget* row = Widget::create();
        row->setContentSize(Size(200, 50));
        list->appendItem(row);
    }
    view->addChild(list);
    frame();
    // On screen the list spans 150-350 x 250-350 (the content's top at the view's top, 400).
    const float listTop = list->getInnerContainerPosition().y;
    wheel(250, 300, 0, -2);
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, listTop + 120);
    EXPECT_FLOAT_EQ(innerY(), kTop) << "the view under the list keeps still";
    // Beside the list the view itself scrolls.
    wheel(450, 300, 0, -1);
    EXPECT_FLOAT_EQ(innerY(), kTop + 60);
    // The part of the list the view clips away does not take the wheel: the list now reaches above
    // the view's top edge (400), and the wheel there is outside both.
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, listTop + 120);
    wheel(250, 405, 0, -1);
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, listTop + 120);
    EXPECT_FLOAT_EQ(innerY(), kTop + 60);
}

TEST_F(ScrollViewTest, AListMidScrollOnScreen) {
    // Twenty 50-point rows in alternating colours, each with a darker band at its top.
    const Color4B colours[] = {Color4B(200, 80, 60, 255), Color4B(60, 150, 200, 255)};
    view->setLayoutType(Layout::Type::VERTICAL);
    view->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    view->setBackGroundColor(Color3B(30, 30, 40));
    for (int i = 0; i < 20; ++i) {
        Widget* row = Widget::create();
        row->setContentSize(Size(400, 50));
        row->setAnchorPoint(Vec2::ZERO);
        row->addChild(LayerColor::create(colours[i % 2], 400, 50));
        LayerColor* band = LayerColor::create(Color4B(20, 20, 20, 255), 400, 4);
        band->setPosition(0, 46);
        row->addChild(band);
        view->addChild(row);
    }
    frame();

    // Drag the content up by 275 points, slowly, and keep the finger down.
    press(300, 120);
    drag(Vec2(300, 120), 0, 275, 11, 100);
    _view->setCaptureFrames(true);
    const Frame& shot = nextFrame();
    ASSERT_FALSE(shot.empty());
    EXPECT_TRUE(shot.writePng("scrollview.png"));
    EXPECT_FLOAT_EQ(innerY(), kTop + 275);

    // The content's y -425: row 0 spans 950-1000 of it, 525-575 on screen, above the view's top at
    // 400; row 8 spans 550-600, so 225-275 on screen.
    const RGBA rowA{200, 80, 60, 255}, rowB{60, 150, 200, 255};
    const PixelProbe probes[] = {
        {"row 8", 200, 250, rowA},
        {"row 9, below it", 200, 200, rowB},
        {"row 8's band", 200, 273, RGBA{20, 20, 20, 255}},
        {"above the view: clipped", 200, 410, RGBA{0, 0, 0, 255}},
        {"below the view: clipped", 200, 90, RGBA{0, 0, 0, 255}},
        {"right of the view", 510, 250, RGBA{0, 0, 0, 255}},
    };
    expectPixels(shot, probes);

    // The bar: 40 % of (52, 65, 87) over the rows, 20 points in from the view's right edge.
    ScrollViewBar* bar = view->getVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    const float barMiddle = 100 + bar->getPositionY() + 0.5f * (300 - 40) * 300 / 1000;
    const float barX = 100 + bar->getPositionX();
    EXPECT_FLOAT_EQ(barX, 480);
    const RGBA under = shot.at(470, int(barMiddle));
    const auto mix = [](std::uint8_t bar, std::uint8_t row) {
        return std::uint8_t(0.4f * float(bar) + 0.6f * float(row) + 0.5f);
    };
    expectPixel(shot, 480, int(barMiddle), RGBA{mix(52, under.r), mix(65, under.g), mix(87, under.b), 255}, 4);
    lift(300, 395);
}

}  // namespace
}  // namespace dk::test
