// The widget's touch state machine driven by synthetic touches through the GL view and the real
// event dispatcher: what is claimed, the events and clicks a finger produces, the highlight, the
// clipping and camera hit tests, propagation to widget parents, and focus taken by a click.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerTouchOneByOne.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/Widget.h"
#include "tests/engine/widgets/WidgetTestSupport.h"
#include "tests/support/RendererFixture.h"
#include "tests/support/TouchInput.h"

namespace dk::test {
namespace {

using ui::Widget;
using Strings = std::vector<std::string>;

const char* nameOf(Widget::TouchEventType type) {
    switch (type) {
        case Widget::TouchEventType::BEGAN:
            return "BEGAN";
        case Widget::TouchEventType::MOVED:
            return "MOVED";
        case Widget::TouchEventType::ENDED:
            return "ENDED";
        default:
            return "CANCELED";
    }
}

// A parent widget that notes the child touches climbing through it.
class InterceptingWidget : public Widget {
public:
    static InterceptingWidget* create() { return makeWidget<InterceptingWidget>(); }
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override {
        seen.push_back(std::string(nameOf(type)) + (sender->getName().empty() ? "" : ":" + sender->getName()));
        cameraSeen.push_back(_hitCamera);
        Widget::interceptTouchEvent(type, sender, touch);
    }
    Strings seen;
    std::vector<const Camera*> cameraSeen;
};

// The older callback form: a member function of a plain engine object.
class LegacyReceiver : public Ref {
public:
    void onTouch(Ref* sender, int type) {
        (void)sender;
        types.push_back(type);
    }
    std::vector<int> types;
};

class WidgetTouchTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        if (HasFatalFailure()) return;
        _view->setCaptureFrames(false);
        // As the game sets it: touches arrive in view pixels and become design points.
        _view->setDesignResolutionSize(float(gl().width()), float(gl().height()), ResolutionPolicy::NO_BORDER);

        scene = Scene::create();
        // Touches nobody claimed end up here, after the scene graph.
        auto* behind = EventListenerTouchOneByOne::create();
        behind->onTouchBegan = [this](Touch*, Event*) {
            ++reachedBehind;
            return false;
        };
        _director->getEventDispatcher()->addListenerWithPriority(behind, 1);

        // 500-600 x 345-405 on screen.
        button = track(HookWidget::create(), "button");
        button->setContentSize(Size(100, 60));
        button->setPosition(550, 375);
        button->setTouchEnabled(true);
        scene->addChild(button);
        _director->replaceScene(scene);
        _director->mainLoop();
    }

    // Records every event and click of the widget under the name.
    template <class W>
    W* track(W* widget, const std::string& name) {
        widget->setName(name);
        widget->setTouchCallback(
            [this, name](Ref*, Widget::TouchEventType type) { events.push_back(name + ":" + nameOf(type)); });
        widget->setClickCallback([this, name](Ref*) { events.push_back(name + ":click"); });
        return widget;
    }

    // One finger, in GL points (origin bottom-left); the view takes them top-left first.
    void touch(int phase, float x, float y) { dk::test::sendTouch(_view, float(gl().height()), 3, phase, x, y); }
    void press(float x, float y) { touch(0, x, y); }
    void slide(float x, float y) { touch(1, x, y); }
    void lift(float x, float y) { touch(2, x, y); }
    void cancel(float x, float y) { touch(3, x, y); }
    void tap(float x, float y) {
        press(x, y);
        lift(x, y);
    }
    Strings takeEvents() { return std::exchange(events, {}); }

    Scene* scene = nullptr;
    HookWidget* button = nullptr;
    int reachedBehind = 0;
    Strings events;
};

TEST_F(WidgetTouchTest, TouchesThatBeginOutsideOrOnNothingAreNotClaimed) {
    press(450, 375);
    EXPECT_EQ(reachedBehind, 1) << "offered to the listeners behind the widget";
    slide(550, 375);
    lift(550, 375);
    EXPECT_TRUE(takeEvents().empty()) << "a finger that comes in later is never picked up";
    EXPECT_FALSE(button->isHighlighted());

    // A widget without area: zero width, then zero height.
    for (const Size& size : {Size(0, 60), Size(100, 0)}) {
        button->setContentSize(size);
        const int before = reachedBehind;
        tap(550, 375);
        EXPECT_EQ(reachedBehind, before + 1);
        EXPECT_TRUE(takeEvents().empty());
    }
}

