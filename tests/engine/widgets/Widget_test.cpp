// The widget without touches: states and their hooks, content size and the fractions of the
// parent, mirroring, layout parameters, focus moves and cloning.
#include "engine/widgets/Widget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Helper.h"
#include "engine/widgets/LayoutComponent.h"
#include "engine/widgets/LinearLayoutParameter.h"
#include "engine/widgets/RelativeLayoutParameter.h"
#include "tests/engine/widgets/WidgetTestSupport.h"

namespace dk::test {
namespace {

using ui::LayoutParameter;
using ui::LinearLayoutParameter;
using ui::RelativeLayoutParameter;
using ui::Widget;
using Strings = std::vector<std::string>;

// A widget drawn by a picture of its own size: content adapts to it while size is ignored.
class PictureWidget : public Widget {
public:
    static PictureWidget* create() { return makeWidget<PictureWidget>(); }
    // The fixed 40 by 20 is what the tests expect as content size whenever the widget ignores
    // content adaptation with size.
    Size getVirtualRendererSize() const override { return Size(40, 20); }
};

// A widget that hands its size percentage to its layout component, as a subclass may ask.
class ComponentLaidWidget : public Widget {
public:
    static ComponentLaidWidget* create() { return makeWidget<ComponentLaidWidget>(); }
    // This sets the protected flag directly, so later size percentages go to a layout component
    // instead of the widget's own field.
    void layOutByComponent() { _usingLayoutComponent = true; }
};

class WidgetTest : public ::testing::Test {
protected:
    // Each test ends by clearing the current autorelease pool. This frees the widgets made with
    // create between tests, so no widget or focus from one test reaches the next.
    void TearDown() override { drainPool(); }
    // drainPool is also called partway through a test, when a test needs its autoreleased widgets
    // destroyed at a chosen moment.
    static void drainPool() { AutoreleasePoolManager::getInstance()->getCurrentPool()->clear(); }

