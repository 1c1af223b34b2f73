// Modal dialogs on the offscreen fixture, driven by the platform's touches and keys: the alert's
// layout and its buttons, taps outside the box, the back key over a stack of dialogs, the close
// icon, and dialogs that outlive or die with their screen. alerts.png shows a three-button alert
// over a dimmed court; node_dialog.png a node dialog with its close icon.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/platform/GLView.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/gui/GUIImageButton.h"
#include "game/gui/GUILabel.h"
#include "game/gui/GUIScene.h"
#include "game/gui/dialogs/XJAlert.h"
#include "game/gui/dialogs/XJDialog.h"
#include "game/gui/dialogs/XJNodeDialog.h"
#include "game/match/support/VisibleRect.h"
#include "game/menus/XJMainMenuScene.h"
#include "tests/game/gui/GUITestScene.h"
#include "tests/game/presentation/DialogTestScreen.h"

namespace {

using dk::Size;
using dk::Vec2;
using dk::test::Frame;
using dk::test::RGBA;

using dialogtest::HostScreen;

// The stand-in home screen, made the way the loader makes it.
class MenuScreen : public XJMainMenuScene {
public:
    // Builds the menu screen the way other create functions do: the RefPtr holds the new object,
    // so a failed init frees it on return. On success, release() hands that reference to
    // autorelease(), and the caller gets an object the current pool owns.
    static MenuScreen* create() {
        auto screen = dk::RefPtr<MenuScreen>::adopt(new (std::nothrow) MenuScreen());
        if (!screen || !screen->init()) return nullptr;
        MenuScreen* made = screen.release();
        made->autorelease();
        return made;
    }
};

// Each test starts with a fresh HostScreen as the director's scene. Alerts made by makeAlert are
// kept alive in made_, and every dialog is closed in TearDown.
class Dialogs : public guitest::GUISceneTest {
protected:
    // If the base fixture's set-up failed fatally, the method returns before the director or view
    // is touched. One frame runs after replaceScene, before the test body starts.
    void SetUp() override {
        GUISceneTest::SetUp();
        if (HasFatalFailure()) return;
        host_ = HostScreen::create();
        ASSERT_NE(host_, nullptr);
        _director->replaceScene(host_);
        tick();
    }
    void TearDown() override {
        // Nothing may stay on the process-wide stack for the next test.
        dialogtest::closeEveryDialog();
        // References are dropped only after closeEveryDialog has emptied the stack, so a dialog is
        // never freed while it is still listed there.
        made_.clear();
        GUISceneTest::TearDown();
    }

    // An alert with `buttons` buttons; each button's callback and the dismissal write into log_.
    XJAlert* makeAlert(const std::string& title, const std::string& message, int buttons) {
        // create() returns an autoreleased object, as XJAlert_test shows when a pool clear frees
        // it. Holding it in made_ keeps it alive across frames that run before show() gives it a
        // parent.
        XJAlert* alert = XJAlert::create();
        EXPECT_NE(alert, nullptr);
        if (!alert) return nullptr;
        // Kept past the frames that run before it is shown.
        made_.emplace_back(alert);
        EXPECT_TRUE(alert->initWithTitle(title, message));
        // Only four texts exist, so `buttons` must be at most 4; button i gets texts[i].
        const char* texts[] = {"ACCEPT", "RETRY", "CANCEL", "MORE"};
        for (int i = 0; i < buttons; ++i) {
            // i is captured by value, so each button logs its own index; for example, the third
            // button logs "button 2".
            alert->addButton(texts[i], [this, i] { log_.push_back("button " + std::to_string(i)); });
        }
        // The tests expect -1 here for a tap outside the box, the back key or the close icon, and
        // the button's index for a button.
        alert->onDismiss = [this](int r) { log_.push_back("dismiss " + std::to_string(r)); };
        return alert;
    }
    // Shown animated on the screen, and the pop-in over.
    void showAndSettle(XJDialog* dialog, dk::Node* parent = nullptr) {
        // A null parent falls back to host_. Running 0.25 s outlasts the pop-in:
        // AnimatedShowFadesInWhileTheBoxGrows sees it finished after three ticks plus 0.2 s.
        dialog->show(true, parent ? parent : host_);
        run(0.25);
    }
    // Takes the middle of the node's content rectangle in its own space and converts it to world
    // coordinates. The result does not depend on the node's anchor, and the tests tap at it.
    static Vec2 centreOf(const dk::Node* node) {
        const Size s = node->getContentSize();
        return node->convertNodeToWorld(Vec2(s.width / 2.0f, s.height / 2.0f));
    }