TEST_F(WidgetTouchTest, LeavingAndEndingOutsideCancelsWithoutAClick) {
    button->hooks.clear();
    press(550, 375);
    EXPECT_EQ(reachedBehind, 0) << "a claimed touch is swallowed";
    EXPECT_TRUE(button->isHighlighted());
    // Positions in GL points, as the director converts them through the projection (to a fraction
    // of a point).
    EXPECT_TRUE(button->getTouchBeganPosition().distance(Vec2(550, 375)) < 0.5f);
    slide(700, 375);
    EXPECT_FALSE(button->isHighlighted()) << "the highlight goes off at the move";
    EXPECT_TRUE(button->getTouchMovePosition().distance(Vec2(700, 375)) < 0.5f);
    lift(700, 380);
    EXPECT_TRUE(button->getTouchEndPosition().distance(Vec2(700, 380)) < 0.5f);
    EXPECT_EQ(takeEvents(), (Strings{"button:BEGAN", "button:MOVED", "button:CANCELED"}));
    EXPECT_EQ(button->hooks, (Strings{"pressed", "normal"}));
}

TEST_F(WidgetTouchTest, ComingBackInsideHighlightsAgainAndEndsWithAClick) {
    press(550, 375);
    slide(700, 375);
    slide(590, 400);
    EXPECT_TRUE(button->isHighlighted());
    lift(590, 400);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(takeEvents(), (Strings{"button:BEGAN", "button:MOVED", "button:MOVED", "button:ENDED", "button:click"}));

    // A cancelled touch never clicks, even inside.
    press(550, 375);
    cancel(550, 375);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(takeEvents(), (Strings{"button:BEGAN", "button:CANCELED"}));
}

TEST_F(WidgetTouchTest, TheOlderTargetCallbackHearsEachEventByNumber) {
    LegacyReceiver receiver;
    button->setTouchTarget(&receiver, static_cast<Widget::TouchSelector>(&LegacyReceiver::onTouch));
    tap(550, 375);
    press(550, 375);
    slide(800, 375);
    lift(800, 375);
    EXPECT_EQ(receiver.types, (std::vector<int>{0, 2, 0, 1, 3}));
    button->setTouchTarget(nullptr, nullptr);
}

