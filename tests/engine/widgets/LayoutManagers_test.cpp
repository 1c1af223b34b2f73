// The three layout managers: columns and rows with gravity and margins, relative placement against
// the layout and against named siblings over several passes, and the children they leave alone.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LinearLayoutParameter.h"
#include "engine/widgets/RelativeLayoutParameter.h"
#include "tests/engine/widgets/WidgetTestSupport.h"

namespace dk::test {
namespace {

using ui::LinearLayoutParameter;
using ui::Margin;
using ui::RelativeLayoutParameter;
using ui::Widget;
using Gravity = LinearLayoutParameter::LinearGravity;
using Align = RelativeLayoutParameter::RelativeAlign;
using Arrangement = ui::Layout::Type;

// Layouts and widgets are created autoreleased and never attached to a scene; TearDown clears the
// pool after each test.
class LayoutManagersTest : public ::testing::Test {
protected:
    void TearDown() override { AutoreleasePoolManager::getInstance()->getCurrentPool()->clear(); }

    static ui::Layout* layoutOf(Arrangement arrangement, const Size& size) {
        ui::Layout* layout = ui::Layout::create();
        layout->setLayoutType(arrangement);
        layout->setContentSize(size);
        return layout;
    }
    // A child widget of the layout, parked at (7, 7) so that a widget left alone is easy to see.
    static Widget* child(ui::Layout* layout, const Size& size, const Vec2& anchor) {
        Widget* w = Widget::create();
        w->setContentSize(size);
        w->setAnchorPoint(anchor);
        w->setPosition(7, 7);
        layout->addChild(w);
        return w;
    }
    // Sets a new parameter each call, so calling it again on a widget replaces its gravity and
    // margin before the next layout.
    static LinearLayoutParameter* linear(Widget* w, Gravity gravity = Gravity::NONE, const Margin& margin = {}) {
        LinearLayoutParameter* p = LinearLayoutParameter::create();
        p->setGravity(gravity);
        p->setMargin(margin);
        w->setLayoutParameter(p);
        return p;
    }
    // name is the widget's own name for siblings to refer to, to is the sibling it is placed
    // against; both default to empty.
    static RelativeLayoutParameter* relative(Widget* w, Align align, const std::string& name = "",
                                             const std::string& to = "", const Margin& margin = {}) {
        RelativeLayoutParameter* p = RelativeLayoutParameter::create();
        p->setAlign(align);
        p->setRelativeName(name);
        p->setRelativeToWidgetName(to);
        p->setMargin(margin);
        w->setLayoutParameter(p);
        return p;
    }
    // The layout gives every widget child a parameter of the kind it reads; a parameter of no kind
    // made current afterwards leaves the widget with nothing any manager understands.
    static void unplaced(Widget* w) { w->setLayoutParameter(ui::LayoutParameter::create()); }
    static void expectAt(const Node* n, float x, float y) {
        // Positions are compared with a tolerance of 1e-4 to allow for float arithmetic.
        EXPECT_NEAR(n->getPosition().x, x, 1e-4f);
        EXPECT_NEAR(n->getPosition().y, y, 1e-4f);
    }
};

TEST_F(LayoutManagersTest, AColumnStacksFromTheTopDown) {
    ui::Layout* column = layoutOf(Arrangement::VERTICAL, Size(50, 100));
    Widget* first = child(column, Size(30, 20), Vec2::ZERO);
    Widget* second = child(column, Size(30, 20), Vec2::ZERO);
    linear(first);
    linear(second);
    // Every test calls forceDoLayout so that a layout runs each time, even after a parameter
    // change alone.
    column->forceDoLayout();
    // Anchors are at zero and the column is 100 high: the first widget's top is at 100, so y = 80,
    // and the second follows at 60.
    expectAt(first, 0, 80);
    expectAt(second, 0, 60);

    // Margins: the top one pushes its own widget down, the bottom one every widget after it.
    linear(first, Gravity::NONE, Margin(3, 5, 0, 10));
    column->forceDoLayout();
    // Margin(3, 5, 0, 10) is left, top, right, bottom: x = 3, y = 100 - 5 - 20 = 75, and the
    // second is pushed down by 10 to 75 - 10 - 20 = 45.
    expectAt(first, 3, 75);
    expectAt(second, 0, 45);
    EXPECT_EQ(first->getContentSize(), Size(30, 20)) << "managers never resize";
}

TEST_F(LayoutManagersTest, ColumnGravityPicksTheHorizontalPlace) {
    const struct {
        Gravity gravity;
        float x;
    } cases[] = {
        {Gravity::NONE, 20},
        {Gravity::LEFT, 20},
        {Gravity::TOP, 20},
        {Gravity::BOTTOM, 20},
        {Gravity::CENTER_VERTICAL, 20},
        {Gravity::RIGHT, 180},  // right edge on the layout's
        {Gravity::CENTER_HORIZONTAL, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.gravity));
        ui::Layout* column = layoutOf(Arrangement::VERTICAL, Size(200, 100));
        Widget* w = child(column, Size(40, 20), Vec2(0.5f, 0.5f));
        linear(w, c.gravity, Margin(3, 0, 0, 0));
        column->forceDoLayout();
        // Every case sits on the top: 100 - half of 20 = 90; only x varies with gravity, plus the
        // left margin.
        expectAt(w, c.x + 3, 90);
    }
}

TEST_F(LayoutManagersTest, ARowFollowsEachRightEdgeAndMargin) {
    ui::Layout* row = layoutOf(Arrangement::HORIZONTAL, Size(300, 40));
    Widget* items[3];
    for (Widget*& w : items) {
        w = child(row, Size(30, 20), Vec2::ZERO);
        linear(w);
    }
    row->forceDoLayout();
    // Top-aligned in a 40 high row with anchor zero: y = 40 - 20 = 20; each x follows the previous
    // right edge.
    expectAt(items[0], 0, 20);
    expectAt(items[1], 30, 20);
    expectAt(items[2], 60, 20);

    linear(items[0], Gravity::NONE, Margin(0, 0, 10, 0));
    row->forceDoLayout();
    expectAt(items[0], 0, 20);
    // The first widget's right margin 10 moves the second to 30 + 10 = 40 and the third to 40 + 30
    // = 70.
    expectAt(items[1], 40, 20);
    expectAt(items[2], 70, 20);

    // A left margin moves its own widget and everything after it.
    linear(items[1], Gravity::NONE, Margin(5, 0, 0, 0));
    row->forceDoLayout();
    // The second's left margin 5 moves it to 40 + 5 = 45 and the third to 45 + 30 = 75.
    expectAt(items[1], 45, 20);
    expectAt(items[2], 75, 20);
}

TEST_F(LayoutManagersTest, RowGravityPicksTheVerticalPlace) {
    const struct {
        Gravity gravity;
        float y;
    } cases[] = {
        {Gravity::CENTER_VERTICAL, 50},
        {Gravity::BOTTOM, 10},
        {Gravity::NONE, 90},
        {Gravity::TOP, 90},
        {Gravity::LEFT, 90},
        {Gravity::RIGHT, 90},
        {Gravity::CENTER_HORIZONTAL, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.gravity));
        ui::Layout* row = layoutOf(Arrangement::HORIZONTAL, Size(300, 100));
        Widget* w = child(row, Size(20, 20), Vec2(0.5f, 0.5f));
        linear(w, c.gravity, Margin(0, 5, 0, 0));
        row->forceDoLayout();
        // x is half the width, 10; every expected y loses the top margin 5, so BOTTOM ends at 10 -
        // 5 = 5.
        expectAt(w, 10, c.y - 5);
    }
}

