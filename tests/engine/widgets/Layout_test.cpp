// The layout container without drawing: its start state and registration, the parameters it hands
// its children, when it lays them out, the clipping switches and rectangles, the background layers,
// cloning, and the directional focus search.
#include "engine/widgets/Layout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/ObjectFactory.h"
#include "engine/core/base/RefPtr.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/LayerGradient.h"
#include "engine/scene/Node.h"
#include "engine/widgets/LinearLayoutParameter.h"
#include "engine/widgets/RelativeLayoutParameter.h"
#include "tests/engine/widgets/WidgetTestSupport.h"

namespace dk::test {
namespace {

using ui::Layout;
using ui::LayoutParameter;
using ui::LinearLayoutParameter;
using ui::RelativeLayoutParameter;
using ui::Widget;
using Direction = Widget::FocusDirection;

// Tests that use no GL context and drive the layout through its methods alone.
class LayoutTest : public ::testing::Test {
protected:
    // Empties the current autorelease pool, so the objects each test made with create() do not
    // carry over into the next test.
    void TearDown() override { AutoreleasePoolManager::getInstance()->getCurrentPool()->clear(); }

    // A null parent leaves the layout unattached. This is how the anchored-clip test and the focus
    // fixture get a layout with no clipping parent.
    static Layout* layoutAt(Node* parent, float x, float y, float width, float height) {
        Layout* layout = Layout::create();
        layout->setContentSize(Size(width, height));
        layout->setPosition(x, y);
        if (parent) parent->addChild(layout);
        return layout;
    }
    // Widgets default to 20 x 20. The parent must not be null, because it is used without a check.
    static Widget* widgetAt(Node* parent, float x, float y, float width = 20, float height = 20) {
        Widget* w = Widget::create();
        w->setContentSize(Size(width, height));
        w->setPosition(x, y);
        parent->addChild(w);
        return w;
    }
    template <class T>
    static T* protectedChildOf(const Layout* layout) {
        for (Node* child : layout->getProtectedChildren()) {
            if (auto* found = dynamic_cast<T*>(child)) return found;
        }
        return nullptr;
    }
    // Compares each of the four fields on its own, so that a failure names the field that is off.
    static void expectRect(const Rect& r, float x, float y, float w, float h) {
        EXPECT_FLOAT_EQ(r.origin.x, x);
        EXPECT_FLOAT_EQ(r.origin.y, y);
        EXPECT_FLOAT_EQ(r.size.width, w);
        EXPECT_FLOAT_EQ(r.size.height, h);
    }
};

TEST_F(LayoutTest, ANewLayoutIsEmptyAnchoredAtItsCornerAndRegistered) {
    Layout* layout = Layout::create();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getDescription(), "Layout");
    EXPECT_EQ(layout->getContentSize(), Size(0, 0));
    EXPECT_EQ(layout->getAnchorPoint(), Vec2(0, 0));
    // False means the layout is sized only by what it is given, not by its content.
    EXPECT_FALSE(layout->isIgnoreContentAdaptWithSize()) << "sized only by what it is given";
    EXPECT_EQ(layout->getLayoutType(), Layout::Type::ABSOLUTE);
    EXPECT_FALSE(layout->isClippingEnabled());
    EXPECT_EQ(layout->getClippingType(), Layout::ClippingType::STENCIL);
    EXPECT_EQ(layout->getBackGroundColorType(), Layout::BackGroundColorType::NONE);
    EXPECT_TRUE(layout->getProtectedChildren().empty()) << "backgrounds are made on first need";

    // The layout must be registered under "Layout", and its creator must produce an object that
    // casts to Layout.
    const ObjectFactory::TypeRecord* record = ObjectFactory::getInstance()->findType("Layout");
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->creator, nullptr);
    EXPECT_NE(dynamic_cast<Layout*>(record->creator()), nullptr);
}