    HostScreen* host_ = nullptr;
    std::vector<std::string> log_;
    std::vector<dk::RefPtr<XJDialog>> made_;
};

// The buttons are anchored bottom-right at (1,0), so a button's position is its right edge. Button
// 0 sits 3.75 points in from the box's right side, and each later button sits 3.75 points left of
// the previous one's left edge. For a 1275-wide box, button 0 is at x = 1271.25.
TEST_F(Dialogs, ThreeButtonsRunRightToLeftAndAnswerTheirIndex) {
    struct Case {
        int tapped;
        std::vector<std::string> log;
    };
    // The first and the last index are checked; each case needs its own alert because a tap closes
    // it.
    for (const Case& c : {Case{0, {"button 0", "dismiss 0"}}, Case{2, {"button 2", "dismiss 2"}}}) {
        SCOPED_TRACE(c.tapped);
        log_.clear();
        XJAlert* alert = makeAlert("EXIT", "Leave the match now?", 3);
        ASSERT_NE(alert, nullptr);
        showAndSettle(alert);
        const auto& buttons = alert->getButtons();
        ASSERT_EQ(buttons.size(), 3u);
        const float boxWidth = alert->getBox()->getContentSize().width;
        EXPECT_FLOAT_EQ(buttons.at(0)->getPositionX(), boxWidth - 3.75f);
        for (std::size_t i = 0; i < 3; ++i) {
            GUIButton* b = buttons.at(i);
            EXPECT_EQ(b->getAnchorPoint(), Vec2(1, 0));
            EXPECT_FLOAT_EQ(b->getPositionY(), 3.75f);
            if (i > 0) {
                GUIButton* right = buttons.at(i - 1);
                EXPECT_FLOAT_EQ(b->getPositionX(), right->getPositionX() - right->getContentSize().width - 3.75f);
                EXPECT_LT(centreOf(b).x, centreOf(right).x) << "the later button sits to the left";
            }
        }
        tap(centreOf(buttons.at(std::size_t(c.tapped))));
        EXPECT_EQ(log_, c.log) << "the button's own callback runs before the dismissal";
        EXPECT_EQ(XJDialog::getTopDialog(), nullptr);
        // Lets the fade-out finish so the alert has left its parent.
        run(0.25);
        EXPECT_EQ(alert->getParent(), nullptr) << "gone once faded out";
    }
}

// With a 1500×750 visible rect, the bare box is 1200×600 and the title is centred at (600, 300),
// the box's own middle. With a message, the box is 0.85 of the screen and the title is anchored
// bottom-left.
TEST_F(Dialogs, TheBoxIsSmallerWithoutAMessageAndTheTitleThenCentred) {
    const Size visible = VisibleRect::getRect().size;
    XJAlert* bare = makeAlert("MENU PAUSED", "", 2);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getBox()->getContentSize(), visible * 0.8f);
    EXPECT_EQ(bare->getMessageLabel(), nullptr);
    GUILabel* title = bare->getTitleLabel();
    EXPECT_EQ(title->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(title->getPosition(), Vec2(visible.width * 0.4f, visible.height * 0.4f));

    XJAlert* full = makeAlert("ERROR", "The connection was lost.", 1);
    ASSERT_NE(full, nullptr);
    const Size box = full->getBox()->getContentSize();
    EXPECT_EQ(box, visible * 0.85f);
    EXPECT_EQ(full->getTitleLabel()->getAnchorPoint(), Vec2(0, 0));
    // Bottom-left corner of the title at 20% across and 60% up the box.
    EXPECT_EQ(full->getTitleLabel()->getPosition(), Vec2(0.2f * box.width, 0.6f * box.height));
    ASSERT_NE(full->getMessageLabel(), nullptr);
    EXPECT_EQ(full->getMessageLabel()->getLabel()->getColor(), dk::Color3B(141, 141, 141));
    // Both boxes sit in the middle of the screen.
    showAndSettle(bare);
    showAndSettle(full);
    // Both are settled on screen at once, and each box is centred on the visible centre whatever
    // its size.
    for (XJAlert* a : {bare, full}) EXPECT_EQ(centreOf(a->getBox()), VisibleRect::getCenter());
}

// After show, a message whose bottom would fall below the button row is re-anchored at (0,0) onto
// the row's top. The title moves up by the same amount the message's top rose. A second show must
// not lift them again.
TEST_F(Dialogs, AMessageReachingTheButtonsIsLiftedOntoTheRowWithTheTitle) {
    XJAlert* alert = makeAlert("A LONG STORY",
                               "This message runs on and on, line after line, until it would reach down into "
                               "the row of buttons at the bottom of the box.",
                               2);
    ASSERT_NE(alert, nullptr);
    GUILabel* message = alert->getMessageLabel();
    GUILabel* title = alert->getTitleLabel();
    // Read before show; the test treats this as the message's top, so its bottom is messageTop
    // minus its height.
    const float messageTop = message->getPositionY();
    const float titleY = title->getPositionY();
    GUIButton* first = alert->getButtons().at(0);
    // Top of the button row plus the 3.75-point gap used between buttons.
    const float rowTop = first->getPositionY() + first->getContentSize().height + 3.75f;
    // Without a message long enough to cross the row, the lift below would not be exercised.
    ASSERT_LT(messageTop - message->getContentSize().height, rowTop) << "the case needs a message into the row";

    showAndSettle(alert);
    EXPECT_EQ(message->getAnchorPoint(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(message->getPositionY(), rowTop) << "the message sits on the row";
    const float lift = message->getPositionY() + message->getContentSize().height - messageTop;
    EXPECT_GT(lift, 0.0f);
    EXPECT_FLOAT_EQ(title->getPositionY() - titleY, lift) << "the title moves up with the message's top";

    // Showing again changes nothing more.
    alert->show(false, host_);
    EXPECT_FLOAT_EQ(message->getPositionY(), rowTop);
    EXPECT_FLOAT_EQ(title->getPositionY() - titleY, lift);
}

// A dismissal needs both the touch's start and its end outside the box. A touch that starts inside
// and is dragged out, or starts outside and ends inside, leaves the alert open.
TEST_F(Dialogs, OnlyATouchThatBeginsAndEndsOutsideTheBoxCloses) {
    XJAlert* alert = makeAlert("SURE?", "", 1);
    ASSERT_NE(alert, nullptr);
    showAndSettle(alert);
    // 40 points above the box centre, still well inside the box.
    const Vec2 inside = centreOf(alert->getBox()) + Vec2(0, 40);
    // The bare box is 1200×600 around (750, 375), so it starts at (150, 75); (20, 20) lies outside
    // it.
    const Vec2 outside(20, 20);

    press(inside);
    drag(outside);
    lift(outside);
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(XJDialog::getTopDialog(), alert) << "began inside: stays open";

    press(outside);
    lift(inside);
    EXPECT_TRUE(log_.empty()) << "ended inside: stays open";

    press(outside);
    lift(outside);
    EXPECT_EQ(log_, (std::vector<std::string>{"dismiss -1"}));
    EXPECT_EQ(XJDialog::getTopDialog(), nullptr);
}

TEST_F(Dialogs, NothingBelowADialogTakesTouches) {
    int below = 0;
    // (600, 300) falls inside the dialog's box once the alert is up, so the dialog is over this
    // button.
    GUIButton* under = GUIButton::create("UNDER", GUIButton::State::NOTED, 30.0f);
    ASSERT_NE(under, nullptr);
    under->setPosition(600, 300);
    under->setCallback([&] { ++below; });
    host_->addChild(under);
    tap(centreOf(under));
    ASSERT_EQ(below, 1);

    XJAlert* alert = makeAlert("ON TOP", "", 1);
    ASSERT_NE(alert, nullptr);
    showAndSettle(alert);
    tap(centreOf(under));
    EXPECT_EQ(below, 1);
    // A hidden dialog lets touches through.
    alert->setVisible(false);
    tap(centreOf(under));
    EXPECT_EQ(below, 2);
}

// Each back key closes only the top dialog, with -1. Once the stack is empty, the key reaches the
// screen, which counts it in backs.
TEST_F(Dialogs, EscapeClosesOnlyTheLaterDialogEachTime) {
    XJAlert* first = makeAlert("FIRST", "", 1);
    XJAlert* second = makeAlert("SECOND", "", 1);
    ASSERT_TRUE(first && second);
    std::vector<std::string> order;
    // Replaces the logger set by makeAlert, so only `order` records dismissals.
    first->onDismiss = [&](int r) { order.push_back("first " + std::to_string(r)); };
    second->onDismiss = [&](int r) { order.push_back("second " + std::to_string(r)); };
    showAndSettle(first);
    showAndSettle(second);
    EXPECT_EQ(XJDialog::getTopDialog(), second);

    backKey();
    EXPECT_EQ(order, (std::vector<std::string>{"second -1"}));
    EXPECT_EQ(XJDialog::getTopDialog(), first);
    backKey();
    EXPECT_EQ(order, (std::vector<std::string>{"second -1", "first -1"}));
    EXPECT_EQ(host_->backs, 0);
    backKey();
    EXPECT_EQ(host_->backs, 1) << "with no dialog left the screen hears the key";
}

// Showing an already shown dialog moves it to the top instead of adding it a second time. Closing
// it then reveals b rather than another copy of a.
TEST_F(Dialogs, ShowingAgainPutsADialogOnTopOnce) {
    XJAlert* a = makeAlert("A", "", 1);
    XJAlert* b = makeAlert("B", "", 1);
    ASSERT_TRUE(a && b);
    showAndSettle(a);
    showAndSettle(b);
    a->show(false, host_);
    EXPECT_EQ(XJDialog::getTopDialog(), a);
    a->close(false, -1);
    EXPECT_EQ(XJDialog::getTopDialog(), b) << "a was on the stack once only";
}

// A close without animation detaches the dialog and pops it from the stack at once, but does not
// call onDismiss with the given result.
TEST_F(Dialogs, ClosingWithoutAnimationRemovesAtOnceAndTellsNobody) {
    XJAlert* alert = makeAlert("GONE", "", 1);
    ASSERT_NE(alert, nullptr);
    showAndSettle(alert);
    alert->close(false, 3);
    EXPECT_EQ(alert->getParent(), nullptr);
    EXPECT_EQ(XJDialog::getTopDialog(), nullptr);
    EXPECT_TRUE(log_.empty());
    // A second close, animated or not, does nothing.
    alert->close(true, 4);
    EXPECT_TRUE(log_.empty());
}

// The animated show starts at opacity 0 and box scale 0. After three ticks both are partway, and
// the eased scale is ahead of the linear-looking fade. The label's displayed opacity follows the
// dialog's, so opacity cascades down through the box.
TEST_F(Dialogs, AnimatedShowFadesInWhileTheBoxGrows) {
    XJAlert* alert = makeAlert("HELLO", "", 1);
    ASSERT_NE(alert, nullptr);
    alert->show(true, host_);
    EXPECT_EQ(alert->getOpacity(), 0);
    EXPECT_EQ(alert->getBox()->getScaleX(), 0.0f);
    tick();
    tick();
    tick();
    const float midScale = alert->getBox()->getScaleX();
    EXPECT_GT(midScale, 0.0f);
    EXPECT_LT(midScale, 1.0f);
    EXPECT_GT(alert->getOpacity(), 0);
    EXPECT_LT(alert->getOpacity(), 255);
    // The ease-out runs ahead of the fade.
    EXPECT_GT(midScale, alert->getOpacity() / 255.0f);
    EXPECT_EQ(alert->getTitleLabel()->getLabel()->getDisplayedOpacity(), alert->getOpacity())
        << "the box's content fades with the dialog";
    run(0.2);
    EXPECT_EQ(alert->getOpacity(), 255);
    EXPECT_EQ(alert->getBox()->getScaleX(), 1.0f);
    EXPECT_EQ(alert->getBox()->getScaleY(), 1.0f);
}

// An animated close reports its result at once, but the dialog stays on host_ while it fades and
// shrinks. After 0.2 s more, no XJAlert is left among host_'s children.
TEST_F(Dialogs, AnimatedCloseTellsTheResultAtOnceAndFadesOut) {
    XJAlert* alert = makeAlert("FADE", "", 1);
    ASSERT_NE(alert, nullptr);
    showAndSettle(alert);
    EXPECT_EQ(alert->getOpacity(), 255);
    alert->close(true, 7);
    EXPECT_EQ(log_, (std::vector<std::string>{"dismiss 7"}));
    EXPECT_EQ(alert->getParent(), host_) << "still fading";
    tick();
    tick();
    EXPECT_LT(alert->getOpacity(), 255);
    EXPECT_LT(alert->getBox()->getScaleX(), 1.0f);
    run(0.2);
    // Checks every remaining child, since the alert pointer may no longer be valid after removal.
    for (dk::Node* child : host_->getChildren()) EXPECT_EQ(dynamic_cast<XJAlert*>(child), nullptr);
}

// Whichever of the tap and the key arrives first decides the single result. The later event finds
// the alert already closed.
TEST_F(Dialogs, ATapAndEscapeInOneFrameCloseOnceWithOneResult) {
    // The tap first: the alert answers with the button; the key then finds no dialog.
    XJAlert* tapped = makeAlert("ONE", "", 2);
    ASSERT_NE(tapped, nullptr);
    showAndSettle(tapped);
    tap(centreOf(tapped->getButtons().at(1)));
    backKey();
    EXPECT_EQ(log_, (std::vector<std::string>{"button 1", "dismiss 1"}));
    run(0.25);

    // The key first: the answer is -1, and the button tapped during the fade-out does nothing.
    log_.clear();
    XJAlert* escaped = makeAlert("TWO", "", 2);
    ASSERT_NE(escaped, nullptr);
    showAndSettle(escaped);
    backKey();
    tap(centreOf(escaped->getButtons().at(1)));
    EXPECT_EQ(log_, (std::vector<std::string>{"dismiss -1"}));
}

// The callback closes the alert without animation and then removes hud, the alert's parent, which
// may free the alert while its own button callback is still running. Because close(false) does not
// notify, the log holds only "exit".
TEST_F(Dialogs, AButtonWhoseCallbackTearsTheScreenDownIsSafe) {
    // As a match that ends from its pause menu takes the menu and the head-up display along.
    XJAlert* alert = makeAlert("PAUSED", "", 0);
    ASSERT_NE(alert, nullptr);
    dk::Node* hud = host_->hud;
    alert->addButton("EXIT", [&] {
        log_.push_back("exit");
        alert->close(false, -1);
        hud->removeFromParent(true);
    });
    showAndSettle(alert, hud);
    // From here on, only hud's child list keeps the alert alive.
    made_.clear();  // the head-up layer holds the last reference
    tap(centreOf(alert->getButtons().at(0)));
    EXPECT_EQ(log_, (std::vector<std::string>{"exit"}));
    EXPECT_EQ(XJDialog::getTopDialog(), nullptr);
    run(0.25);
}

// A 2000×750 design shown with NO_BORDER keeps 1500 of the width, so the visible origin is (250,
// 0). Without a parent, a dialog goes on the running scene at z-order 12. It is shifted to the
// visible origin only on the main menu, because the other screen is itself moved there.
TEST_F(Dialogs, WithoutParentOnlyTheMainMenuShiftsByTheVisibleOrigin) {
    // A screen wider than the design's shape crops 250 points on either side.
    _view->setDesignResolutionSize(2000.0f, 750.0f, dk::ResolutionPolicy::NO_BORDER);
    ASSERT_EQ(VisibleRect::getLeftBottom(), Vec2(250, 0));

    struct Case {
        const char* what;
        bool menu;
        bool onHud;
        Vec2 position;
    };
    for (const Case& c :
         {Case{"main menu, no parent", true, false, Vec2(250, 0)},
          Case{"other screen, no parent", false, false, Vec2(0, 0)}, Case{"head-up layer", false, true, Vec2(0, 0)}}) {
        SCOPED_TRACE(c.what);
        dk::Scene* screen = nullptr;
        HostScreen* host = nullptr;
        if (c.menu) {
            screen = MenuScreen::create();
        } else {
            screen = host = HostScreen::create();
            // Like the versus screen, placed at the visible origin itself.
            if (host && !c.onHud) host->setPosition(VisibleRect::getLeftBottom());
        }
        ASSERT_NE(screen, nullptr);
        _director->replaceScene(screen);
        tick();
        XJNodeDialog* dialog = XJNodeDialog::create();
        ASSERT_TRUE(dialog->initWithCloseIcon(false));
        // A null parent puts the dialog on the running scene, as the next check expects.
        dialog->show(false, c.onHud ? host->hud : nullptr);
        EXPECT_EQ(dialog->getParent(), c.onHud ? host->hud : screen);
        EXPECT_EQ(dialog->getLocalZOrder(), 12);
        EXPECT_EQ(dialog->getPosition(), c.position);
        // Either way the box ends up in the middle of what the player sees.
        tick();
        EXPECT_EQ(centreOf(dialog->getBox()), VisibleRect::getCenter());
        dialog->close(false, -1);
    }
}

// The close icon is the box's GUIImageButton child. Its drawn height is 75 points, a tenth of the
// 750-point window, and its position is the box's top-left corner. Tapping it answers -1.
TEST_F(Dialogs, TheCloseIconClosesWithMinusOne) {
    XJNodeDialog* dialog = XJNodeDialog::create();
    ASSERT_TRUE(dialog->initWithCloseIcon(true));
    int result = 0;
    dialog->onDismiss = [&](int r) { result = r; };
    showAndSettle(dialog);
    dk::Node* icon = nullptr;
    // The last GUIImageButton found is taken; the test expects the icon to be the box's only one.
    for (dk::Node* child : dialog->getBox()->getChildren()) {
        if (dynamic_cast<GUIImageButton*>(child)) icon = child;
    }
    ASSERT_NE(icon, nullptr);
    EXPECT_NEAR(icon->getContentSize().height * icon->getScaleY(), 75.0f, 1e-3f) << "a tenth of the window";
    EXPECT_EQ(icon->getPosition(), Vec2(0, dialog->getBox()->getContentSize().height));
    tap(centreOf(icon));
    EXPECT_EQ(result, -1);
    EXPECT_EQ(XJDialog::getTopDialog(), nullptr);
}

// After made_ is cleared, the old screen is the alert's last owner. When that screen is freed, the
// alert must leave the stack, so the back key reaches the new screen and no dismissal is reported.
TEST_F(Dialogs, ADialogFreedWithItsScreenIsNeverReachedByTheBackKey) {
    XJAlert* alert = makeAlert("ORPHAN", "", 1);
    ASSERT_NE(alert, nullptr);
    showAndSettle(alert);
    made_.clear();  // the screen holds the last reference
    ASSERT_EQ(XJDialog::getTopDialog(), alert);

    HostScreen* next = HostScreen::create();
    _director->replaceScene(next);
    // host_ would point at the screen about to be freed.
    host_ = nullptr;
    run(0.1);  // the old screen, and the alert with it, are freed
    EXPECT_EQ(XJDialog::getTopDialog(), nullptr);
    backKey();
    EXPECT_EQ(next->backs, 1);
    EXPECT_TRUE(log_.empty());
}

TEST_F(Dialogs, ShowAlertShowsOneAcceptButton) {
    // Starts at 5, so a callback that was never called cannot pass as result 0.
    int result = 5;
    // Title, message, result callback, animated, parent. The alert is found afterwards only
    // through the top of the dialog stack.
    XJAlert::showAlert(
        "NOTICE", "Something happened.", [&](int r) { result = r; }, true, host_);
    auto* alert = dynamic_cast<XJAlert*>(XJDialog::getTopDialog());
    ASSERT_NE(alert, nullptr);
    ASSERT_EQ(alert->getButtons().size(), 1u);
    EXPECT_EQ(alert->getButtonTexts(), (std::vector<std::string>{"ACCEPT"}));
    EXPECT_EQ(alert->getTitle(), "NOTICE");
    EXPECT_EQ(alert->getMessage(), "Something happened.");
    EXPECT_EQ(XJDialog::getOpenCount(), 1);
    run(0.25);
    tap(centreOf(alert->getButtons().at(0)));
    // The single ACCEPT button answers with its index, 0.
    EXPECT_EQ(result, 0);
}

// A player's view: the court behind dimmed, the light box in the middle with a dark title, the
// grey message and three metal buttons along the bottom right.
TEST_F(Dialogs, AnAlertOverTheCourtLooksLikeADialog) {
    // Something to see through the dimming.
    dialogtest::addCourtAndPictures(host_);
    // addCourtAndPictures reports its own failures through gtest assertions.
    if (HasFatalFailure()) return;
    XJAlert* alert = makeAlert("LEAVE MATCH", "Your score so far will not count. Do you really want to leave?", 3);
    ASSERT_NE(alert, nullptr);
    showAndSettle(alert);
    const Frame& frame = tick();
    ASSERT_FALSE(frame.empty());
    // Court colour under 200 of 255 black.
    expectPixel(frame, 20, 20, RGBA{214 * 55 / 255, 120 * 55 / 255, 40 * 55 / 255, 255}, 3);
    // The box: 221 grey at 240 over the dimmed court.
    const dk::Rect box(Vec2(750 - 0.425f * 1500, 375 - 0.425f * 750), Size(0.85f * 1500, 0.85f * 750));
    const int bx = int(box.origin.x) + 20;
    const int by = int(box.getMaxY()) - 20;
    // 221 at 240/255 over the dimmed 46 gives about 208 + 3 = 211 in red.
    expectPixel(frame, bx, by, RGBA{211, 209, 208, 255}, 4);
    // Somewhere in the title's box there is dark text, and grey text in the message's.
    auto countDark = [&](const dk::Node* label, int below) {
        const Vec2 lo = label->convertNodeToWorld(Vec2(0, 0));
        const Vec2 hi = label->convertNodeToWorld(Vec2(label->getContentSize().width, label->getContentSize().height));
        int dark = 0;
        for (int y = int(lo.y); y < int(hi.y); ++y)
            for (int x = int(lo.x); x < int(hi.x); ++x) {
                const RGBA p = frame.at(x, y);
                if (p.r < below && p.g < below && p.b < below) ++dark;
            }
        return dark;
    };
    EXPECT_GT(countDark(alert->getTitleLabel(), 60), 200) << "black title text";
    EXPECT_GT(countDark(alert->getMessageLabel(), 170), 200) << "grey message text";
    EXPECT_TRUE(frame.writePng("alerts.png"));
}

// setContentNode reparents the content onto the box and resets its anchor to (0,0) and position to
// (0,0). This overrides the (0.5, 0.5) anchor and (100, 100) position set here first.
TEST_F(Dialogs, ANodeDialogHostsItsContentUnderTheCloseIcon) {
    XJNodeDialog* dialog = XJNodeDialog::create();
    ASSERT_TRUE(dialog->initWithCloseIcon(true));
    const Size box = dialog->getBox()->getContentSize();
    EXPECT_EQ(box, VisibleRect::getRect().size * 0.85f);
    dk::Node* content = dk::Node::create();
    content->setContentSize(box);
    content->setAnchorPoint(Vec2(0.5f, 0.5f));
    content->setPosition(100, 100);
    GUILabel::Options options;
    options.color = dk::Color3B(40, 40, 40);
    options.shadow = false;
    GUILabel* heading = GUILabel::create("PROFILE", options, 45.0f);
    ASSERT_NE(heading, nullptr);
    heading->setPosition(0.1f * box.width, 0.9f * box.height);
    content->addChild(heading);
    // The blue panel spans 0.1–0.9 of the box's width and 0.15–0.65 of its height, once positioned
    // below.
    content->addChild(dk::LayerColor::create(dk::Color4B(40, 110, 200, 255), 0.8f * box.width, 0.5f * box.height));
    // back() is the LayerColor added on the previous line.
    content->getChildren().back()->setPosition(0.1f * box.width, 0.15f * box.height);
    dialog->setContentNode(content);
    EXPECT_EQ(content->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(content->getPosition(), Vec2(0, 0));
    EXPECT_EQ(content->getParent(), dialog->getBox());
    showAndSettle(dialog);
    const Frame& frame = tick();
    ASSERT_FALSE(frame.empty());
    // The content's blue panel inside the box.
    const Vec2 panel = dialog->getBox()->convertNodeToWorld(Vec2(0.5f * box.width, 0.4f * box.height));
    expectPixel(frame, int(panel.x), int(panel.y), RGBA{40, 110, 200, 255}, 3);
    EXPECT_TRUE(frame.writePng("node_dialog.png"));
}

}  // namespace