    // A running parent widget of the given size, anchored at its corner.
    static Widget* runningParent(const Size& size) {
        Widget* parent = Widget::create();
        parent->setAnchorPoint(Vec2::ZERO);
        parent->setContentSize(size);
        // onEnter marks the parent as running. The fraction tests depend on this, because a parent
        // that is not running gives its children nothing to take a fraction of. Each caller pairs
        // it with onExit.
        parent->onEnter();
        return parent;
    }
};

TEST_F(WidgetTest, ANewWidget) {
    Widget* w = Widget::create();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->getDescription(), "Widget");
    EXPECT_EQ(w->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_TRUE(w->isIgnoreContentAdaptWithSize());
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(w->isBright());
    EXPECT_EQ(w->getBrightStyle(), Widget::BrightStyle::NORMAL);
    EXPECT_FALSE(w->isHighlighted());
    EXPECT_FALSE(w->isTouchEnabled());
    EXPECT_FALSE(w->isSwallowTouches());
    EXPECT_TRUE(w->isPropagateTouchEvents());
    EXPECT_TRUE(w->isFocusEnabled());
    EXPECT_FALSE(w->isFocused());
    EXPECT_EQ(w->getLayoutParameter(), nullptr);
    EXPECT_EQ(w->getSizeType(), Widget::SizeType::ABSOLUTE);
    EXPECT_EQ(w->getPositionType(), Widget::PositionType::ABSOLUTE);
    // A widget without a picture of its own is its own virtual renderer.
    EXPECT_EQ(w->getVirtualRenderer(), w);
    // The focus hook is set from the start, but the next-focus hook starts empty. The focus tests
    // below rely on both defaults.
    EXPECT_TRUE(static_cast<bool>(w->onFocusChanged));
    EXPECT_FALSE(static_cast<bool>(w->onNextFocusedWidget));
}

TEST_F(WidgetTest, PressStateHooksRunOnlyWhenTheLookChanges) {
    HookWidget* w = HookWidget::create();
    EXPECT_EQ(w->hooks, Strings{"normal"}) << "init brings the widget to its normal look";
    w->hooks.clear();

    w->setHighlighted(true);
    // The repeated call adds no hook. Only a change of look runs one.
    w->setHighlighted(true);
    w->setHighlighted(false);
    EXPECT_EQ(w->hooks, (Strings{"pressed", "normal"}));
    w->hooks.clear();

    // Disabling runs the disabled hook and takes away brightness, so the highlight request after
    // it runs the disabled hook a second time.
    w->setEnabled(false);
    EXPECT_FALSE(w->isBright());
    w->setHighlighted(true);  // not bright: the disabled look stays
    w->setEnabled(true);
    w->setEnabled(true);  // enabling always refreshes the normal look
    // The trace is: disabled from setEnabled(false), disabled from setHighlighted(true), then
    // normal once for each setEnabled(true).
    EXPECT_EQ(w->hooks, (Strings{"disabled", "disabled", "normal", "normal"}));
    EXPECT_EQ(w->getBrightStyle(), Widget::BrightStyle::NORMAL);
}

TEST_F(WidgetTest, SettingTheSameContentSizeChangesNothing) {
    HookWidget* w = HookWidget::create();
    w->setContentSize(Size(30, 20));
    // sizeChanges counts calls of the size-change hook. It stays at 1 through the equal size and
    // the equal setSize below, so an unchanged size returns before the hook runs.
    EXPECT_EQ(w->sizeChanges, 1);
    w->setContentSize(Size(30, 20));
    w->setSize(Size(30, 20));
    EXPECT_EQ(w->sizeChanges, 1);
    EXPECT_EQ(w->getCustomSize(), Size(30, 20));
    // A width that differs passes that check. setSize then updates both the custom size and the
    // layout size to 31 by 20.
    w->setSize(Size(31, 20));
    EXPECT_EQ(w->sizeChanges, 2);
    EXPECT_EQ(w->getLayoutSize(), Size(31, 20));
}

TEST_F(WidgetTest, IgnoringSizeShowsThePicturesSizeAndKeepsTheAskedOne) {
    PictureWidget* w = PictureWidget::create();
    EXPECT_EQ(w->getContentSize(), Size(40, 20)) << "size ignored from init on";
    // While size is ignored, the asked size is kept as the custom size, but the content stays at
    // the picture's 40 by 20.
    w->setContentSize(Size(100, 100));
    EXPECT_EQ(w->getContentSize(), Size(40, 20));
    EXPECT_EQ(w->getCustomSize(), Size(100, 100));
    // Turning ignoring off applies the stored custom size. Turning it back on restores the picture
    // size, and the asked size is still kept.
    w->ignoreContentAdaptWithSize(false);
    EXPECT_EQ(w->getContentSize(), Size(100, 100));
    w->ignoreContentAdaptWithSize(true);
    EXPECT_EQ(w->getContentSize(), Size(40, 20));
}

TEST_F(WidgetTest, SizeAndPositionFractionsOfTheParent) {
    const struct {
        const char* what;
        Size parent;
        Vec2 sizePercent, positionPercent;
    } cases[] = {
        {"ordinary parent", Size(200, 100), Vec2(0.25f, 0.5f), Vec2(0.05f, 0.1f)},
        {"parent 0 wide", Size(0, 100), Vec2(0, 0.5f), Vec2(0, 0)},
        {"parent 0 high", Size(200, 0), Vec2(0.25f, 0), Vec2(0, 0)},
        {"parent of negative width", Size(-10, 100), Vec2(0, 0.5f), Vec2(0, 0)},
    };
    // Each case puts a 50 by 50 child at (10, 10) in a running parent. For 200 by 100, the size
    // fraction is 50/200 = 0.25 and 50/100 = 0.5, and the position fraction is 10/200 = 0.05 and
    // 10/100 = 0.1. A zero or negative side zeroes only that axis of the size fraction, but it
    // zeroes both axes of the position fraction.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Widget* parent = runningParent(c.parent);
        Widget* child = Widget::create();
        parent->addChild(child);
        child->setContentSize(Size(50, 50));
        child->setPosition(10, 10);
        EXPECT_EQ(child->getSizePercent(), c.sizePercent);
        EXPECT_EQ(child->getPositionPercent(), c.positionPercent);
        // This stops the parent running before the next case builds a parent of its own.
        parent->onExit();
    }
}

TEST_F(WidgetTest, PercentChildrenFollowTheParentsSize) {
    Widget* parent = Widget::create();
    parent->setContentSize(Size(200, 100));
    Widget* child = Widget::create();
    // A new widget ignores content adaptation with size, as ANewWidget shows, so the percent size
    // would not appear as content without this call.
    child->ignoreContentAdaptWithSize(false);
    child->setSizeType(Widget::SizeType::PERCENT);
    child->setSizePercent(Vec2(0.5f, 0.25f));
    child->setPositionType(Widget::PositionType::PERCENT);
    child->setPositionPercent(Vec2(0.5f, 1.0f));
    parent->addChild(child);
    EXPECT_EQ(child->getContentSize(), Size::ZERO) << "not running: nothing to take a fraction of yet";

    // The trace is: size 0.5 × 200 = 100 and 0.25 × 100 = 25, and position 0.5 × 200 = 100 and 1.0
    // × 100 = 100.
    parent->onEnter();
    EXPECT_EQ(child->getContentSize(), Size(100, 25)) << "entering applies the fractions";
    EXPECT_EQ(child->getPosition(), Vec2(100, 100));

    // Resizing a running parent re-applies the fractions: 0.5 × 400 = 200, 0.25 × 40 = 10, and
    // position (0.5 × 400, 1.0 × 40) = (200, 40). The custom size follows too.
    parent->setContentSize(Size(400, 40));
    EXPECT_EQ(child->getContentSize(), Size(200, 10));
    EXPECT_EQ(child->getCustomSize(), Size(200, 10));
    EXPECT_EQ(child->getPosition(), Vec2(200, 40));

    // Asking for a new fraction while running sizes at once.
    child->setSizePercent(Vec2(1.0f, 1.0f));
    EXPECT_EQ(child->getContentSize(), Size(400, 40));

    // An absolute child keeps its size and only re-derives its fractions.
    Widget* fixed = Widget::create();
    fixed->setContentSize(Size(40, 10));
    fixed->setPosition(40, 20);
    parent->addChild(fixed);
    // For the absolute child the trace is: size 40/80 = 0.5 and 10/40 = 0.25, and position 40/80 =
    // 0.5 and 20/40 = 0.5.
    parent->setContentSize(Size(80, 40));
    EXPECT_EQ(fixed->getContentSize(), Size(40, 10));
    EXPECT_EQ(fixed->getSizePercent(), Vec2(0.5f, 0.25f));
    EXPECT_EQ(fixed->getPositionPercent(), Vec2(0.5f, 0.5f));
    parent->onExit();
}

TEST_F(WidgetTest, FlippingKeepsTheVisibleScale) {
    Widget* w = Widget::create();
    w->setScaleX(2);
    // Flipping stores a negated scale in the node, while the widget's own getters report it
    // unsigned. Node::getScaleX shows the stored −2.
    w->setFlippedX(true);
    EXPECT_EQ(w->getScaleX(), 2.0f);
    EXPECT_EQ(w->Node::getScaleX(), -2.0f);
    EXPECT_EQ(w->getScale(), 2.0f);

    w->setFlippedY(true);
    // Setting a uniform scale with both flips on applies the sign to each flipped axis. The stored
    // scale is −3 on X and Y, while Z and the widget's getters report 3.
    w->setScale(3);
    EXPECT_EQ(w->Node::getScaleX(), -3.0f);
    EXPECT_EQ(w->Node::getScaleY(), -3.0f);
    EXPECT_EQ(w->getScaleZ(), 3.0f);
    EXPECT_EQ(w->getScaleY(), 3.0f);

    w->setScale(1.5f, 0.5f);
    EXPECT_EQ(w->Node::getScaleX(), -1.5f);
    EXPECT_EQ(w->Node::getScaleY(), -0.5f);

    // Unflipping turns the stored values back to the positive visible scales, 1.5 and 0.5.
    w->setFlippedX(false);
    w->setFlippedY(false);
    EXPECT_EQ(w->Node::getScaleX(), 1.5f);
    EXPECT_EQ(w->Node::getScaleY(), 0.5f);
    EXPECT_FALSE(w->isFlippedX());
}

TEST_F(WidgetTest, BoundariesComeFromPositionAnchorAndUnscaledSize) {
    Widget* w = Widget::create();
    w->setContentSize(Size(100, 40));
    w->setAnchorPoint(Vec2(0.25f, 0.5f));
    w->setPosition(50, 60);
    w->setScale(3);
    // The trace is: left = 50 − 0.25 × 100 = 25, right = 25 + 100 = 125, bottom = 60 − 0.5 × 40 =
    // 40, top = 40 + 40 = 80. The scale of 3 takes no part.
    EXPECT_EQ(w->getLeftBoundary(), 25.0f);
    EXPECT_EQ(w->getRightBoundary(), 125.0f);
    EXPECT_EQ(w->getBottomBoundary(), 40.0f);
    EXPECT_EQ(w->getTopBoundary(), 80.0f);
}

TEST_F(WidgetTest, WidgetParentsAndAncestors) {
    Widget* top = Widget::create();
    Node* plain = Node::create();
    Widget* w = Widget::create();
    top->addChild(plain);
    plain->addChild(w);
    // getWidgetParent looks only at the direct parent, which here is a plain node.
    // getAncestorWidget climbs past non-widgets to top, and top has no widget above it.
    EXPECT_EQ(w->getWidgetParent(), nullptr);
    EXPECT_EQ(Widget::getAncestorWidget(w), top);
    EXPECT_EQ(Widget::getAncestorWidget(top), nullptr);
}

TEST_F(WidgetTest, LayoutParametersAreKeptPerKindAndTheLastSetIsCurrent) {
    Widget* w = Widget::create();
    LinearLayoutParameter* linear = LinearLayoutParameter::create();
    RelativeLayoutParameter* relative = RelativeLayoutParameter::create();
    w->setLayoutParameter(linear);
    w->setLayoutParameter(relative);
    EXPECT_EQ(w->getLayoutParameter(), relative);
    // Each kind keeps its own slot, so the linear parameter is still found by type after the
    // relative one became current.
    EXPECT_EQ(w->getLayoutParameter(LayoutParameter::Type::LINEAR), linear);
    w->setLayoutParameter(nullptr);
    EXPECT_EQ(w->getLayoutParameter(), relative) << "null is ignored";

    // A new one of the same kind replaces and releases the old.
    const auto kept = dk::retained(linear);
    const auto held = linear->getReferenceCount();
    LinearLayoutParameter* replacement = LinearLayoutParameter::create();
    w->setLayoutParameter(replacement);
    // The widget dropped exactly one reference to the old parameter when the replacement took the
    // linear slot.
    EXPECT_EQ(linear->getReferenceCount(), held - 1);
    EXPECT_EQ(w->getLayoutParameter(), replacement);
}

TEST_F(WidgetTest, FocusMovesRunBothHooksAndKeepOneFocusedWidget) {
    Widget* a = Widget::create();
    Widget* b = Widget::create();
    // With no loser and nothing focused, a takes the focus and becomes the static current focused
    // widget.
    a->dispatchFocusEvent(nullptr, a);
    EXPECT_TRUE(a->isFocused());
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), a);

    // A losing widget that is not focused stands for the focused one.
    b->dispatchFocusEvent(b, b);
    EXPECT_FALSE(a->isFocused());
    EXPECT_TRUE(b->isFocused());
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), b);
    // Now b is focused itself: getting what already has the focus is no move.
    a->dispatchFocusEvent(b, b);
    EXPECT_TRUE(b->isFocused());

    // A hook its owner cleared is skipped; the losing widget's hook still moves the focus.
    Widget* c = Widget::create();
    c->onFocusChanged = nullptr;
    c->dispatchFocusEvent(b, c);
    EXPECT_FALSE(b->isFocused());
    EXPECT_TRUE(c->isFocused());
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), c);

    // After this move, the focused widget is one of the autoreleased widgets. Draining destroys
    // them all, and the static current focus ends up null instead of pointing at a freed widget.
    c->dispatchFocusEvent(nullptr, a);
    drainPool();
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), nullptr) << "the focused widget was destroyed";
}