TEST_F(LayoutManagersTest, RowsAndColumnsLeaveChildrenWithoutALinearParameterAlone) {
    for (Arrangement arrangement : {Arrangement::HORIZONTAL, Arrangement::VERTICAL}) {
        SCOPED_TRACE(arrangement == Arrangement::HORIZONTAL ? "row" : "column");
        ui::Layout* layout = layoutOf(arrangement, Size(100, 100));
        Widget* bare = child(layout, Size(30, 30), Vec2::ZERO);
        unplaced(bare);
        Widget* placedAgainst = child(layout, Size(30, 30), Vec2::ZERO);
        relative(placedAgainst, Align::PARENT_CENTER);
        Node* plain = Node::create();
        plain->setContentSize(Size(30, 30));
        plain->setPosition(7, 7);
        layout->addChild(plain);
        Widget* lined = child(layout, Size(30, 30), Vec2::ZERO);
        linear(lined);
        // Only lined has a linear parameter: at the top of a 100 high layout with anchor zero it
        // goes to y = 100 - 30 = 70.
        layout->forceDoLayout();
        expectAt(bare, 7, 7);
        expectAt(placedAgainst, 7, 7);
        expectAt(plain, 7, 7);
        // Placed as if it were the only child.
        expectAt(lined, 0, 70);
    }
}