TEST_F(WidgetTouchTest, DisabledOrHiddenWidgetsAndTheirDescendantsAreNotClaimed) {
    // scene > holder (plain node) > parent (widget) > child (widget), the child at 250-350 x 120-180.
    Node* holder = Node::create();
    Widget* parent = Widget::create();
    Widget* child = track(Widget::create(), "child");
    child->setContentSize(Size(100, 60));
    child->setPosition(300, 150);
    child->setTouchEnabled(true);
    parent->addChild(child);
    holder->addChild(parent);
    scene->addChild(holder);

    const struct {
        const char* what;
        void (*apply)(Node* holder, Widget* parent, Widget* child, bool on);
    } cases[] = {
        {"disabled widget", [](Node*, Widget*, Widget* c, bool on) { c->setEnabled(!on); }},
        {"hidden widget", [](Node*, Widget*, Widget* c, bool on) { c->setVisible(!on); }},
        {"disabled ancestor widget", [](Node*, Widget* p, Widget*, bool on) { p->setEnabled(!on); }},
        {"hidden ancestor widget", [](Node*, Widget* p, Widget*, bool on) { p->setVisible(!on); }},
        {"hidden plain ancestor", [](Node* h, Widget*, Widget*, bool on) { h->setVisible(!on); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.apply(holder, parent, child, true);
        const int before = reachedBehind;
        tap(300, 150);
        EXPECT_EQ(reachedBehind, before + 1);
        EXPECT_TRUE(takeEvents().empty());
        c.apply(holder, parent, child, false);
        tap(300, 150);
        EXPECT_EQ(takeEvents(), (Strings{"child:BEGAN", "child:ENDED", "child:click"}));
    }
}

TEST_F(WidgetTouchTest, ClippingContainersAboveTheWidgetLimitWhereItCanBeTouched) {
    // outer clips to 100-300 x 100-300; inner, a clipping container inside it, to 100-500 x 100-300;
    // between inner and the widget sits a plain widget, so the nearest clipping container is two
    // levels up. The widget spans 250-350 x 220-280: half of it lies outside the outer clip.
    ui::Layout* outer = ui::Layout::create();
    outer->setAnchorPoint(Vec2::ZERO);
    outer->setContentSize(Size(200, 200));
    outer->setPosition(100, 100);
    outer->setClippingEnabled(true);
    ui::Layout* inner = ui::Layout::create();
    inner->setAnchorPoint(Vec2::ZERO);
    inner->setContentSize(Size(400, 200));
    inner->setClippingEnabled(true);
    Widget* middle = Widget::create();
    middle->setAnchorPoint(Vec2::ZERO);
    Widget* child = track(Widget::create(), "child");
    child->setContentSize(Size(100, 60));
    child->setPosition(200, 150);
    child->setTouchEnabled(true);
    middle->addChild(child);
    inner->addChild(middle);
    outer->addChild(inner);
    scene->addChild(outer);

    tap(275, 250);
    EXPECT_EQ(takeEvents(), (Strings{"child:BEGAN", "child:ENDED", "child:click"}));
    EXPECT_TRUE(child->isAffectedByClipping());

    const int before = reachedBehind;
    tap(325, 250);
    EXPECT_EQ(reachedBehind, before + 1) << "inside the inner clip, outside the outer one";
    EXPECT_TRUE(takeEvents().empty());

    // Without clipping anywhere the whole widget answers.
    outer->setClippingEnabled(false);
    inner->setClippingEnabled(false);
    tap(325, 250);
    EXPECT_EQ(takeEvents(), (Strings{"child:BEGAN", "child:ENDED", "child:click"}));
    EXPECT_FALSE(child->isAffectedByClipping());

    // A finger that began inside may move over the clipped-away part and stay highlighted.
    outer->setClippingEnabled(true);
    press(275, 250);
    slide(325, 250);
    EXPECT_TRUE(child->isHighlighted());
    lift(325, 250);
    EXPECT_EQ(takeEvents(), (Strings{"child:BEGAN", "child:MOVED", "child:ENDED", "child:click"}));
}

TEST_F(WidgetTouchTest, EnablingTouchTwiceRegistersOneListener) {
    button->setTouchEnabled(true);
    EXPECT_TRUE(button->isTouchEnabled());
    // Without swallowing, a second listener would hear the same finger a second time.
    button->setSwallowTouches(false);
    EXPECT_FALSE(button->isSwallowTouches());
    tap(550, 375);
    EXPECT_EQ(takeEvents(), (Strings{"button:BEGAN", "button:ENDED", "button:click"}));
    EXPECT_EQ(reachedBehind, 1) << "not swallowed: the finger goes on to the listeners behind";

    button->setTouchEnabled(false);
    EXPECT_FALSE(button->isSwallowTouches()) << "no listener left to ask";
    tap(550, 375);
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_EQ(reachedBehind, 2);
}

TEST_F(WidgetTouchTest, SwallowingCanOnlyBeSwitchedOnceTouchIsEnabled) {
    Widget* late = track(Widget::create(), "late");
    late->setContentSize(Size(100, 60));
    late->setPosition(950, 375);
    scene->addChild(late);
    late->setSwallowTouches(false);
    EXPECT_FALSE(late->isSwallowTouches());
    late->setTouchEnabled(true);
    EXPECT_TRUE(late->isSwallowTouches()) << "the earlier switch had nothing to act on";
    tap(950, 375);
    EXPECT_EQ(takeEvents(), (Strings{"late:BEGAN", "late:ENDED", "late:click"}));
    EXPECT_EQ(reachedBehind, 0);
}

TEST_F(WidgetTouchTest, AWidgetIsHitThroughTheCameraThatShowsIt) {
    // The second camera looks 300 points further right: the widget's world 500-600 shows at
    // 200-300 on screen, and only that camera sees it.
    Camera* second = Camera::create();
    second->setCameraFlag(2);
    const Vec3 eye = second->getPosition3D();
    second->setPosition3D(Vec3(eye.x + 300, eye.y, eye.z));
    second->lookAt(Vec3(eye.x + 300, eye.y, 0));
    scene->addChild(second);
    ASSERT_EQ(scene->getCameras().size(), 2u);
    button->setCameraMask(2);

    InterceptingWidget* parent = InterceptingWidget::create();
    auto kept = dk::retained(button);
    button->removeFromParent();
    parent->addChild(button);
    kept = nullptr;
    parent->setCameraMask(2);
    scene->addChild(parent);

    tap(550, 375);
    EXPECT_TRUE(takeEvents().empty()) << "the default camera does not see it";
    press(250, 375);
    EXPECT_TRUE(button->isHighlighted());
    slide(280, 380);
    EXPECT_TRUE(button->isHighlighted()) << "moves are tested through the camera that hit";
    slide(350, 380);
    EXPECT_FALSE(button->isHighlighted());
    lift(350, 380);
    EXPECT_EQ(takeEvents(), (Strings{"button:BEGAN", "button:MOVED", "button:MOVED", "button:CANCELED"}));
    ASSERT_EQ(parent->cameraSeen.size(), 4u);
    EXPECT_EQ(parent->cameraSeen[0], second) << "the parent sees the child's touch through the same camera";

    // Seen by both cameras and hit through the default one: the moves reach the widget while the
    // second camera is offering them, yet are still tested through the camera that hit.
    button->setCameraMask(3);
    parent->setCameraMask(3);
    press(550, 375);
    slide(560, 380);
    EXPECT_TRUE(button->isHighlighted());
    slide(250, 375);
    EXPECT_FALSE(button->isHighlighted()) << "where only the second camera shows it";
    lift(250, 375);
    EXPECT_EQ(takeEvents(), (Strings{"button:BEGAN", "button:MOVED", "button:MOVED", "button:CANCELED"}));
}

TEST_F(WidgetTouchTest, ChildTouchesClimbToEveryWidgetAboveUnlessPropagationIsOff) {
    // top > plain node > middle > button: the climb passes the middle widget and stops at a plain node.
    InterceptingWidget* top = InterceptingWidget::create();
    InterceptingWidget* middle = InterceptingWidget::create();
    Node* plain = Node::create();
    InterceptingWidget* bottom = InterceptingWidget::create();
    auto kept = dk::retained(button);
    button->removeFromParent();
    middle->addChild(button);
    kept = nullptr;
    bottom->addChild(middle);
    plain->addChild(bottom);
    top->addChild(plain);
    scene->addChild(top);

    press(550, 375);
    slide(560, 380);
    lift(560, 380);
    EXPECT_EQ(middle->seen, (Strings{"BEGAN:button", "MOVED:button", "ENDED:button"}));
    EXPECT_EQ(bottom->seen, middle->seen) << "the default intercept passes the event on up";
    EXPECT_TRUE(top->seen.empty()) << "a plain node parent ends the climb";
    EXPECT_EQ(middle->cameraSeen.front(), scene->getDefaultCamera());
    // The parent's borrowed hit camera is given back when the event has passed.
    middle->seen.clear();

    press(550, 375);
    cancel(550, 375);
    EXPECT_EQ(middle->seen, (Strings{"BEGAN:button", "CANCELED:button"}));
    middle->seen.clear();

    button->setPropagateTouchEvents(false);
    tap(550, 375);
    EXPECT_TRUE(middle->seen.empty());
    EXPECT_EQ(takeEvents().size(), 9u) << "the widget's own events are unaffected";
}

TEST_F(WidgetTouchTest, AClickThatRemovesTheWidgetCompletesSafely) {
    bool afterRemoval = false;
    button->setClickCallback([&](Ref* sender) {
        EXPECT_EQ(sender, button);
        button->removeFromParent();
        // Still alive: the widget holds itself while its callbacks run.
        afterRemoval = button->getParent() == nullptr;
    });
    AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
    ASSERT_EQ(button->getReferenceCount(), 1u) << "only the scene holds it";
    tap(550, 375);
    EXPECT_TRUE(afterRemoval);
    button = nullptr;
    const int before = reachedBehind;
    tap(550, 375);
    EXPECT_EQ(reachedBehind, before + 1) << "its listener went with it";
}

TEST_F(WidgetTouchTest, AClickTakesTheFocusOnceAndDestroyingTheWidgetDropsIt) {
    std::vector<std::pair<Widget*, Widget*>> moves;
    _director->getEventDispatcher()->addListenerWithPriority(
        FocusListener::create(
            [&](EventFocus* e) { moves.emplace_back(e->getWidgetLoseFocus(), e->getWidgetGetFocus()); }),
        1);
    ASSERT_EQ(Widget::getCurrentFocusedWidget(), nullptr);

    tap(550, 375);
    EXPECT_TRUE(button->isFocused());
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), button);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], std::make_pair(static_cast<Widget*>(nullptr), static_cast<Widget*>(button)));
    EXPECT_EQ(takeEvents(), (Strings{"button:BEGAN", "button:ENDED", "button:click"}));

    tap(550, 375);
    EXPECT_EQ(moves.size(), 1u) << "a second click sends no focus event";

    // Another widget takes the focus from it.
    HookWidget* other = track(HookWidget::create(), "other");
    other->setContentSize(Size(100, 60));
    other->setPosition(950, 375);
    other->setTouchEnabled(true);
    scene->addChild(other);
    tap(950, 375);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[1], std::make_pair(static_cast<Widget*>(button), static_cast<Widget*>(other)));
    EXPECT_FALSE(button->isFocused());
    EXPECT_TRUE(other->isFocused());

    // A widget that does not take focus leaves it where it is.
    button->setFocusEnabled(false);
    tap(550, 375);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), other);
    EXPECT_EQ(moves.size(), 2u);

    AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
    other->removeFromParent();
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), nullptr) << "destroying the focused widget clears it";
}

}  // namespace
}  // namespace dk::test