TEST_F(LayoutTest, ChildrenGetTheParameterTheCurrentTypeReads) {
    Layout* column = Layout::create();
    column->setLayoutType(Layout::Type::VERTICAL);
    // The global order is set before any child is added. Children added later must take it on.
    column->setGlobalZOrder(3);
    Widget* plain = widgetAt(column, 0, 0);
    // A vertical layout hands a widget without a parameter a linear one as it is added.
    EXPECT_NE(dynamic_cast<LinearLayoutParameter*>(plain->getLayoutParameter()), nullptr);
    EXPECT_EQ(plain->getGlobalZOrder(), 3) << "children share the layout's global order";

    // A linear parameter already current is kept, with its margins.
    Widget* lined = Widget::create();
    // The widget's own linear parameter, with its margins, must survive being added, rather than
    // being replaced.
    LinearLayoutParameter* own = LinearLayoutParameter::create();
    own->setMargin(ui::Margin(1, 2, 3, 4));
    lined->setLayoutParameter(own);
    // addChild with a local order and a tag must still apply both.
    column->addChild(lined, 5, 77);
    EXPECT_EQ(lined->getLayoutParameter(), own);
    EXPECT_EQ(lined->getLocalZOrder(), 5);
    EXPECT_EQ(lined->getTag(), 77);

    Node* node = Node::create();
    // A plain Node can be added by name; it gets no layout parameter, since it is no widget.
    column->addChild(node, 0, "node");
    EXPECT_EQ(node->getName(), "node");

    // Switching to relative: every widget child gets a relative parameter, and it is current.
    column->setLayoutType(Layout::Type::RELATIVE);
    for (Widget* w : {plain, lined}) {
        EXPECT_NE(dynamic_cast<RelativeLayoutParameter*>(w->getLayoutParameter()), nullptr);
        EXPECT_NE(w->getLayoutParameter(LayoutParameter::Type::LINEAR), nullptr) << "the linear one is kept too";
    }

    // An absolute layout hands out nothing.
    Layout* absolute = Layout::create();
    // An absolute layout gives its children no parameter.
    Widget* free = widgetAt(absolute, 0, 0);
    EXPECT_EQ(free->getLayoutParameter(), nullptr);
}

TEST_F(LayoutTest, TheChildrenAreLaidOutOnlyAfterAChange) {
    ProbeLayout* layout = ProbeLayout::create();
    layout->setLayoutType(Layout::Type::VERTICAL);
    layout->setContentSize(Size(100, 100));
    // The widget starts at (7, 7). One vertical pass moves it to x 0 and to the top: 100 - 20 =
    // 80.
    Widget* w = widgetAt(layout, 7, 7);
    w->setAnchorPoint(Vec2::ZERO);
    layout->doLayout();
    EXPECT_EQ(layout->passes, 1);
    EXPECT_EQ(w->getPosition(), Vec2(0, 80));
    // A second doLayout with nothing changed must add no pass.
    layout->doLayout();
    EXPECT_EQ(layout->passes, 1) << "nothing changed";

    // Each change below must cause exactly one pass at the next doLayout and none at the one
    // after. "child removed" takes out the child that the step before it added.
    const struct {
        const char* what;
        void (*change)(ProbeLayout*, Widget*);
    } changes[] = {
        {"child added", [](ProbeLayout* l, Widget*) { l->addChild(Widget::create()); }},
        {"child removed", [](ProbeLayout* l, Widget*) { l->removeChild(l->getChildren().back()); }},
        {"size changed", [](ProbeLayout* l, Widget*) { l->setContentSize(Size(100, 120)); }},
        {"type changed", [](ProbeLayout* l, Widget*) { l->setLayoutType(Layout::Type::HORIZONTAL); }},
        {"asked for", [](ProbeLayout* l, Widget*) { l->requestDoLayout(); }},
        {"entered", [](ProbeLayout* l, Widget*) { l->onEnter(); }},
        {"all children removed", [](ProbeLayout* l, Widget*) { l->removeAllChildren(); }},
    };
    // Counts on from the one pass already made above.
    int expected = 1;
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        c.change(layout, w);
        layout->doLayout();
        EXPECT_EQ(layout->passes, ++expected);
        layout->doLayout();
        EXPECT_EQ(layout->passes, expected);
    }
    // Balances the onEnter that the "entered" step called.
    layout->onExit();

    // forceDoLayout always lays out.
    layout->forceDoLayout();
    // forceDoLayout lays the children out although nothing changed since the last pass.
    EXPECT_EQ(layout->passes, expected + 1);
}