TEST_F(LayoutManagersTest, RelativeToTheLayoutsEdges) {
    // Layout 200 x 100, widget 20 x 10 centred on its anchor, margin (1, 2, 3, 4).
    const struct {
        Align align;
        float x, y;
    } cases[] = {
        {Align::NONE, 11, 93},
        {Align::PARENT_TOP_LEFT, 11, 93},
        {Align::PARENT_TOP_CENTER, 100, 93},
        {Align::PARENT_TOP_RIGHT, 187, 93},
        {Align::PARENT_LEFT_CENTER, 11, 50},
        {Align::PARENT_CENTER, 100, 50},
        {Align::PARENT_RIGHT_CENTER, 187, 50},
        {Align::PARENT_BOTTOM_LEFT, 11, 9},
        {Align::PARENT_BOTTOM_CENTER, 100, 9},
        {Align::PARENT_BOTTOM_RIGHT, 187, 9},
        {static_cast<Align>(22), 0, 0},
        {static_cast<Align>(-1), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.align));
        ui::Layout* layout = layoutOf(Arrangement::RELATIVE, Size(200, 100));
        Widget* w = child(layout, Size(20, 10), Vec2(0.5f, 0.5f));
        relative(w, c.align, "", "", Margin(1, 2, 3, 4));
        layout->forceDoLayout();
        expectAt(w, c.x, c.y);
    }
}

TEST_F(LayoutManagersTest, RelativeToASibling) {
    // The sibling, 40 x 20, is centred: its edges are x 80-120, y 40-60. The widget is 20 x 10,
    // centred on its anchor, with margin (1, 2, 3, 4).
    const struct {
        Align align;
        float x, y;
    } cases[] = {
        {Align::ABOVE_LEFT_ALIGNED, 91, 69},       {Align::ABOVE_CENTERED, 100, 69},
        {Align::ABOVE_RIGHT_ALIGNED, 107, 69},     {Align::LEFT_OF_TOP_ALIGNED, 67, 53},
        {Align::LEFT_OF_CENTERED, 67, 50},         {Align::LEFT_OF_BOTTOM_ALIGNED, 67, 49},
        {Align::RIGHT_OF_TOP_ALIGNED, 131, 53},    {Align::RIGHT_OF_CENTERED, 131, 50},
        {Align::RIGHT_OF_BOTTOM_ALIGNED, 131, 49}, {Align::BELOW_LEFT_ALIGNED, 91, 33},
        {Align::BELOW_CENTERED, 100, 33},          {Align::BELOW_RIGHT_ALIGNED, 107, 33},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.align));
        ui::Layout* layout = layoutOf(Arrangement::RELATIVE, Size(200, 100));
        Widget* sibling = child(layout, Size(40, 20), Vec2(0.5f, 0.5f));
        // The sibling gets the name "s" that the second widget refers to.
        relative(sibling, Align::PARENT_CENTER, "s");
        Widget* w = child(layout, Size(20, 10), Vec2(0.5f, 0.5f));
        relative(w, c.align, "", "s", Margin(1, 2, 3, 4));
        layout->forceDoLayout();
        expectAt(sibling, 100, 50);
        expectAt(w, c.x, c.y);
    }
}

TEST_F(LayoutManagersTest, AMissingSiblingCountsAsTheOriginPlusMargins) {
    ui::Layout* layout = layoutOf(Arrangement::RELATIVE, Size(200, 100));
    Widget* w = child(layout, Size(20, 10), Vec2(0.5f, 0.5f));
    relative(w, Align::ABOVE_CENTERED, "", "nobody", Margin(1, 2, 3, 4));
    Widget* unnamed = child(layout, Size(20, 10), Vec2(0.5f, 0.5f));
    relative(unnamed, Align::RIGHT_OF_CENTERED, "", "", Margin(1, 2, 3, 4));
    layout->forceDoLayout();
    // Neither half size is added: above the missing sibling gives y = bottom margin 4, right of an
    // empty name gives x = left margin 1.
    expectAt(w, 0, 4);
    expectAt(unnamed, 1, 0);
}

