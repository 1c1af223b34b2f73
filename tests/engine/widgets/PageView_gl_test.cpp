// The page view on the offscreen fixture, frame by frame at a fixed 1/64 s, with fingers put down
// through the GL view and the real event dispatcher and the drag samples timed by a clock the test
// sets: pages sized to the view, flicks that turn a page or settle the nearest one, the current page
// after moves and the first press, the row of dots, clones. A three-page view caught between two
// pages, with its dots, is written as page_view.png.
#include "engine/widgets/PageView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/base/ObjectFactory.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/widgets/PageIndicator.h"
#include "tests/engine/scene/SceneFrameTest.h"
#include "tests/engine/widgets/WidgetTestSupport.h"
#include "tests/support/TouchInput.h"

namespace dk::test {
namespace {

using ui::ListView;
using ui::PageIndicator;
using ui::PageView;
using ui::ScrollView;
using ui::Widget;
using Direction = ScrollView::Direction;

// Lets a test read what the view keeps to itself.
class ProbePageView : public PageView {
public:
    static ProbePageView* create() { return makeWidget<ProbePageView>(); }
    float stopEpsilon() const { return getAutoScrollStopEpsilon(); }
    Widget* createCloneInstance() override { return create(); }
};

const Color4B kPageColours[] = {{200, 70, 60, 255},  {60, 150, 90, 255},  {60, 90, 190, 255},
                                {190, 160, 50, 255}, {140, 70, 170, 255}, {60, 160, 170, 255}};

class PageViewTest : public SceneFrameTest {
protected:
    void SetUp() override {
        SceneFrameTest::SetUp();
        if (HasFatalFailure()) return;
        Director::setClockSource([this] { return _now; });
        ScrollView::setClockSource([this] { return _ms; });
        _view->setCaptureFrames(false);
        _view->setDesignResolutionSize(float(gl().width()), float(gl().height()), ResolutionPolicy::NO_BORDER);

        scene = Scene::create();
        _director->replaceScene(scene);
        freshView();
    }
    // A new view 400 x 300 at (100, 100), so 100-500 x 100-400 on screen, in place of the last.
    void freshView() {
        if (pages) pages->removeFromParent();
        pages = ProbePageView::create();
        ASSERT_NE(pages, nullptr);
        pages->setContentSize(Size(400, 300));
        pages->setPosition(100, 100);
        scene->addChild(pages);
        frame();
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
    void touch(int phase, Vec2 at) {
        dk::test::sendTouch(_view, float(gl().height()), 5, phase >= 2 ? 2 : phase, at.x, at.y);
    }
    // Moves the finger `steps` times by `step`, `ms` apart on the drag clock.
    Vec2 drag(Vec2 at, Vec2 step, int steps, std::int64_t ms) {
        for (int i = 0; i < steps; ++i) {
            _ms += ms;
            at += step;
            touch(1, at);
        }
        return at;
    }

    // `count` pages, each a widget covered by a coloured layer the size of the view.
    void addPages(int count) {
        for (int i = 0; i < count; ++i) {
            Widget* page = Widget::create();
            const Size size = pages->getContentSize();
            page->addChild(LayerColor::create(kPageColours[i % 6], size.width, size.height));
            pages->appendItem(page);
        }
    }
    // Scrolls the page to the centre and lets the scroll end.
    void settleOn(std::ptrdiff_t page) {
        pages->scrollToItem(page);
        frame(80);
        ASSERT_FALSE(pages->isAutoScrolling());
    }
    // Where the page's centre lies along the direction, in the view's own space.
    float centreOf(std::ptrdiff_t page) const {
        Widget* item = pages->getItem(page);
        const Vec2 inner = pages->getInnerContainerPosition();
        if (pages->getDirection() == Direction::VERTICAL)
            return item->getBottomBoundary() + item->getContentSize().height / 2 + inner.y;
        return item->getLeftBoundary() + item->getContentSize().width / 2 + inner.x;
    }
    Vec2 dot(std::size_t i) const { return pages->getIndicator()->getIndexNodes().at(i)->getPosition(); }
    Vec2 marker() const { return pages->getIndicator()->getCurrentIndexNode()->getPosition(); }

    Scene* scene = nullptr;
    ProbePageView* pages = nullptr;
    Director::Clock::time_point _now{};
    std::int64_t _ms = 1000000;
};

TEST_F(PageViewTest, ANewPageViewIsAHorizontalCentreSnappingListWithoutBarsTheFactoryCanMake) {
    EXPECT_EQ(pages->getDescription(), "PageView");
    EXPECT_EQ(pages->getDirection(), Direction::HORIZONTAL);
    EXPECT_EQ(pages->getMagneticType(), ListView::MagneticType::CENTER);
    EXPECT_FALSE(pages->isScrollBarsEnabled());
    EXPECT_EQ(pages->getHorizontalScrollBar(), nullptr);
    EXPECT_EQ(pages->getVerticalScrollBar(), nullptr);
    EXPECT_EQ(pages->getCurrentPageIndex(), -1);
    EXPECT_FALSE(pages->getIndicatorEnabled());
    EXPECT_EQ(pages->getIndicatorPositionAsAnchorPoint(), Vec2(0.5f, 0.1f));
    EXPECT_FLOAT_EQ(pages->stopEpsilon(), 0.001f);
    const ObjectFactory::TypeRecord* record = ObjectFactory::getInstance()->findType("PageView");
    ASSERT_NE(record, nullptr);
    EXPECT_NE(dynamic_cast<PageView*>(record->creator()), nullptr);
}

TEST_F(PageViewTest, EveryPageTakesTheViewsSize) {
    Widget* appended = Widget::create();
    appended->setContentSize(Size(50, 80));
    pages->appendItem(appended);
    EXPECT_EQ(appended->getContentSize(), Size(400, 300)) << "before it is placed";

    Widget* added = Widget::create();
    added->setContentSize(Size(10, 10));
    pages->addChild(added);
    pages->doLayout();
    EXPECT_EQ(added->getContentSize(), Size(400, 300)) << "at the next layout";
    EXPECT_FLOAT_EQ(added->getLeftBoundary(), 400);

    pages->setContentSize(Size(500, 250));
    pages->doLayout();
    for (Widget* page : pages->getItems()) EXPECT_EQ(page->getContentSize(), Size(500, 250));
    EXPECT_EQ(pages->getInnerSize(), Size(1000, 250));
}

TEST_F(PageViewTest, AReleaseTurnsOnePageOnAFastFlickAndSettlesTheNearestOtherwise) {
    const struct {
        const char* what;
        Direction direction;
        std::ptrdiff_t start;
        Vec2 slow;  // dragged first, slowly (3 steps 300 ms apart)
        Vec2 step;  // then 5 steps of this
        std::int64_t ms;  // apart
        std::ptrdiff_t expected;
    } cases[] = {
        {"600 points/s left on page 2 of 5", Direction::HORIZONTAL, 2, {}, {-12, 0}, 20, 3},
        {"600 points/s right on page 2 of 5", Direction::HORIZONTAL, 2, {}, {12, 0}, 20, 1},
        {"600 points/s left on the last page", Direction::HORIZONTAL, 4, {}, {-12, 0}, 20, 4},
        {"600 points/s right on the first page", Direction::HORIZONTAL, 0, {}, {12, 0}, 20, 0},
        {"499 points/s left re-centres", Direction::HORIZONTAL, 2, {}, {-9.98f, 0}, 20, 2},
        {"a slow drag past half a page settles the next", Direction::HORIZONTAL, 2, {-250, 0}, {}, 0, 3},
        {"a flick towards the page already approached", Direction::HORIZONTAL, 2, {-250, 0}, {-6, 0}, 10, 3},
        {"600 points/s up on page 1 of a column", Direction::VERTICAL, 1, {}, {0, 12}, 20, 2},
        {"600 points/s down on page 1 of a column", Direction::VERTICAL, 1, {}, {0, -12}, 20, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pages->removeAllChildren();
        pages->setDirection(c.direction);
        addPages(5);
        settleOn(c.start);
        ASSERT_EQ(pages->getCurrentPageIndex(), c.start);
        ASSERT_NEAR(centreOf(c.start), c.direction == Direction::VERTICAL ? 150 : 200, 1e-3f);

        // From the side the finger moves away from, inside the view.
        const bool vertical = c.direction == Direction::VERTICAL;
        Vec2 at = vertical ? Vec2(300, c.step.y > 0 ? 150 : 350) : Vec2(c.step.x > 0 || c.slow.x > 0 ? 150 : 450, 250);
        touch(0, at);
        if (c.slow != Vec2::ZERO) at = drag(at, c.slow / 3.0f, 3, 300);
        if (c.ms > 0) at = drag(at, c.step, 5, c.ms);
        touch(2, at);
        frame(80);
        EXPECT_FALSE(pages->isAutoScrolling());
        EXPECT_EQ(pages->getCurrentPageIndex(), c.expected);
        EXPECT_NEAR(centreOf(c.expected), vertical ? 150 : 200, 1e-3f) << "settled in the centre";
    }
}

TEST_F(PageViewTest, TheCurrentPageFollowsEveryMoveAndIsTakenAtTheFirstPress) {
    addPages(5);
    frame();
    EXPECT_EQ(pages->getCurrentPageIndex(), -1) << "a layout without dots leaves it";

    touch(0, Vec2(300, 250));
    EXPECT_EQ(pages->getCurrentPageIndex(), 0) << "the first press";
    touch(2, Vec2(300, 250));

    pages->jumpToRight();
    EXPECT_EQ(pages->getCurrentPageIndex(), 4);
    pages->scrollToItem(1);
    std::vector<std::ptrdiff_t> seen;
    for (int i = 0; i < 80; ++i) {
        frame();
        if (seen.empty() || seen.back() != pages->getCurrentPageIndex()) seen.push_back(pages->getCurrentPageIndex());
    }
    EXPECT_EQ(seen, (std::vector<std::ptrdiff_t>{4, 3, 2, 1}));
    pages->scrollToItem(7);  // no such page: nothing
    EXPECT_FALSE(pages->isAutoScrolling());
}

TEST_F(PageViewTest, AFlickAfterThePagesChangedUnseenTurnsFromTheCentrePage) {
    // Without dots nothing updates the stored page on a layout: it can name a page that is gone
    // (or none), and a flick whose only step is the release itself reaches the turn with it.
    const struct {
        const char* what;
        int before;  // pages when the view is first pressed
        std::ptrdiff_t settle;  // page shown before the change
        int removeFromEnd;
        int add;
        float dx;  // the release, 50 ms after the press
        std::ptrdiff_t expected;
    } cases[] = {
        {"first pressed while empty, then pages added", 0, -1, 0, 3, -60, 1},
        {"on page 4, then the last two removed", 5, 4, 2, 0, -60, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        freshView();
        addPages(c.before);
        frame();
        if (c.settle >= 0) settleOn(c.settle);
        touch(0, Vec2(300, 250));
        touch(2, Vec2(300, 250));
        frame(80);  // the release's snap, run out
        for (int i = 0; i < c.removeFromEnd; ++i) pages->removeChild(pages->getItems().back());
        addPages(c.add);
        frame();

        touch(0, Vec2(300, 250));
        _ms += 50;
        touch(2, Vec2(300 + c.dx, 250));
        frame(80);
        EXPECT_EQ(pages->getCurrentPageIndex(), c.expected);
        EXPECT_NEAR(centreOf(c.expected), 200, 1e-3f);
    }
}

TEST_F(PageViewTest, TheDotsFollowThePagesTheCurrentPageAndTheDirection) {
    addPages(5);
    pages->setIndicatorEnabled(true);
    PageIndicator* indicator = pages->getIndicator();
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->getParent(), pages) << "drawn over the pages, not one of them";
    EXPECT_EQ(indicator->getIndexNodes().size(), 5u);
    EXPECT_EQ(indicator->getPosition(), Vec2(200, 30)) << "the view's size times (0.5, 0.1)";

    settleOn(3);
    EXPECT_EQ(marker(), dot(3));

    // Vertical: the dots move to the left middle and run downwards.
    pages->setDirection(Direction::VERTICAL);
    EXPECT_EQ(pages->getIndicatorPositionAsAnchorPoint(), Vec2(0.1f, 0.5f));
    EXPECT_EQ(indicator->getPosition(), Vec2(40, 150));
    EXPECT_EQ(indicator->getDirection(), Direction::VERTICAL);
    for (std::size_t i = 1; i < 5; ++i) {
        EXPECT_FLOAT_EQ(dot(i).x, dot(0).x);
        EXPECT_LT(dot(i).y, dot(i - 1).y);
    }
    frame();
    EXPECT_EQ(marker(), dot(std::size_t(pages->getCurrentPageIndex())));

    // Directions other than the two leave the anchor; horizontal brings the bottom middle back.
    pages->setDirection(Direction::BOTH);
    EXPECT_EQ(pages->getIndicatorPositionAsAnchorPoint(), Vec2(0.1f, 0.5f));
    pages->setDirection(Direction::HORIZONTAL);
    EXPECT_EQ(pages->getIndicatorPositionAsAnchorPoint(), Vec2(0.5f, 0.1f));
    frame();

    // One page fewer: four dots, the marker on the page now current.
    settleOn(2);
    pages->removeChild(pages->getItem(0));
    EXPECT_EQ(indicator->getIndexNodes().size(), 4u);
    frame();
    const std::ptrdiff_t current = pages->getCurrentPageIndex();
    ASSERT_GE(current, 0);
    EXPECT_EQ(pages->getIndex(pages->getCenterItemInCurrentView()), current);
    EXPECT_EQ(marker(), dot(std::size_t(current)));

    // A new size moves the row with it.
    pages->setContentSize(Size(600, 200));
    EXPECT_EQ(indicator->getPosition(), Vec2(300, 20));
    pages->setIndicatorPositionAsAnchorPoint(Vec2(0.5f, 0.9f));
    EXPECT_EQ(indicator->getPosition(), Vec2(300, 180));

    pages->removeAllChildren();
    EXPECT_TRUE(indicator->getIndexNodes().empty());
    EXPECT_FALSE(indicator->getCurrentIndexNode()->isVisible());
    pages->setIndicatorEnabled(false);
    EXPECT_EQ(pages->getIndicator(), nullptr);
}

TEST_F(PageViewTest, ACloneTakesThePageStateButNotTheDots) {
    addPages(3);
    int events = 0;
    pages->setEventCallback([&](Ref*, int) { ++events; });
    pages->setIndicatorEnabled(true);
    pages->setIndicatorPositionAsAnchorPoint(Vec2(0.3f, 0.7f));
    settleOn(2);
    touch(0, Vec2(300, 250));
    touch(2, Vec2(300, 250));
    frame(80);

    auto* copy = dynamic_cast<ProbePageView*>(pages->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDescription(), "PageView");
    EXPECT_EQ(copy->getItems().size(), 3u);
    EXPECT_EQ(copy->getCurrentPageIndex(), 2);
    EXPECT_EQ(copy->getIndicatorPositionAsAnchorPoint(), Vec2(0.3f, 0.7f));
    EXPECT_FLOAT_EQ(copy->stopEpsilon(), 0.001f);
    EXPECT_FALSE(copy->getIndicatorEnabled());
    ASSERT_TRUE(copy->getEventCallback());
    const int before = events;
    copy->getEventCallback()(copy, 0);
    EXPECT_EQ(events, before + 1);
}

TEST_F(PageViewTest, AThreePageViewCaughtBetweenTwoPagesOnScreen) {
    LayerColor* backdrop = LayerColor::create(Color4B(30, 30, 36, 255));
    scene->addChild(backdrop, -1);
    pages->setContentSize(Size(600, 400));
    pages->setPosition(450, 175);
    addPages(3);
    // A lighter square in the middle of each page shows where one page ends and the next begins.
    for (Widget* page : pages->getItems()) {
        LayerColor* square = LayerColor::create(Color4B(235, 235, 225, 255), 160, 160);
        square->setPosition(220, 120);
        page->addChild(square);
    }
    pages->setIndicatorEnabled(true);
    frame();
    // 40 % along: page 0's right fifth and page 1's left four fifths are in view.
    pages->jumpToPercentHorizontal(40);
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);

    _view->setCaptureFrames(true);
    const Frame& shown = nextFrame();
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shown.writePng("page_view.png"));

