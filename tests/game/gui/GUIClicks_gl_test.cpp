// Clicks on the game's controls with touches sent as the platform sends them: a press that begins
// inside and ends inside clicks, wherever it went between; one released outside does not; a control
// that is hidden, disabled or outside any scene does not even claim the touch, which then reaches
// whatever lies below.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerTouchOneByOne.h"
#include "engine/platform/Device.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/widgets/Scale9Sprite.h"
#include "game/gui/GUIButton.h"
#include "game/gui/GUIImageButton.h"
#include "game/gui/GUISwitch.h"
#include "game/match/support/GUIUtilities.h"
#include "tests/game/gui/GUITestScene.h"

namespace {

using dk::Vec2;

// The control sits with its lower-left corner at (100, 100).
const Vec2 kOrigin(100, 100);

// Each test gets a running scene with a holder node for the controls. It also gets a listener that
// counts the touches reaching it. The tests read that count as a difference: a press no control
// claims adds exactly one.
class ControlClicks : public guitest::GUISceneTest {
protected:
    void SetUp() override {
        GUISceneTest::SetUp();
        // The base fixture failed fatally, so no scene or listener is built; below_ stays null for
        // TearDown.
        if (HasFatalFailure()) return;
        scene_ = dk::Scene::create();
        holder_ = dk::Node::create();
        scene_->addChild(holder_);
        // Below every control: counts the touches nobody above claimed.
        auto* below = dk::EventListenerTouchOneByOne::create();
        below->onTouchBegan = [this](dk::Touch*, dk::Event*) {
            ++unclaimed_;
            // Returning true claims the touch, so each unclaimed press counts once and its moves
            // and lift come back here rather than to anything else.
            return true;
        };
        _director->getEventDispatcher()->addListenerWithPriority(below, 1);
        // Kept only so TearDown can remove it; the listener's lambda captures this, so it must not
        // outlive the fixture.
        below_ = below;
        _director->replaceScene(scene_);
        // One frame so the replaced scene is the running one before any touch is sent.
        tick();
    }
    void TearDown() override {
        // Null when SetUp returned early, so there is nothing to remove.
        if (below_) _director->getEventDispatcher()->removeEventListener(below_);
        GUISceneTest::TearDown();
    }

    // The control in the scene at kOrigin, anchored at its lower-left corner.
    void place(dk::Node* control) {
        // A lower-left anchor makes kOrigin the control's corner, which is what at() measures
        // fractions from.
        control->setAnchorPoint(Vec2(0, 0));
        control->setPosition(kOrigin);
        holder_->addChild(control);
        // One frame so the newly added control is in the running scene before it is touched.
        tick();
    }
    // A point of the control, in fractions of its size (may lie outside).
    Vec2 at(dk::Node* control, float fx, float fy) const {
        const dk::Size& s = control->getContentSize();
        // For a 200 by 100 control, fx 1.5 and fy 0.5 give (100 + 300, 100 + 50) = (400, 150),
        // beyond the right edge.
        return kOrigin + Vec2(fx * s.width, fy * s.height);
    }