TEST_F(LayoutTest, ClippingSwitchesMakeTheStencilOnlyForTheStencilType) {
    Node* scene = Node::create();
    // Entering the parent node first makes the layout run once it is added, so the stencil made
    // for it should run too.
    scene->onEnter();
    ProbeLayout* layout = ProbeLayout::create();
    layout->setContentSize(Size(50, 40));
    scene->addChild(layout);

    layout->setClippingEnabled(true);
    // Clipping is switched on with the default STENCIL type, which makes the stencil node.
    ASSERT_NE(layout->stencil(), nullptr);
    DrawNode* stencil = layout->stencil();
    // The extra reference keeps the stencil alive after the layout drops it. The count recorded
    // here includes that reference.
    auto kept = dk::retained(stencil);
    const std::uint32_t references = stencil->getReferenceCount();
    EXPECT_TRUE(stencil->isRunning()) << "entered with the running layout";

    // Switching the type while on: still clipping, with the scissor now and no stencil.
    layout->setClippingType(Layout::ClippingType::SCISSOR);
    EXPECT_TRUE(layout->isClippingEnabled());
    EXPECT_EQ(layout->getClippingType(), Layout::ClippingType::SCISSOR);
    EXPECT_EQ(layout->stencil(), nullptr);
    EXPECT_FALSE(stencil->isRunning()) << "the dropped stencil left the scene";
    // Exactly one reference fewer means the layout released its own hold on the stencil.
    EXPECT_EQ(stencil->getReferenceCount(), references - 1) << "and the layout let it go";
    kept = nullptr;

    // The scissor type switches a flag only.
    const std::size_t protectedCount = layout->getProtectedChildren().size();
    layout->setClippingEnabled(false);
    EXPECT_FALSE(layout->isClippingEnabled());
    EXPECT_EQ(layout->stencil(), nullptr);
    layout->setClippingEnabled(true);
    EXPECT_EQ(layout->stencil(), nullptr);
    EXPECT_EQ(layout->getProtectedChildren().size(), protectedCount);

    // Back to the stencil while on: a new stencil; the same type again changes nothing.
    layout->setClippingType(Layout::ClippingType::STENCIL);
    ASSERT_NE(layout->stencil(), nullptr);
    DrawNode* second = layout->stencil();
    // Setting the same type again, or enabling clipping that is already on, keeps the stencil made
    // just before.
    layout->setClippingType(Layout::ClippingType::STENCIL);
    layout->setClippingEnabled(true);
    EXPECT_EQ(layout->stencil(), second);

    // Switched off while the type is the stencil: dropped. A type switch while off makes nothing.
    layout->setClippingEnabled(false);
    // Switching clipping off while the type is the stencil drops the stencil. Changing the type
    // while clipping is off creates no stencil.
    EXPECT_EQ(layout->stencil(), nullptr);
    layout->setClippingType(Layout::ClippingType::SCISSOR);
    layout->setClippingType(Layout::ClippingType::STENCIL);
    EXPECT_EQ(layout->stencil(), nullptr);
    EXPECT_FALSE(layout->isClippingEnabled());
    // Balances the onEnter at the start, so the scene leaves the running state.
    scene->onExit();
}

