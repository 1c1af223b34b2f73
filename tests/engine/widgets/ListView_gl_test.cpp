// The list view on the offscreen fixture, frame by frame at a fixed 1/64 s, with fingers put down
// through the GL view and the real event dispatcher and the drag samples timed by a clock the test
// sets: the inner length, gravity, the empty list, scrolling to an item, the nearest item, the
// selection and its events, magnets after a release and after a flick, plain nodes, clones. A
// list with its centre item snapped into place is written as list_view.png.
#include "engine/widgets/ListView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/base/ObjectFactory.h"
#include "engine/core/base/RefPtr.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/LinearLayoutParameter.h"
#include "tests/engine/scene/SceneFrameTest.h"
#include "tests/engine/widgets/WidgetTestSupport.h"
#include "tests/support/TouchInput.h"

namespace dk::test {
namespace {

using ui::Layout;
using ui::ListView;
using ui::ScrollView;
using ui::Widget;
using Magnet = ListView::MagneticType;
using Selection = ListView::EventType;

// The older listener form, told selection events as numbers.
class LegacyListener : public Ref {
public:
    void onEvent(Ref* sender, int event) {
        (void)sender;
        numbers.push_back(event);
    }
    std::vector<int> numbers;
};

class ListViewTest : public SceneFrameTest {
protected:
    // The list: 200 x 100 at (100, 100), so 100-300 x 100-200 on screen.
    void SetUp() override {
        SceneFrameTest::SetUp();
        if (HasFatalFailure()) return;
        Director::setClockSource([this] { return _now; });
        ScrollView::setClockSource([this] { return _ms; });
        _view->setCaptureFrames(false);
        _view->setDesignResolutionSize(float(gl().width()), float(gl().height()), ResolutionPolicy::NO_BORDER);

        scene = Scene::create();
        list = ListView::create();
        ASSERT_NE(list, nullptr);
        list->setContentSize(Size(200, 100));
        list->setPosition(100, 100);
        scene->addChild(list);
        _director->replaceScene(scene);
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
    void touch(int phase, float x, float y) {
        dk::test::sendTouch(_view, float(gl().height()), 3, phase >= 2 ? 2 : phase, x, y);
    }
    // Moves the finger by (0, dy) in `steps` equal moves, `ms` apart on the drag clock.
    Vec2 drag(Vec2 at, float dy, int steps, std::int64_t ms) {
        for (int i = 0; i < steps; ++i) {
            _ms += ms;
            at.y += dy / float(steps);
            touch(1, at.x, at.y);
        }
        return at;
    }

    // `count` rows of the size, each a widget drawn as a coloured block.
    std::vector<Widget*> addRows(int count, Size size, bool touchable = false) {
        std::vector<Widget*> rows;
        for (int i = 0; i < count; ++i) {
            Widget* row = Widget::create();
            row->setContentSize(size);
            row->setTouchEnabled(touchable);
            const GLubyte shade = GLubyte(i % 2 ? 200 : 90);
            row->addChild(LayerColor::create(Color4B(shade, GLubyte(255 - shade), 120, 255), size.width, size.height));
            list->appendItem(row);
            rows.push_back(row);
        }
        return rows;
    }

    float innerY() const { return list->getInnerContainerPosition().y; }
    // Where the item's point at `anchor` lies in the list's own space.
    Vec2 inView(Widget* item, Vec2 anchor) const {
        const Size& s = item->getContentSize();
        return Vec2(item->getLeftBoundary() + s.width * anchor.x, item->getBottomBoundary() + s.height * anchor.y) +
            list->getInnerContainerPosition();
    }

    Scene* scene = nullptr;
    ListView* list = nullptr;
    Director::Clock::time_point _now{};
    std::int64_t _ms = 1000000;
};

TEST_F(ListViewTest, ANewListIsAVerticalItemListTheFactoryCanMake) {
    EXPECT_EQ(list->getDescription(), "ListView");
    EXPECT_TRUE(list->isTouchEnabled());
    EXPECT_EQ(list->getDirection(), ScrollView::Direction::VERTICAL);
    EXPECT_EQ(list->getInnerContainer()->getLayoutType(), Layout::Type::VERTICAL);
    EXPECT_EQ(list->getGravity(), ListView::Gravity::CENTER_VERTICAL);
    EXPECT_EQ(list->getMagneticType(), Magnet::NONE);
    EXPECT_TRUE(list->getMagneticAllowedOutOfBoundary());
    EXPECT_FLOAT_EQ(list->getItemSpacing(), 0);
    EXPECT_FLOAT_EQ(list->getScrollDuration(), 1);
    EXPECT_EQ(list->getCurSelectedIndex(), -1);
    EXPECT_EQ(list->getItemTemplate(), nullptr);
    const ObjectFactory::TypeRecord* record = ObjectFactory::getInstance()->findType("ListView");
    ASSERT_NE(record, nullptr);
    EXPECT_NE(dynamic_cast<ListView*>(record->creator()), nullptr);

    // Direction changes reach the inner container's layout; NONE and BOTH leave it.
    list->setDirection(ScrollView::Direction::HORIZONTAL);
    EXPECT_EQ(list->getInnerContainer()->getLayoutType(), Layout::Type::HORIZONTAL);
    list->setDirection(ScrollView::Direction::NONE);
    EXPECT_EQ(list->getDirection(), ScrollView::Direction::NONE);
    EXPECT_EQ(list->getInnerContainer()->getLayoutType(), Layout::Type::HORIZONTAL);
    list->setDirection(ScrollView::Direction(7));
    EXPECT_EQ(list->getDirection(), ScrollView::Direction::NONE) << "an unknown direction is ignored";

    // The template is kept; null does not clear it.
    Widget* model = Widget::create();
    list->setItemTemplate(model);
    list->setItemTemplate(nullptr);
    EXPECT_EQ(list->getItemTemplate(), model);
}

TEST_F(ListViewTest, TheInnerLengthIsTheItemsAndTheirMarginsRaisedToTheView) {
    const struct {
        ScrollView::Direction direction;
        float viewLength;
        float inner;
    } cases[] = {
        {ScrollView::Direction::VERTICAL, 100, 130},
        {ScrollView::Direction::VERTICAL, 300, 300},
        {ScrollView::Direction::HORIZONTAL, 100, 130},
        {ScrollView::Direction::HORIZONTAL, 300, 300},
    };
    for (const auto& c : cases) {
        const bool vertical = c.direction == ScrollView::Direction::VERTICAL;
        SCOPED_TRACE(std::string(vertical ? "vertical " : "horizontal ") + std::to_string(int(c.viewLength)));
        list->removeAllChildren();
        list->setDirection(c.direction);
        list->setContentSize(vertical ? Size(200, c.viewLength) : Size(c.viewLength, 200));
        list->setItemSpacing(5);
        const std::vector<Widget*> rows = addRows(3, Size(40, 40));
        list->doLayout();
        const Size inner = list->getInnerSize();
        EXPECT_FLOAT_EQ(vertical ? inner.height : inner.width, c.inner);
        EXPECT_FLOAT_EQ(vertical ? inner.width : inner.height, 200) << "the view's breadth";
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(rows[i]->getLocalZOrder(), i);
            if (vertical) {
                EXPECT_FLOAT_EQ(rows[i]->getTopBoundary(), c.inner - 45.0f * float(i)) << "top down, 5 apart";
            } else {
                EXPECT_FLOAT_EQ(rows[i]->getLeftBoundary(), 45.0f * float(i)) << "left to right, 5 apart";
            }
        }
    }
}

TEST_F(ListViewTest, AnEmptyListHasNoLengthOfItsOwnAndTakesTheViewsSize) {
    list->setItemSpacing(5);
    list->doLayout();
    EXPECT_EQ(list->getInnerSize(), Size(200, 100));

    // Emptied again after holding more than the view.
    addRows(6, Size(200, 40));
    list->doLayout();
    EXPECT_FLOAT_EQ(list->getInnerSize().height, 265);
    list->removeAllChildren();
    EXPECT_TRUE(list->getItems().empty());
    list->doLayout();
    EXPECT_EQ(list->getInnerSize(), Size(200, 100));
}

TEST_F(ListViewTest, GravityAlignsItemsAcrossTheDirection) {
    const struct {
        ScrollView::Direction direction;
        ListView::Gravity gravity;
        float edge;  // left boundary of vertical items, bottom boundary of horizontal ones
    } cases[] = {
        {ScrollView::Direction::VERTICAL, ListView::Gravity::LEFT, 0},
        {ScrollView::Direction::VERTICAL, ListView::Gravity::RIGHT, 120},
        {ScrollView::Direction::VERTICAL, ListView::Gravity::CENTER_HORIZONTAL, 60},
        {ScrollView::Direction::HORIZONTAL, ListView::Gravity::TOP, 60},
        {ScrollView::Direction::HORIZONTAL, ListView::Gravity::BOTTOM, 0},
        {ScrollView::Direction::HORIZONTAL, ListView::Gravity::CENTER_VERTICAL, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.gravity));
        list->removeAllChildren();
        list->setDirection(c.direction);
        list->setGravity(c.gravity);
        const std::vector<Widget*> rows = addRows(2, Size(80, 40));
        list->doLayout();
        for (Widget* row : rows) {
            EXPECT_FLOAT_EQ(
                c.direction == ScrollView::Direction::VERTICAL ? row->getLeftBoundary() : row->getBottomBoundary(),
                c.edge);
        }
    }
}

TEST_F(ListViewTest, ScrollingToAnItemOutOfRangeDoesNothing) {
    addRows(10, Size(200, 40));
    frame();
    const float top = innerY();
    for (std::ptrdiff_t index : {std::ptrdiff_t(-1), std::ptrdiff_t(10), std::ptrdiff_t(1000)}) {
        SCOPED_TRACE(index);
        list->scrollToItem(index, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
        EXPECT_FALSE(list->isAutoScrolling());
        frame(70);
        EXPECT_FLOAT_EQ(innerY(), top);
    }
    // Item 5's centre comes to the view's centre after the scroll time.
    list->scrollToItem(5, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
    EXPECT_TRUE(list->isAutoScrolling());
    frame(64);
    EXPECT_NEAR(inView(list->getItem(5), Vec2(0.5f, 0.5f)).y, 50, 1e-3f);
    EXPECT_EQ(list->getCenterItemInCurrentView(), list->getItem(5));
    EXPECT_EQ(list->getItem(-1), nullptr);
    EXPECT_EQ(list->getItem(10), nullptr);
}

TEST_F(ListViewTest, TheClosestItemIsTheOneALinearScanFinds) {
    // Equal rows with a margin: the binary search must agree with looking at every item.
    list->setItemSpacing(7);
    addRows(23, Size(150, 33));
    list->doLayout();
    const Vec2 anchors[] = {Vec2(0.5f, 0.5f), Vec2(0, 1), Vec2(0.5f, 0)};
    for (const Vec2& anchor : anchors) {
        for (float y = -100; y <= 1100; y += 3.7f) {
            const Vec2 target(40 + y / 50, y);
            float bestDistance = std::numeric_limits<float>::max();
            for (Widget* item : list->getItems()) {
                const Size& s = item->getContentSize();
                const Vec2 at(item->getLeftBoundary() + s.width * anchor.x,
                              item->getBottomBoundary() + s.height * anchor.y);
                bestDistance = std::min(bestDistance, target.distance(at));
            }
            Widget* found = list->getClosestItemToPosition(target, anchor);
            ASSERT_NE(found, nullptr);
            const Size& s = found->getContentSize();
            const Vec2 at(found->getLeftBoundary() + s.width * anchor.x,
                          found->getBottomBoundary() + s.height * anchor.y);
            // Ties may go either way; the distance may not.
            EXPECT_FLOAT_EQ(target.distance(at), bestDistance)
                << "y " << y << " anchor " << anchor.x << "," << anchor.y;
        }
    }
    list->removeAllChildren();
    EXPECT_EQ(list->getClosestItemToPosition(Vec2(0, 0), Vec2(0.5f, 0.5f)), nullptr);
}

TEST_F(ListViewTest, RemovingItemsShiftsOrClearsTheSelection) {
    // Six 40-point rows from the view's top down: item 2 spans 80-120 on screen, so a press and
    // lift 10 points above the view's bottom selects it.
    const std::vector<Widget*> rows = addRows(6, Size(200, 40), true);
    frame();
    touch(0, 200, 110);
    touch(2, 200, 110);
    const std::ptrdiff_t picked = list->getCurSelectedIndex();
    ASSERT_EQ(picked, 2);

    // A widget that is no item, and a plain node, change nothing.
    Widget* stranger = Widget::create();
    list->removeChild(stranger);
    Node* plain = Node::create();
    list->addChild(plain);
    list->removeChild(plain);
    EXPECT_EQ(list->getCurSelectedIndex(), picked);

    // An item after the selection leaves it; one before moves it down; the selected clears it.
    list->removeChild(rows[5]);
    EXPECT_EQ(list->getCurSelectedIndex(), picked);
    list->removeChild(rows[0]);
    EXPECT_EQ(list->getCurSelectedIndex(), picked - 1);
    EXPECT_EQ(list->getIndex(rows[std::size_t(picked)]), picked - 1);
    list->removeChild(rows[std::size_t(picked)]);
    EXPECT_EQ(list->getCurSelectedIndex(), -1);
    EXPECT_EQ(list->getItems().size(), 3u);
    EXPECT_EQ(list->getIndex(rows[0]), -1);
    EXPECT_EQ(list->getIndex(nullptr), -1);
}

TEST_F(ListViewTest, AnItemRemovedThroughTheInnerContainerLeavesTheItems) {
    // Five 40-point rows from the view's top down: item 1 spans 120-160 on screen and is selected.
    const std::vector<Widget*> rows = addRows(5, Size(200, 40), true);
    frame();
    touch(0, 200, 140);
    touch(2, 200, 140);
    ASSERT_EQ(list->getCurSelectedIndex(), 1);

    // Each way an item can leave without the list being asked. The first row is kept for later.
    const RefPtr<Widget> kept(rows[0]);
    rows[0]->removeFromParent();
    list->getInnerContainer()->removeChild(rows[2]);
    EXPECT_EQ(list->getItems().size(), 3u);
    EXPECT_EQ(list->getIndex(rows[0]), -1);
    EXPECT_EQ(list->getIndex(rows[2]), -1);
    EXPECT_EQ(list->getItem(0), rows[1]);
    EXPECT_EQ(list->getItem(1), rows[3]);
    EXPECT_EQ(list->getCurSelectedIndex(), 0) << "the selection follows its item";

    // The inner length and the closest-item search count only what is left.
    list->doLayout();
    EXPECT_FLOAT_EQ(list->getInnerSize().height, 120);
    for (std::size_t i : {std::size_t(1), std::size_t(3), std::size_t(4)}) {
        SCOPED_TRACE(i);
        const Vec2 centre(rows[i]->getLeftBoundary() + 100, rows[i]->getBottomBoundary() + 20);
        EXPECT_EQ(list->getClosestItemToPosition(centre, Vec2(0.5f, 0.5f)), rows[i]);
    }

    // Emptying the container empties the list; a removed row may join another list.
    list->getInnerContainer()->removeAllChildren();
    EXPECT_TRUE(list->getItems().empty());
    EXPECT_EQ(list->getCurSelectedIndex(), -1);
    EXPECT_EQ(list->getClosestItemToPosition(Vec2(0, 0), Vec2(0.5f, 0.5f)), nullptr);
    ListView* other = ListView::create();
    other->appendItem(rows[0]);
    EXPECT_EQ(other->getItems().size(), 1u);
    EXPECT_TRUE(list->getItems().empty());
}

TEST_F(ListViewTest, ASelectionIsReportedToEveryListener) {
    // A row with a button inside: a touch on the button selects the row holding it.
    const std::vector<Widget*> rows = addRows(2, Size(200, 50), true);
    Widget* button = Widget::create();
    button->setContentSize(Size(60, 30));
    button->setPosition(Vec2(150, 25));
    button->setTouchEnabled(true);
    rows[1]->addChild(button);
    frame();

    std::vector<Selection> heard;
    list->addEventListener([&](Ref* sender, Selection e) {
        EXPECT_EQ(sender, list);
        heard.push_back(e);
    });
    std::vector<int> widgetEvents;
    list->setEventCallback([&](Ref*, int e) { widgetEvents.push_back(e); });
    auto legacy = dk::RefPtr<LegacyListener>::adopt(new LegacyListener());
    list->setListViewEventTarget(legacy, static_cast<ListView::ListViewEventSelector>(&LegacyListener::onEvent));

    // The second row is 100-150 x 100-150 on screen; its button 220-280 x 110-140.
    touch(0, 250, 125);
    EXPECT_EQ(list->getCurSelectedIndex(), 1);
    touch(2, 250, 125);
    EXPECT_EQ(heard, (std::vector<Selection>{Selection::ON_SELECTED_ITEM_START, Selection::ON_SELECTED_ITEM_END}));
    EXPECT_EQ(widgetEvents, (std::vector<int>{0, 1}));
    EXPECT_EQ(legacy->numbers, (std::vector<int>{0, 1}));

    // The first row, then a lift after the finger left it: selected, but no end event.
    heard.clear();
    touch(0, 150, 175);
    EXPECT_EQ(list->getCurSelectedIndex(), 0);
    touch(1, 150, 400);
    touch(2, 150, 400);
    EXPECT_EQ(heard, (std::vector<Selection>{Selection::ON_SELECTED_ITEM_START}));

    // With the list's touch off nothing is selected.
    list->setTouchEnabled(false);
    touch(0, 250, 125);
    touch(2, 250, 125);
    EXPECT_EQ(list->getCurSelectedIndex(), 0);
    list->setListViewEventTarget(nullptr, nullptr);
}

TEST_F(ListViewTest, CentreMagnetsSnapTheNearestItemToTheCentreOverOneSecond) {
    // At the top the centre line crosses item 1, 10 points off its centre.
    addRows(12, Size(200, 40));
    list->setMagneticType(Magnet::CENTER);
    EXPECT_TRUE(list->isAutoScrolling()) << "setting the magnets snaps at once";
    frame(64);
    EXPECT_NEAR(inView(list->getItem(1), Vec2(0.5f, 0.5f)).y, 50, 1e-3f);

    // A slow drag up by 87 points: no flick, so the release snaps item 3 (7 points off).
    touch(0, 200, 105);
    const Vec2 at = drag(Vec2(200, 105), 87, 3, 300);
    touch(2, at.x, at.y);
    ASSERT_TRUE(list->isAutoScrolling());
    Widget* nearest = list->getCenterItemInCurrentView();
    ASSERT_NE(nearest, nullptr);
    EXPECT_EQ(list->getIndex(nearest), 3);
    frame(32);
    EXPECT_GT(std::fabs(inView(nearest, Vec2(0.5f, 0.5f)).y - 50), 1e-3f) << "not there after half a second";
    frame(32);
    EXPECT_NEAR(inView(nearest, Vec2(0.5f, 0.5f)).y, 50, 1e-3f);
    EXPECT_FALSE(list->isAutoScrolling());

    // A gentle flick (15 points in 0.3 s) would coast 35 points and stop 10 past item 4's centre;
    // the magnets make it end on that centre.
    touch(0, 200, 105);
    const Vec2 flicked = drag(Vec2(200, 105), 15, 3, 100);
    touch(2, flicked.x, flicked.y);
    ASSERT_TRUE(list->isAutoScrolling());
    frame(200);
    EXPECT_FALSE(list->isAutoScrolling());
    EXPECT_NEAR(inView(list->getItem(4), Vec2(0.5f, 0.5f)).y, 50, 1e-3f);
}

TEST_F(ListViewTest, WithoutMagnetsTheFirstItemStopsAtTheTop) {
    // The widened boundary is what lets a centre magnet bring the first item down to the centre.
    const struct {
        Magnet magnet;
        float centreY;  // of item 0 in the view after scrolling it to the centre
    } cases[] = {{Magnet::NONE, 80}, {Magnet::TOP, 80}, {Magnet::CENTER, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.magnet));
        list->removeAllChildren();
        list->setMagneticType(Magnet::NONE);
        addRows(8, Size(200, 40));
        list->jumpToBottom();
        list->setMagneticType(c.magnet);
        frame(70);
        list->scrollToItem(0, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
        frame(70);
        EXPECT_NEAR(inView(list->getItem(0), Vec2(0.5f, 0.5f)).y, c.centreY, 1e-3f);
    }
}

TEST_F(ListViewTest, BothEndMagnetsEndAFlickUpwardsWithAnItemOnTheBottomEdge) {
    // 37-point rows: a flick's natural end almost never lines a row up with an edge.
    const struct {
        Magnet magnet;
        bool onEdge;
    } cases[] = {{Magnet::NONE, false}, {Magnet::BOTH_END, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.magnet));
        list->removeAllChildren();
        list->setMagneticType(Magnet::NONE);
        addRows(30, Size(200, 37));
        list->jumpToTop();
        list->setMagneticType(c.magnet);
        frame(70);
        const float before = innerY();
        touch(0, 200, 120);
        const Vec2 at = drag(Vec2(200, 120), 50, 5, 16);
        touch(2, at.x, at.y);
        ASSERT_TRUE(list->isAutoScrolling()) << "a flick";
        frame(260);
        EXPECT_GT(innerY(), before + 100) << "the content went up";
        bool edge = false;
        for (Widget* item : list->getItems()) {
            if (std::fabs(inView(item, Vec2(0.5f, 0)).y) < 1e-3f) edge = true;
        }
        EXPECT_EQ(edge, c.onEdge);
    }
}

TEST_F(ListViewTest, APlainNodeIsDrawnButIsNoItem) {
    list->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    list->setBackGroundColor(Color3B(20, 20, 30));
    addRows(2, Size(200, 30));
    LayerColor* marker = LayerColor::create(Color4B(255, 255, 0, 255), 20, 20);
    marker->setPosition(10, 5);
    list->addChild(marker);
    EXPECT_EQ(list->getItems().size(), 2u);
    EXPECT_EQ(list->getChildCount(), 3u);
    EXPECT_EQ(marker->getParent(), list->getInnerContainer());
    list->doLayout();
    EXPECT_FLOAT_EQ(list->getInnerSize().height, 100) << "only the items are measured";
    EXPECT_FLOAT_EQ(list->getItem(1)->getTopBoundary(), 70) << "the node takes no place in the column";

    _view->setCaptureFrames(true);
    const Frame& shown = nextFrame();
    ASSERT_FALSE(shown.empty());
    expectPixel(shown, 120, 115, RGBA{255, 255, 0, 255});  // the marker, in the inner container's corner
    expectPixel(shown, 150, 185, RGBA{90, 165, 120, 255});  // the first row
    expectPixel(shown, 150, 125, RGBA{20, 20, 30, 255});  // background below the rows
}

TEST_F(ListViewTest, ACloneCopiesItemsSpacingAndGravityButNotTheMagnets) {
    list->setItemSpacing(4);
    list->setGravity(ListView::Gravity::RIGHT);
    list->setMagneticType(Magnet::CENTER);
    Widget* model = Widget::create();
    list->setItemTemplate(model);
    const std::vector<Widget*> rows = addRows(3, Size(120, 40));
    rows[1]->setName("middle");

    auto* copy = dynamic_cast<ListView*>(list->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->getItemSpacing(), 4);
    EXPECT_EQ(copy->getGravity(), ListView::Gravity::RIGHT);
    EXPECT_EQ(copy->getMagneticType(), Magnet::NONE);
    EXPECT_EQ(copy->getItemTemplate(), model);
    ASSERT_EQ(copy->getItems().size(), 3u);
    EXPECT_EQ(copy->getItem(1)->getName(), "middle");
    EXPECT_NE(copy->getItem(1), rows[1]);
    copy->doLayout();
    EXPECT_FLOAT_EQ(copy->getInnerSize().height, 128);
    EXPECT_FLOAT_EQ(copy->getItem(2)->getRightBoundary(), 200);
}

TEST_F(ListViewTest, AListSnappedOnItsCentreItemOnScreen) {
    list->setContentSize(Size(300, 230));
    list->setPosition(600, 260);
    list->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    list->setBackGroundColor(Color3B(25, 30, 40));
    list->setItemSpacing(6);
    list->setGravity(ListView::Gravity::CENTER_HORIZONTAL);
    addRows(15, Size(260, 40));
    // A white band across the view's centre line: the snapped item sits on it.
    LayerColor* line = LayerColor::create(Color4B(255, 255, 255, 255), 300, 2);
    line->setPosition(600, 260 + 114);
    scene->addChild(line, 5);
    list->setMagneticType(Magnet::CENTER);
    frame(70);
    list->scrollToItem(7, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
    frame(70);
    Widget* centre = list->getCenterItemInCurrentView();
    EXPECT_EQ(list->getIndex(centre), 7);
    _view->setCaptureFrames(true);
    const Frame& shown = nextFrame();
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shown.writePng("list_view.png"));
    expectPixel(shown, 750, 375 + 10, RGBA{200, 55, 120, 255});  // item 7 above the line
    expectPixel(shown, 750, 375 - 10, RGBA{200, 55, 120, 255});  // and below it
    expectPixel(shown, 610, 375 + 22, RGBA{25, 30, 40, 255});  // the margin beside the row
}

}  // namespace
}  // namespace dk::test