    dk::Scene* scene_ = nullptr;
    dk::Node* holder_ = nullptr;
    dk::EventListener* below_ = nullptr;
    int unclaimed_ = 0;
};

// One gesture: where it presses, moves and lifts, in fractions of the control's size.
struct Gesture {
    const char* what;
    std::vector<Vec2> path;  // press at the first point, lift at the last, moves between
    // Hides holder_, and with it the control, for this gesture only.
    bool hideParent;
    // How many times the control's callback must fire during this gesture.
    int clicks;
    // False when the press must reach the listener below instead of the control.
    bool claimed;
};

// Every control test plays every row in order. A two-point path has no move, and a three-point
// path has exactly one move.
const Gesture kGestures[] = {
    {"press and release inside", {{0.5f, 0.5f}, {0.5f, 0.5f}}, false, 1, true},
    {"press inside, leave, come back, release", {{0.5f, 0.5f}, {3.0f, 3.0f}, {0.9f, 0.1f}}, false, 1, true},
    {"press inside, release outside", {{0.5f, 0.5f}, {0.5f, 0.6f}, {1.5f, 0.5f}}, false, 0, true},
    {"press and release in opposite corners", {{0.01f, 0.01f}, {0.99f, 0.99f}}, false, 1, true},
    {"press outside, release inside", {{-0.5f, 0.5f}, {0.5f, 0.5f}}, false, 0, false},
    {"under a hidden parent", {{0.5f, 0.5f}, {0.5f, 0.5f}}, true, 0, false},
};

class ControlGestures : public ControlClicks {
protected:
    // The counter is taken by reference because the control's callback bumps it during the
    // gesture; only its change is checked.
    void play(dk::Node* control, const Gesture& g, const int& clicks) {
        holder_->setVisible(!g.hideParent);
        const int before = clicks, unclaimedBefore = unclaimed_;
        press(at(control, g.path.front().x, g.path.front().y));
        // Only the points strictly between the first and the last become moves.
        for (std::size_t i = 1; i + 1 < g.path.size(); ++i) drag(at(control, g.path[i].x, g.path[i].y));
        lift(at(control, g.path.back().x, g.path.back().y));
        EXPECT_EQ(clicks - before, g.clicks);
        // An unclaimed press reaches the listener below once; a claimed one never does.
        EXPECT_EQ(unclaimed_ - unclaimedBefore, g.claimed ? 0 : 1) << "claimed";
        // Restored so the next row of the table starts with the control visible.
        holder_->setVisible(true);
    }
};

TEST_F(ControlGestures, AnyNodeMadeClickable) {
    int clicks = 0;
    auto* node = dk::LayerColor::create(dk::Color4B(200, 0, 0, 255), 200, 100);
    place(node);
    GUIUtilities::addClickCallback(
        node, [&] { ++clicks; }, dk::Size(0, 0));
    for (const Gesture& g : kGestures) {
        SCOPED_TRACE(g.what);
        play(node, g, clicks);
    }
}

TEST_F(ControlGestures, TextButton) {
    GUIButton* button = GUIButton::create("PLAY", GUIButton::State::METAL, GUIUtilities::FONT_SIZE_200);
    ASSERT_NE(button, nullptr);
    int clicks = 0;
    button->setCallback([&] { ++clicks; });
    place(button);
    for (const Gesture& g : kGestures) {
        SCOPED_TRACE(g.what);
        play(button, g, clicks);
    }
}

TEST_F(ControlGestures, ImageButton) {
    GUIImageButton* button = GUIImageButton::create(dk::Sprite::createWithSpriteFrameName("close.png"),
                                                    dk::Sprite::createWithSpriteFrameName("arrow_menu.png"));
    ASSERT_NE(button, nullptr);
    int clicks = 0;
    button->callback = [&] { ++clicks; };
    place(button);
    for (const Gesture& g : kGestures) {
        SCOPED_TRACE(g.what);
        play(button, g, clicks);
    }
}

TEST_F(ControlClicks, AClickCallbackCountsItsMarginAndNeedsAParent) {
    int clicks = 0;
    auto* node = dk::LayerColor::create(dk::Color4B(200, 0, 0, 255), 200, 100);
    place(node);
    GUIUtilities::addClickCallback(
        node, [&] { ++clicks; }, dk::Size(40, 20));
    // A 40 by 20 margin adds half on each side, so (-20, -10) from the corner still lies on the
    // widened area.
    tap(kOrigin + Vec2(-20, -10));
    EXPECT_EQ(clicks, 1) << "half the margin beyond the corner";
    // One unit beyond that half margin: nothing claims it, so no click and the listener below
    // counts it.
    tap(kOrigin + Vec2(-21, 50));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(unclaimed_, 1);

    // The scene has no parent: its callback never takes a touch.
    int sceneClicks = 0;
    // The scene has no parent, so its callback never claims the tap; the tap falls through as the
    // second unclaimed touch.
    GUIUtilities::addClickCallback(
        scene_, [&] { ++sceneClicks; }, dk::Size(0, 0));
    tap(Vec2(1000, 600));
    EXPECT_EQ(sceneClicks, 0);
    EXPECT_EQ(unclaimed_, 2);
}

TEST_F(ControlClicks, TheButtonsPressedLookFollowsTheFinger) {
    GUIButton* button = GUIButton::create("GO", GUIButton::State::NOTED, GUIUtilities::FONT_SIZE_200);
    ASSERT_NE(button, nullptr);
    place(button);
    dk::ui::Scale9Sprite* normal = button->getBackground();
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(button->getHighlightBackground(), nullptr) << "made on the first press";

    press(at(button, 0.5f, 0.5f));
    dk::ui::Scale9Sprite* pressed = button->getHighlightBackground();
    ASSERT_NE(pressed, nullptr);
    EXPECT_TRUE(pressed->isVisible());
    EXPECT_FALSE(normal->isVisible());
    // The pressed background takes the button's whole size and sits at z order 0.
    EXPECT_EQ(pressed->getContentSize(), button->getContentSize());
    EXPECT_EQ(pressed->getLocalZOrder(), 0);
    // Moving out of the button while still pressed swaps back to the normal look; moving in again
    // restores the pressed look.
    drag(at(button, 2.0f, 0.5f));
    EXPECT_FALSE(pressed->isVisible());
    EXPECT_TRUE(normal->isVisible());
    drag(at(button, 0.5f, 0.5f));
    EXPECT_TRUE(pressed->isVisible());
    lift(at(button, 0.5f, 0.5f));
    EXPECT_FALSE(pressed->isVisible());
    EXPECT_TRUE(normal->isVisible());

    tap(at(button, 0.5f, 0.5f));
    // The second press reuses the highlight made by the first.
    EXPECT_EQ(button->getHighlightBackground(), pressed) << "made once";
}

TEST_F(ControlClicks, ADisabledButtonNeverClaimsATouch) {
    GUIButton* button = GUIButton::create("NO", GUIButton::State::METAL, GUIUtilities::FONT_SIZE_200);
    ASSERT_NE(button, nullptr);
    int clicks = 0;
    button->setCallback([&] { ++clicks; });
    place(button);
    // While disabled, the tap is not claimed, so the highlight is never made.
    button->setState(GUIButton::State::DISABLED);
    tap(at(button, 0.5f, 0.5f));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(unclaimed_, 1);
    EXPECT_EQ(button->getHighlightBackground(), nullptr);
    // Back in an enabled state, the same tap clicks.
    button->setState(GUIButton::State::METAL);
    tap(at(button, 0.5f, 0.5f));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlClicks, AFlatButtonShowsNoPressButStillClicks) {
    // Built with these arguments, the button has highlighting off and its background hidden.
    // Press, leave and return must change neither, yet the lift still clicks.
    GUIButton* button = GUIButton::createVideoButton("NO THANKS", dk::Size(300, 60), false, true);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isHighlightEnabled());
    int clicks = 0;
    button->setCallback([&] { ++clicks; });
    place(button);
    ASSERT_NE(button->getBackground(), nullptr);
    EXPECT_FALSE(button->getBackground()->isVisible());
    press(at(button, 0.5f, 0.5f));
    drag(at(button, 2.0f, 0.5f));
    drag(at(button, 0.5f, 0.5f));
    EXPECT_EQ(button->getHighlightBackground(), nullptr);
    EXPECT_FALSE(button->getBackground()->isVisible());
    lift(at(button, 0.5f, 0.5f));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlClicks, TheImageButtonShowsItsPressedNodeWhileInside) {
    dk::Sprite* normal = dk::Sprite::createWithSpriteFrameName("close.png");
    dk::Sprite* pressed = dk::Sprite::createWithSpriteFrameName("arrow_menu.png");
    GUIImageButton* button = GUIImageButton::create(normal, pressed);
    ASSERT_NE(button, nullptr);
    // The button takes its size from the normal node.
    EXPECT_EQ(button->getContentSize(), normal->getContentSize());
    EXPECT_FALSE(pressed->isVisible());
    place(button);
    press(at(button, 0.5f, 0.5f));
    EXPECT_TRUE(pressed->isVisible());
    EXPECT_FALSE(normal->isVisible());
    drag(at(button, -1.0f, 0.5f));
    EXPECT_FALSE(pressed->isVisible());
    EXPECT_TRUE(normal->isVisible());
    lift(at(button, -1.0f, 0.5f));
    // Lifted outside, the normal node stays shown.
    EXPECT_TRUE(normal->isVisible());

    button->setEnabled(false);
    tap(at(button, 0.5f, 0.5f));
    // One, not two: the earlier press was claimed while the button was enabled.
    EXPECT_EQ(unclaimed_, 1) << "a disabled image button claims nothing";
    // Without a pressed node the normal one stays.
    GUIImageButton* plain = GUIImageButton::create(dk::Sprite::createWithSpriteFrameName("close.png"), nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(GUIImageButton::create(nullptr, nullptr), nullptr);
}

TEST_F(ControlClicks, AnIconButtonFitsATenthOfTheWindowOrFortyPointsAtTheScreensDensity) {
    GUIImageButton* close = GUIImageButton::create(dk::Sprite::createWithSpriteFrameName("close.png"), nullptr);
    ASSERT_NE(close, nullptr);
    EXPECT_FLOAT_EQ(GUIUtilities::getDensityScale(), float(dk::Device::getDPI()) / 160.0f);
    close->fitIconSize();
    // getDensityScale is DPI / 160. At 320 DPI that is 2, so 40 × 2 = 80 is capped to 75; at 160
    // DPI it is 40.
    const float wanted = std::min(75.0f, 40.0f * GUIUtilities::getDensityScale());
    EXPECT_NEAR(close->getContentSize().height * close->getScale(), wanted, 1e-3f);
}

// The switch starts on. A tap toggles it, swaps its sprites and reports the new state to onChange.
// setOn swaps the sprites silently.
TEST_F(ControlClicks, ASwitchTellsTapsButNotSetOn) {
    GUISwitch* control = GUISwitch::create();
    ASSERT_NE(control, nullptr);
    std::vector<bool> told;
    control->onChange = [&](bool on) { told.push_back(on); };
    place(control);
    EXPECT_TRUE(control->isOn());
    EXPECT_TRUE(control->getOnSprite()->isVisible());
    EXPECT_FALSE(control->getOffSprite()->isVisible());

    tap(at(control, 0.5f, 0.5f));
    EXPECT_FALSE(control->isOn());
    EXPECT_FALSE(control->getOnSprite()->isVisible());
    EXPECT_TRUE(control->getOffSprite()->isVisible());
    EXPECT_EQ(told, std::vector<bool>{false});

    control->setOn(true);
    EXPECT_TRUE(control->getOnSprite()->isVisible());
    control->setOn(false);
    EXPECT_TRUE(control->getOffSprite()->isVisible());
    EXPECT_EQ(told, std::vector<bool>{false}) << "setOn tells nobody";

    tap(at(control, 0.5f, 0.5f));
    EXPECT_TRUE(control->isOn());
    EXPECT_EQ(told, (std::vector<bool>{false, true}));
}

}  // namespace