TEST_F(LayoutTest, ClippingRectanglesAreCutToEveryClippingLayoutAbove) {
    Node* scene = Node::create();
    // The scene node sits at the origin, so the outer layout is at world 100-400 x 100-300.
    Layout* outer = layoutAt(scene, 100, 100, 300, 200);  // 100-400 x 100-300
    outer->setClippingEnabled(true);
    // With no clipping layout above it, the outer layout clips to its own rectangle.
    expectRect(outer->getClippingRect(), 100, 100, 300, 200);

    // A layout without clipping between the two is passed over.
    Layout* passThrough = layoutAt(outer, 0, 0, 300, 200);
    // The cut rectangle has its origin at the larger of the two origins and its size at the
    // smaller end minus that origin, floored at 0. For example, "entirely to the right" is at
    // world 500-550 x 150-190. The x origin is max(100, 500) = 500, and the width is min(400, 550)
    // - 500, which floors to 0. The height keeps the overlapping 40.
    const struct {
        const char* what;
        Rect placed;  // in the outer layout's space
        Rect expected;
    } cases[] = {
        {"overlapping the top right", Rect(200, 150, 300, 200), Rect(300, 250, 100, 50)},
        {"overlapping the bottom left", Rect(-250, -150, 300, 200), Rect(100, 100, 50, 50)},
        {"inside", Rect(10, 20, 50, 40), Rect(110, 120, 50, 40)},
        {"entirely to the right", Rect(400, 50, 50, 40), Rect(500, 150, 0, 40)},
        {"entirely below and left", Rect(-400, -300, 50, 40), Rect(100, 100, 0, 0)},
        {"entirely above", Rect(20, 500, 50, 40), Rect(120, 600, 50, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Layout* inner =
            layoutAt(passThrough, c.placed.origin.x, c.placed.origin.y, c.placed.size.width, c.placed.size.height);
        inner->setClippingEnabled(true);
        inner->setClippingType(Layout::ClippingType::SCISSOR);
        const Rect& r = inner->getClippingRect();
        expectRect(r, c.expected.origin.x, c.expected.origin.y, c.expected.size.width, c.expected.size.height);
        // The inner layout is removed so that each case starts with a fresh layout under the
        // pass-through one.
        passThrough->removeChild(inner);
    }

    // Scale is taken into account; a node that is not a layout ends the search for a clipping parent.
    Node* plain = Node::create();
    // The plain node sits at the outer layout's origin and doubles everything under it.
    plain->setScale(2);
    outer->addChild(plain);
    // Local (10, 10) at scale 2 inside the outer layout at (100, 100) gives world origin 120 and a
    // size of 600. The result is not cut to 100-400, because the plain node ended the search.
    Layout* scaled = layoutAt(plain, 10, 10, 300, 300);
    scaled->setClippingEnabled(true);
    expectRect(scaled->getClippingRect(), 120, 120, 600, 600);
}

TEST_F(LayoutTest, AnAnchoredLayoutClipsToItsOwnRectangle) {
    // Anchored at its centre on (200, 200): the 100 x 50 rectangle drawn is 150-250 x 175-225.
    Layout* layout = layoutAt(nullptr, 200, 200, 100, 50);
    // The centre anchor moves the rectangle's origin by half the size: 200 - 50 = 150 and 200 - 25
    // = 175.
    layout->setAnchorPoint(Vec2(0.5f, 0.5f));
    layout->setClippingEnabled(true);
    expectRect(layout->getClippingRect(), 150, 175, 100, 50);

    // The rectangle is cached until the size changes.
    layout->setContentSize(Size(60, 50));
    // A width of 60 moves the origin to 200 - 30 = 170.
    expectRect(layout->getClippingRect(), 170, 175, 60, 50);
}

TEST_F(LayoutTest, ColourTypesSwapTheirLayers) {
    Layout* layout = Layout::create();
    layout->setContentSize(Size(80, 60));
    // Both colour overloads, the vector and the opacity are all set before any colour type exists.
    // The layer made later must pick them up.
    layout->setBackGroundColor(Color3B(10, 20, 30));
    layout->setBackGroundColor(Color3B(200, 0, 0), Color3B(0, 0, 200));
    layout->setBackGroundColorVector(Vec2(1, 0));
    layout->setBackGroundColorOpacity(128);

    layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    // The solid type makes a LayerColor from the single-colour value, with the opacity of 128 set
    // earlier.
    LayerColor* solid = protectedChildOf<LayerColor>(layout);
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(solid->getOpacity(), 128);
    EXPECT_EQ(solid->getContentSize(), Size(80, 60));
    // Local order -2 and tag -1 place the colour layer behind the children.
    EXPECT_EQ(solid->getLocalZOrder(), -2);
    EXPECT_EQ(solid->getTag(), -1);
    layout->setBackGroundColor(Color3B(1, 2, 3));
    EXPECT_EQ(solid->getColor(), Color3B(1, 2, 3)) << "passed on to the layer";
    layout->setContentSize(Size(90, 70));
    EXPECT_EQ(solid->getContentSize(), Size(90, 70)) << "the layer follows the size";

    // The extra reference lets the test check the solid layer's parent after the swap.
    auto keptSolid = dk::retained(solid);
    layout->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    EXPECT_EQ(solid->getParent(), nullptr) << "the colour layer is removed";
    keptSolid = nullptr;
    // The gradient replaces the colour layer rather than being added next to it.
    ASSERT_EQ(layout->getProtectedChildren().size(), 1u);
    auto* gradient = protectedChildOf<LayerGradient>(layout);
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->getStartColor(), Color3B(200, 0, 0));
    EXPECT_EQ(gradient->getEndColor(), Color3B(0, 0, 200));
    EXPECT_EQ(gradient->getVector(), Vec2(1, 0));
    EXPECT_EQ(gradient->getOpacity(), 128);
    // The new layer takes the 90 x 70 size set while it was still solid.
    EXPECT_EQ(gradient->getContentSize(), Size(90, 70));
    EXPECT_EQ(gradient->getLocalZOrder(), -2);

    layout->setBackGroundColor(Color3B(5, 5, 5), Color3B(6, 6, 6));
    layout->setBackGroundColorVector(Vec2(0, 1));
    layout->setBackGroundColorOpacity(40);
    EXPECT_EQ(gradient->getStartColor(), Color3B(5, 5, 5));
    EXPECT_EQ(gradient->getEndColor(), Color3B(6, 6, 6));
    EXPECT_EQ(gradient->getVector(), Vec2(0, 1));
    EXPECT_EQ(gradient->getOpacity(), 40);

    // NONE removes the gradient, leaving no protected children.
    layout->setBackGroundColorType(Layout::BackGroundColorType::NONE);
    EXPECT_TRUE(layout->getProtectedChildren().empty());
}

TEST_F(LayoutTest, AnImageThatCannotBeFoundIsNoCrash) {
    Layout* layout = Layout::create();
    layout->setContentSize(Size(80, 60));
    // An empty image name creates no background node.
    layout->setBackGroundImage("");
    EXPECT_TRUE(layout->getProtectedChildren().empty()) << "an empty name is ignored";
    // Nine-slice on without an image makes an empty one, sized to the layout.
    layout->setBackGroundImageScale9Enabled(true);
    // With slicing on and no image, one empty node is made, at the layout's size.
    ASSERT_EQ(layout->getProtectedChildren().size(), 1u);
    EXPECT_EQ(layout->getProtectedChildren().front()->getContentSize(), Size(80, 60));
    // Order -1 places the image above the colour layers at -2.
    EXPECT_EQ(layout->getProtectedChildren().front()->getLocalZOrder(), -1);
}

TEST_F(LayoutTest, ACloneCopiesTheLayoutsOwnProperties) {
    Layout* model = Layout::create();
    model->setContentSize(Size(120, 80));
    model->setLayoutType(Layout::Type::HORIZONTAL);
    model->setClippingEnabled(true);
    model->setClippingType(Layout::ClippingType::SCISSOR);
    model->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    // The single colour and the start and end colours are stored apart, so the clone must keep all
    // three.
    model->setBackGroundColor(Color3B(9, 8, 7));
    model->setBackGroundColor(Color3B(1, 2, 3), Color3B(4, 5, 6));
    model->setBackGroundColorOpacity(99);
    model->setBackGroundColorVector(Vec2(0.5f, 0.5f));
    model->setBackGroundImageCapInsets(Rect(1, 2, 3, 4));
    model->setLoopFocus(true);
    model->setPassFocusToChild(false);
    // One widget child, which the horizontal type gives a linear parameter.
    widgetAt(model, 0, 0);

    // clone() returns the copy as a base pointer, so it is cast back to Layout.
    auto* copy = dynamic_cast<Layout*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getLayoutType(), Layout::Type::HORIZONTAL);
    EXPECT_TRUE(copy->isClippingEnabled());
    EXPECT_EQ(copy->getClippingType(), Layout::ClippingType::SCISSOR);
    EXPECT_EQ(copy->getBackGroundColorType(), Layout::BackGroundColorType::GRADIENT);
    EXPECT_EQ(copy->getBackGroundColor(), Color3B(9, 8, 7));
    EXPECT_EQ(copy->getBackGroundStartColor(), Color3B(1, 2, 3));
    EXPECT_EQ(copy->getBackGroundEndColor(), Color3B(4, 5, 6));
    EXPECT_EQ(copy->getBackGroundColorOpacity(), 99);
    EXPECT_EQ(copy->getBackGroundColorVector(), Vec2(0.5f, 0.5f));
    EXPECT_TRUE(copy->getBackGroundImageCapInsets().equals(Rect(1, 2, 3, 4)));
    EXPECT_TRUE(copy->isLoopFocus());
    EXPECT_FALSE(copy->isPassFocusToChild());
    // The clone has its own gradient layer, built from the copied start colour and opacity.
    auto* gradient = protectedChildOf<LayerGradient>(copy);
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->getStartColor(), Color3B(1, 2, 3));
    EXPECT_EQ(gradient->getOpacity(), 99);
    ASSERT_EQ(copy->getChildCount(), 1u);
    // The copied child must again carry a linear parameter, matching the clone's horizontal type.
    EXPECT_NE(
        dynamic_cast<LinearLayoutParameter*>(dynamic_cast<Widget*>(copy->getChildren().front())->getLayoutParameter()),
        nullptr);

    // A model that is no layout copies only the widget's part.
    Layout* other = Layout::create();
    other->setLayoutType(Layout::Type::VERTICAL);
    // A model that is only a Widget leaves the layout's own properties, such as its type,
    // untouched.
    other->copyProperties(Widget::create());
    EXPECT_EQ(other->getLayoutType(), Layout::Type::VERTICAL);
}