    const Color4B first = kPageColours[0], second = kPageColours[1];
    const auto faint = [](GLubyte under) { return GLubyte(std::lround(under * (1 - 76 / 255.0) + 76)); };
    // The row of dots: centre at (450 + 300, 175 + 40 + 16), dots 38 apart, the marker on dot 1.
    const PixelProbe probes[] = {
        {"page 0 at the left", 460, 300, RGBA{first.r, first.g, first.b, 255}},
        {"page 1", 700, 500, RGBA{second.r, second.g, second.b, 255}},
        {"page 1's square", 850, 375, RGBA{235, 235, 225, 255}},
        {"the marker", 750, 231, RGBA{255, 255, 255, 255}},
        {"dot 0", 712, 231, RGBA{faint(second.r), faint(second.g), faint(second.b), 255}},
        {"dot 2", 788, 231, RGBA{faint(second.r), faint(second.g), faint(second.b), 255}},
        {"between the dots", 731, 231, RGBA{second.r, second.g, second.b, 255}},
        {"outside the view", 300, 375, RGBA{30, 30, 36, 255}},
    };
    expectPixels(shown, probes, 3);
}

TEST_F(PageViewTest, AWheelStepTurnsOnePage) {
    addPages(4);
    frame();
    const auto wheel = [this](float stepsX, float stepsY) {
        _view->handleMouseScroll(300, float(gl().height()) - 250, stepsX, stepsY);
    };
    // Down turns to the next page, up to the one before.
    wheel(0, -1);
    frame(80);
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
    wheel(0, 1);
    frame(80);
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    // Two steps in quick succession turn two pages; right counts as down.
    wheel(1, 0);
    frame(2);
    wheel(0, -1);
    frame(80);
    EXPECT_EQ(pages->getCurrentPageIndex(), 2);
    // A touchpad's fractions turn a page once they make a whole step.
    wheel(0, -0.5f);
    frame(80);
    EXPECT_EQ(pages->getCurrentPageIndex(), 2);
    wheel(0, -0.5f);
    frame(80);
    EXPECT_EQ(pages->getCurrentPageIndex(), 3);
    // Past the last page there is none to turn to.
    wheel(0, -1);
    frame(80);
    EXPECT_EQ(pages->getCurrentPageIndex(), 3);
    EXPECT_NEAR(pages->getInnerContainerPosition().x, -1200, 0.5f);
}

}  // namespace
}  // namespace dk::test