TEST_F(WidgetTest, TheNextFocusedWidget) {
    Widget* a = Widget::create();
    Widget* b = Widget::create();
    Widget* c = Widget::create();
    // Not focused, and the current widget is no container: it stays.
    EXPECT_EQ(a->findNextFocusedWidget(Widget::FocusDirection::RIGHT, b), b);

    // The hook decides first, and its answer takes the focus.
    int asked = 0;
    // The hook receives the direction. RIGHT names c, and every other direction gives null.
    a->onNextFocusedWidget = [&](Widget::FocusDirection d) {
        ++asked;
        return d == Widget::FocusDirection::RIGHT ? c : nullptr;
    };
    a->dispatchFocusEvent(nullptr, a);
    EXPECT_EQ(a->findNextFocusedWidget(Widget::FocusDirection::RIGHT, a), c);
    // The count is 2 by this point, so the hook runs twice between the focus move and the search.
    // Its answer c then holds the focus, and a loses it.
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(c->isFocused());
    EXPECT_FALSE(a->isFocused());

    // A focused widget with no container above answers the current one.
    a->onNextFocusedWidget = nullptr;
    EXPECT_EQ(c->findNextFocusedWidget(Widget::FocusDirection::LEFT, c), c);
}

TEST_F(WidgetTest, ACloneCopiesPropertiesAndWidgetChildrenOnly) {
    HookWidget* model = HookWidget::create();
    model->setContentSize(Size(80, 30));
    model->setAnchorPoint(Vec2(0.2f, 0.7f));
    model->setPosition(12, 34);
    model->setScaleX(2);
    model->setFlippedX(true);
    model->setRotation(15);
    model->setTag(7);
    model->setName("model");
    model->setActionTag(99);
    model->setLocalZOrder(3);
    model->setColor(Color3B(10, 20, 30));
    model->setOpacity(100);
    model->setOpacityCascading(true);
    // Most values set on the model differ from a new widget's defaults, so each copied value shows
    // in the checks below.
    model->setTouchEnabled(true);
    model->setSwallowTouches(false);
    model->setPropagateTouchEvents(false);
    model->setFocusEnabled(false);
    model->setSizeType(Widget::SizeType::PERCENT);
    model->setSizePercent(Vec2(0.5f, 0.5f));
    int clicks = 0, events = 0;
    model->setClickCallback([&](Ref*) { ++clicks; });
    model->setEventCallback([&](Ref*, int) { ++events; });
    // Two kinds of parameter; the linear one, set last, is current.
    RelativeLayoutParameter* relative = RelativeLayoutParameter::create();
    relative->setRelativeName("r");
    // The put flag is set here so the copy can show it coming back false, while the relative name
    // is carried over.
    relative->setPut(true);
    model->setLayoutParameter(relative);
    LinearLayoutParameter* linear = LinearLayoutParameter::create();
    linear->setGravity(LinearLayoutParameter::LinearGravity::RIGHT);
    linear->setMargin(ui::Margin(1, 2, 3, 4));
    model->setLayoutParameter(linear);

    // Children: a widget with a widget child of its own, and a plain node.
    Widget* child = Widget::create();
    child->setName("child");
    child->addChild(Widget::create());
    child->getChildren().at(0)->setName("grandchild");
    model->addChild(child);
    Node* plain = Node::create();
    plain->setName("plain");
    model->addChild(plain);

    auto* copy = dynamic_cast<HookWidget*>(model->clone());
    ASSERT_NE(copy, nullptr) << "a clone is of the model's class";
    EXPECT_EQ(copy->getReferenceCount(), 1u);
    EXPECT_EQ(copy->getContentSize(), Size(80, 30));
    EXPECT_EQ(copy->getAnchorPoint(), Vec2(0.2f, 0.7f));
    EXPECT_EQ(copy->getPosition(), Vec2(12, 34));
    EXPECT_EQ(copy->getScaleX(), 2.0f);
    // The flip is copied on top of the visible scale, so the copy stores −2 just as the model
    // does.
    EXPECT_EQ(copy->Node::getScaleX(), -2.0f);
    EXPECT_TRUE(copy->isFlippedX());
    EXPECT_EQ(copy->getRotation(), 15.0f);
    EXPECT_EQ(copy->getTag(), 7);
    EXPECT_EQ(copy->getName(), "model");
    EXPECT_EQ(copy->getActionTag(), 99);
    EXPECT_EQ(copy->getLocalZOrder(), 3);
    EXPECT_EQ(copy->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(copy->getOpacity(), 100);
    EXPECT_TRUE(copy->isOpacityCascading());
    EXPECT_TRUE(copy->isTouchEnabled());
    EXPECT_TRUE(copy->isSwallowTouches()) << "swallowing is not copied";
    EXPECT_FALSE(copy->isPropagateTouchEvents());
    EXPECT_FALSE(copy->isFocusEnabled());
    EXPECT_EQ(copy->getSizeType(), Widget::SizeType::PERCENT);
    EXPECT_EQ(copy->getSizePercent(), Vec2(0.5f, 0.5f));

    // Callbacks: the click callback is shared, the event callback is not copied.
    copy->releaseInside();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(static_cast<bool>(copy->getEventCallback()));

    // Layout parameters are cloned, not shared, and the model's current kind stays current.
    auto* copiedLinear = dynamic_cast<LinearLayoutParameter*>(copy->getLayoutParameter());
    ASSERT_NE(copiedLinear, nullptr);
    EXPECT_NE(copiedLinear, linear);
    EXPECT_EQ(copiedLinear->getGravity(), LinearLayoutParameter::LinearGravity::RIGHT);
    EXPECT_EQ(copiedLinear->getMargin(), ui::Margin(1, 2, 3, 4));
    auto* copiedRelative =
        dynamic_cast<RelativeLayoutParameter*>(copy->getLayoutParameter(LayoutParameter::Type::RELATIVE));
    ASSERT_NE(copiedRelative, nullptr);
    EXPECT_EQ(copiedRelative->getRelativeName(), "r");
    EXPECT_FALSE(copiedRelative->isPut());

    // Widget children recursively; the plain node stays behind.
    ASSERT_EQ(copy->getChildCount(), 1u);
    auto* copiedChild = dynamic_cast<Widget*>(copy->getChildren().at(0));
    ASSERT_NE(copiedChild, nullptr);
    EXPECT_NE(copiedChild, child);
    EXPECT_EQ(copiedChild->getName(), "child");
    ASSERT_EQ(copiedChild->getChildCount(), 1u);
    EXPECT_EQ(copiedChild->getChildren().at(0)->getName(), "grandchild");
    EXPECT_EQ(copy->getChildByName("plain"), nullptr);
    EXPECT_EQ(events, 0);
}

TEST_F(WidgetTest, CloningCopiesBothFlipsOnTopOfTheVisibleScale) {
    Widget* model = Widget::create();
    // The model stores an X scale of 2 and a Y scale of −3. The copy must reproduce both the
    // visible values and the stored signs.
    model->setScale(2, 3);
    model->setFlippedY(true);
    model->setEnabled(false);
    Widget* copy = model->clone();
    EXPECT_EQ(copy->getScaleY(), 3.0f);
    EXPECT_EQ(copy->Node::getScaleY(), -3.0f);
    EXPECT_EQ(copy->Node::getScaleX(), 2.0f);
    // Disabled state and the lost brightness that comes with it are both carried over to the copy.
    EXPECT_FALSE(copy->isEnabled());
    EXPECT_FALSE(copy->isBright());
}

TEST_F(WidgetTest, ASizePercentGoesToTheLayoutComponentWhenTheComponentLaysTheWidgetOut) {
    Widget* parent = runningParent(Size(200, 100));
    auto* w = ComponentLaidWidget::create();
    w->setContentSize(Size(40, 20));
    w->setPosition(100, 50);
    parent->addChild(w);
    // Before the component takes over, the widget's own fractions are 40/200 = 0.2 and 20/100 =
    // 0.2.
    EXPECT_EQ(w->getSizePercent(), Vec2(0.2f, 0.2f));
    w->layOutByComponent();
    EXPECT_EQ(w->getComponent("__ui_layout"), nullptr) << "made only when needed";

    // This is the first call after the flag is set. It makes the component and hands it the
    // fraction, giving 0.5 × 200 = 100 wide and 0.25 × 100 = 25 high.
    w->setSizePercent(Vec2(0.5f, 0.25f));
    auto* component = dynamic_cast<ui::LayoutComponent*>(w->getComponent("__ui_layout"));
    ASSERT_NE(component, nullptr);
    EXPECT_TRUE(component->getUsingPercentContentSize());
    EXPECT_EQ(component->getPercentContentSize(), Vec2(0.5f, 0.25f));
    EXPECT_EQ(w->getContentSize(), Size(100, 25));
    EXPECT_EQ(w->getSizePercent(), Vec2(0.2f, 0.2f)) << "the widget's own percentage is left alone";
    // Position 100 with anchor 0.5 and width 100 puts the left edge at 50, and 200 − 150 leaves 50
    // on the right.
    EXPECT_FLOAT_EQ(component->getLeftMargin(), 50);
    EXPECT_FLOAT_EQ(component->getRightMargin(), 50);

    // The same component is found again, and it follows the parent from then on.
    EXPECT_EQ(w->getOrCreateLayoutComponent(), component);
    parent->setContentSize(Size(400, 100));
    ui::Helper::doLayout(parent);
    // After doLayout, the component takes 0.5 of the new 400 width. Height stays 25 because the
    // parent is still 100 high.
    EXPECT_EQ(w->getContentSize(), Size(200, 25));
}

TEST_F(WidgetTest, TheLayoutComponentIsMadeOnceAndNeverTakenForAnotherKind) {
    Widget* w = Widget::create();
    ui::LayoutComponent* made = w->getOrCreateLayoutComponent();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(w->getOrCreateLayoutComponent(), made);

    // A component of another kind under the name is not handed out as a layout component.
    Widget* other = Widget::create();
    Component* foreign = Component::create();
    foreign->setName("__ui_layout");
    ASSERT_TRUE(other->addComponent(foreign));
    // A component of another kind under the reserved name is left in place, and no layout
    // component is returned instead.
    EXPECT_EQ(other->getOrCreateLayoutComponent(), nullptr);
    other->setSizePercent(Vec2(0.5f, 0.5f));  // plain widget: stored as its own
    EXPECT_EQ(other->getSizePercent(), Vec2(0.5f, 0.5f));
}

}  // namespace
}  // namespace dk::test