// --- focus ---

class LayoutFocusTest : public LayoutTest {
protected:
    // A column of three 20 x 20 widgets at x 0, y 100, 50 and 0 (anchored at their centres).
    void SetUp() override {
        // The column is 20 x 120 at the origin and has no parent.
        column = layoutAt(nullptr, 0, 0, 20, 120);
        column->setLayoutType(Layout::Type::VERTICAL);
        // The items are placed at y 110, 60 and 10. With centre anchors, their bottom edges sit at
        // 100, 50 and 0.
        for (int i = 0; i < 3; ++i) items[i] = widgetAt(column, 10, 110 - 50 * float(i));
    }
    // Created again in each test's SetUp. Each item is a widget child of the column.
    Layout* column = nullptr;
    Widget* items[3] = {};
};

TEST_F(LayoutFocusTest, MovesAlongAColumnStopAtItsEndsUnlessTheyLoop) {
    // Gives items[0] the focus to start from.
    items[0]->dispatchFocusEvent(nullptr, items[0]);
    // Each step returns the next widget and also moves the focus to it.
    EXPECT_EQ(items[0]->findNextFocusedWidget(Direction::DOWN, items[0]), items[1]);
    EXPECT_TRUE(items[1]->isFocused());
    EXPECT_EQ(items[1]->findNextFocusedWidget(Direction::DOWN, items[1]), items[2]);
    // At the bottom end, with no loop, the search returns the widget it started from. Left and
    // right do the same in a vertical column.
    EXPECT_EQ(items[2]->findNextFocusedWidget(Direction::DOWN, items[2]), items[2]) << "the last one stays";
    EXPECT_EQ(items[2]->findNextFocusedWidget(Direction::LEFT, items[2]), items[2]) << "nothing across a column";

    // A widget that cannot take the focus is stepped over.
    items[1]->setFocusEnabled(false);
    // Going up from items[2] skips items[1], which cannot take the focus, and reaches items[0].
    EXPECT_EQ(items[2]->findNextFocusedWidget(Direction::UP, items[2]), items[0]);
    EXPECT_TRUE(items[0]->isFocused());
    EXPECT_FALSE(items[2]->isFocused());

    // With looping on, going up from the first item wraps to the last, and going down from the
    // last wraps to the first.
    column->setLoopFocus(true);
    EXPECT_EQ(items[0]->findNextFocusedWidget(Direction::UP, items[0]), items[2]) << "wraps to the last";
    EXPECT_EQ(items[2]->findNextFocusedWidget(Direction::DOWN, items[2]), items[0]) << "wraps to the first";
}