TEST_F(LayoutManagersTest, ReferencesToLaterSiblingsResolveInLaterPasses) {
    // a refers to b, b to c, and only c is placed against the layout: three passes, all placed.
    ui::Layout* layout = layoutOf(Arrangement::RELATIVE, Size(200, 100));
    Widget* a = child(layout, Size(20, 10), Vec2(0.5f, 0.5f));
    Widget* b = child(layout, Size(20, 10), Vec2(0.5f, 0.5f));
    Widget* c = child(layout, Size(20, 10), Vec2(0.5f, 0.5f));
    // a is added before the b it depends on, so it cannot be placed in the first pass.
    RelativeLayoutParameter* pa = relative(a, Align::ABOVE_CENTERED, "a", "b");
    relative(b, Align::ABOVE_CENTERED, "b", "c");
    relative(c, Align::PARENT_BOTTOM_CENTER, "c");
    layout->forceDoLayout();
    expectAt(c, 100, 5);
    // c's centre is at 5 with top 10; b sits above it at 10 + 5 = 15, and a above b at 25.
    expectAt(b, 100, 15);
    expectAt(a, 100, 25);
    // The put flag is set once a widget has been placed during the pass.
    EXPECT_TRUE(pa->isPut());

    // Every pass starts afresh (nothing stays put from the last one): moving c moves the chain.
    relative(c, Align::PARENT_TOP_CENTER, "c");
    layout->forceDoLayout();
    expectAt(c, 100, 95);
    // c's top is now 100, so b goes to 105 and a to 115, beyond the layout's top: positions are
    // not kept inside the layout.
    expectAt(a, 100, 115);
}

TEST_F(LayoutManagersTest, WidgetsThatReferToEachOtherAreNeverPlaced) {
    ui::Layout* layout = layoutOf(Arrangement::RELATIVE, Size(200, 100));
    Widget* a = child(layout, Size(20, 10), Vec2(0.5f, 0.5f));
    Widget* b = child(layout, Size(20, 10), Vec2(0.5f, 0.5f));
    Widget* self = child(layout, Size(20, 10), Vec2(0.5f, 0.5f));
    Widget* free = child(layout, Size(20, 10), Vec2(0.5f, 0.5f));
    RelativeLayoutParameter* pa = relative(a, Align::BELOW_CENTERED, "a", "b");
    relative(b, Align::ABOVE_CENTERED, "b", "a");
    relative(self, Align::LEFT_OF_CENTERED, "self", "self");
    relative(free, Align::PARENT_CENTER);
    layout->forceDoLayout();  // returns: the passes are counted
    // The two widgets that refer to each other and the one referring to itself are never placed
    // and stay at (7, 7).
    expectAt(a, 7, 7);
    expectAt(b, 7, 7);
    expectAt(self, 7, 7);
    // The cycle does not stop a widget that depends on no sibling from being placed.
    expectAt(free, 100, 50);
    EXPECT_FALSE(pa->isPut());
}

TEST_F(LayoutManagersTest, RelativePlacementLeavesOtherChildrenAlone) {
    ui::Layout* layout = layoutOf(Arrangement::RELATIVE, Size(200, 100));
    Widget* lined = child(layout, Size(20, 10), Vec2(0.5f, 0.5f));
    linear(lined);
    Widget* bare = child(layout, Size(20, 10), Vec2(0.5f, 0.5f));
    unplaced(bare);
    Node* plain = Node::create();
    plain->setPosition(7, 7);
    layout->addChild(plain);
    Widget* w = child(layout, Size(20, 10), Vec2(0.5f, 0.5f));
    relative(w, Align::PARENT_CENTER);
    layout->forceDoLayout();
    expectAt(lined, 7, 7);
    expectAt(bare, 7, 7);
    expectAt(plain, 7, 7);
    // Only the widget with a relative parameter moves; linear, plain-parameter and non-widget
    // children all stay at (7, 7).
    expectAt(w, 100, 50);
}

}  // namespace
}  // namespace dk::test