TEST_F(LayoutFocusTest, ALayoutWithNothingToFocusAnswersItself) {
    // With every child refusing the focus, the column has nothing to pass it to. It returns itself
    // and stays the current focused widget.
    for (Widget* w : items) w->setFocusEnabled(false);
    column->dispatchFocusEvent(nullptr, column);
    EXPECT_EQ(column->findNextFocusedWidget(Direction::DOWN, column), column);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), column);
}

TEST_F(LayoutFocusTest, ARingOfWidgetsThatCannotTakeTheFocusEndsTheSearch) {
    // The only widget child is the focused one, no longer focus-enabled, and a plain node sits on
    // either side of it: each step comes back to it.
    Layout* ring = layoutAt(nullptr, 0, 0, 100, 100);
    ring->setLayoutType(Layout::Type::VERTICAL);
    // The plain nodes give the search other children to step through, none of which is a widget
    // that can take the focus.
    ring->addChild(Node::create());
    Widget* stuck = widgetAt(ring, 10, 10);
    ring->addChild(Node::create());
    stuck->dispatchFocusEvent(nullptr, stuck);
    // The focus is given first and disabled afterwards, so the stuck widget still holds it.
    stuck->setFocusEnabled(false);
    // Looping or not, both directions come back to the stuck widget, which keeps the focus.
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "looping" : "not looping");
        ring->setLoopFocus(loop);
        EXPECT_EQ(ring->findNextFocusedWidget(Direction::DOWN, stuck), stuck);
        EXPECT_EQ(ring->findNextFocusedWidget(Direction::UP, stuck), stuck);
        EXPECT_TRUE(stuck->isFocused());
    }
}

TEST_F(LayoutFocusTest, TheFocusHandedIntoALayoutGoesToTheNearestChild) {
    // A row: a widget left of the column, level with the column's lowest item.
    Layout* row = layoutAt(nullptr, 0, 0, 200, 120);
    row->setLayoutType(Layout::Type::HORIZONTAL);
    // The widget at (-50, 10) sits level with items[2], whose centre is also at y 10.
    Widget* left = widgetAt(row, -50, 10);
    // Moved right of the left widget inside the row, so that right leads into the column.
    column->setPosition(60, 0);
    row->addChild(column);
    left->dispatchFocusEvent(nullptr, left);
    // Moving right enters the column, which hands the focus to items[2], the child level with the
    // left widget.
    EXPECT_EQ(left->findNextFocusedWidget(Direction::RIGHT, left), items[2]);
    EXPECT_TRUE(items[2]->isFocused());

    // Without passing the focus on, the column itself is where the search ends up.
    left->dispatchFocusEvent(nullptr, left);
    column->setPassFocusToChild(false);
    EXPECT_EQ(left->findNextFocusedWidget(Direction::RIGHT, left), left)
        << "the column hands the search back to the row, whose child nearest the focused widget is that "
           "widget itself";
}

TEST_F(LayoutFocusTest, TheMeasuredSizeOfAColumnAveragesItsWidthsAndSkipsAnEmptyCount) {
    ProbeLayout* probe = ProbeLayout::create();
    probe->setLayoutType(Layout::Type::VERTICAL);
    // Three widgets with widths 10, 30 and 20 and heights of 20.
    widgetAt(probe, 0, 0, 10, 20);
    widgetAt(probe, 0, 0, 30, 20);
    Widget* margined = widgetAt(probe, 0, 0, 20, 20);
    auto* p = LinearLayoutParameter::create();
    // Assuming the margin is given as left, top, right, bottom, left plus right is 8 and top plus
    // bottom is 12. The width is (10 + 30 + 20 + 4) / 3, and the height is 3 * 20 + 6 = 66.
    p->setMargin(ui::Margin(2, 4, 6, 8));  // adds half of (8, 12)
    margined->setLayoutParameter(p);
    const Size size = probe->accumulatedSize();
    EXPECT_FLOAT_EQ(size.width, (64.0f) / 3.0f);
    EXPECT_FLOAT_EQ(size.height, 66);

    // Only layouts inside: their sizes are summed as they are, with nothing to divide by.
    for (Layout::Type type : {Layout::Type::VERTICAL, Layout::Type::HORIZONTAL}) {
        // Each nested layout holds two inner layouts, each with one 10 x 20 widget. In both
        // directions these sum to 20 x 40.
        ProbeLayout* nested = ProbeLayout::create();
        nested->setLayoutType(type);
        for (int i = 0; i < 2; ++i) {
            Layout* inner = Layout::create();
            widgetAt(inner, 0, 0, 10, 20);
            nested->addChild(inner);
        }
        const Size sum = nested->accumulatedSize();
        // A finite result shows that no division took place over an empty count of widgets.
        EXPECT_TRUE(std::isfinite(sum.width) && std::isfinite(sum.height));
        EXPECT_EQ(sum, Size(20, 40));
    }
}

}  // namespace
}  // namespace dk::test
