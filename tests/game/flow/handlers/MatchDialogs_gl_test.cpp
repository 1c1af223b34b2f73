// Every dialog a match opens shows whole over whatever the match's overlay layer draws (the fields'
// flares and flashes, the tutorial's hands): the pause menu, the error alert, a tutorial panel and
// the bonus-time offer, each opened the way the game opens it in a match a handler started. Each is
// written as dialog_<name>.png over an overlay painted magenta. The pause menu opened while the
// match still fades in from black shows too (pause_in_fade.png).
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "engine/scene/Camera.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/actions/ActionManager.h"
#include "game/flow/tutorial/MGTutorialStepDelay.h"
#include "game/flow/tutorial/MGTutorialStepPanel.h"
#include "game/flow/tutorial/XJTutorialController.h"
#include "game/gui/dialogs/XJAlert.h"
#include "game/gui/dialogs/XJDialog.h"
#include "game/gui/dialogs/XJNodeDialog.h"
#include "game/match/control/XJGameController.h"
#include "game/match/support/GUIUtilities.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/world/XJGameContext.h"
#include "game/presentation/hud/XJBonusTimeDialog.h"
#include "tests/game/flow/handlers/HandlerTestSupport.h"
#include "tests/game/match/OverTheOverlay.h"
#include "tests/game/presentation/hud/ShownBonusOffer.h"

namespace {

using handlertest::ScriptedHandler;

// The open alert titled `title`, or null.
XJDialog* alertTitled(const std::string& title) {
    auto* alert = dynamic_cast<XJAlert*>(XJDialog::getTopDialog());
    return alert && alert->getTitle() == title ? alert : nullptr;
}

struct DialogCase {
    const char* name;
    XJMatchMode mode;
    // The match as it is built.
    std::function<void(XJGameContext&)> alterContext;
    // Asks the running match for the dialog; null when the match opens it by itself.
    std::function<void(ScriptedHandler&)> open;
    // The dialog once it is open, or null.
    std::function<XJDialog*()> shown;
};

// Named in gtest's messages.
void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.name; }

const DialogCase kCases[] = {
    {"pause", XJMatchMode::local, nullptr, [](ScriptedHandler& h) { h.controller->showPauseMenu(); },
     [] { return alertTitled("PAUSED"); }},
    {"error", XJMatchMode::online, nullptr, [](ScriptedHandler& h) { h.errorDialog("", nullptr); },
     [] { return alertTitled("ERROR"); }},
    {"tutorial_panel", XJMatchMode::tutorial,
     [](XJGameContext& context) {
         context.model.tutorial = true;
         XJTutorialController::setScriptSource([](const dk::Vec2&, MGNodeTutorialActor*, MGNodeTutorialActor*, bool) {
             XJTutorialController::StepList steps;
             steps.push_back(dk::RefPtr<MGTutorialStep>::adopt(new MGTutorialStepPanel("tutorial_step1", false)));
             steps.push_back(dk::RefPtr<MGTutorialStep>::adopt(new MGTutorialStepDelay(100.0f)));
             return steps;
         });
     },
     nullptr, [] { return alertTitled("HOW TO PLAY"); }},
    // After the countdown, a second of play and the time-up picture.
    {"bonus_offer", XJMatchMode::local, [](XJGameContext& context) { context.model.field.maxTime = 1; }, nullptr,
     []() -> XJDialog* {
         XJBonusTimeDialog* offer = hudtest::shownBonusOffer();
         return offer ? offer->getHost() : nullptr;
     }},
};

class MatchDialogTest : public handlertest::HandlerTest {
protected:
    void TearDown() override {
        HandlerTest::TearDown();
        XJTutorialController::setScriptSource(nullptr);
    }

    // Frames until `done`, for at most a minute of game time (only a hang takes that long).
    bool runUntil(const std::function<bool()>& done) {
        for (double t = 0.0; t < 60.0 && !done(); t += kStep) tick();
        return done();
    }

    // One frame of `scene` at the current moment.
    dk::test::Frame frameOf(dk::Scene* scene) {
        renderThroughCamera(scene, scene->getDefaultCamera());
        return readFrame();
    }

    // Of points every 8 along both sides of `box` (a margin of 4 inside it), those whose pixel
    // changes when `overlay` is hidden; `all` counts the points.
    int overlayShownOn(dk::Scene* scene, dk::Node* overlay, const dk::Node* box, int& all) {
        const dk::test::Frame with = frameOf(scene);
        overlay->setVisible(false);
        const dk::test::Frame without = frameOf(scene);
        overlay->setVisible(true);
        const dk::Vec2 low = box->convertNodeToWorld(dk::Vec2::ZERO);
        const dk::Vec2 high =
            box->convertNodeToWorld(dk::Vec2(box->getContentSize().width, box->getContentSize().height));
        int shown = 0;
        all = 0;
        for (float y = low.y + 4.0f; y < high.y - 4.0f; y += 8.0f) {
            for (float x = low.x + 4.0f; x < high.x - 4.0f; x += 8.0f) {
                ++all;
                shown += !dk::test::near(pixelAt(with, dk::Vec2(x, y)), pixelAt(without, dk::Vec2(x, y)), 8);
            }
        }
        return shown;
    }
};

class MatchDialogs : public MatchDialogTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(MatchDialogs, ShowWholeOverTheOverlay) {
    const DialogCase& c = GetParam();
    auto handler = makeHandler(configurationFor("classic"), c.mode);
    handler->alterContext = c.alterContext;
    handler->run();
    ASSERT_NE(handler->controller, nullptr);
    XJGameController& controller = *handler->controller;
    dk::Scene* scene = controller.getScene();
    ASSERT_TRUE(runUntilShown(scene));
    // Past the fade from black, which covers every layer while it lasts.
    ASSERT_TRUE(runUntil([scene] { return scene->getChildByTag(GUIUtilities::kTransitionCoverTag) == nullptr; }));
    if (c.open) c.open(*handler);
    ASSERT_TRUE(runUntil([&c] { return c.shown() != nullptr; })) << "the dialog opens";
    run(1.0);  // its pop-in, and the bonus seconds turning in
    XJDialog* dialog = c.shown();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->getBox(), nullptr);
    EXPECT_TRUE(matchtest::isOverTheOverlay(controller, dialog));

    // A magenta screen on the overlay, over everything else of the match.
    dk::Node* overlay = controller.getOverlayLayer();
    const dk::Rect visible = VisibleRect::getRect();
    dk::LayerColor* paint =
        dk::LayerColor::create(dk::Color4B(255, 0, 255, 255), visible.size.width, visible.size.height);
    ASSERT_NE(paint, nullptr);
    paint->setPosition(overlay->convertWorldToNode(visible.origin));
    overlay->addChild(paint, 1000);

    int points = 0;
    dialog->setVisible(false);
    EXPECT_EQ(overlayShownOn(scene, overlay, dialog->getBox(), points), points)
        << "without the dialog, the overlay shows wherever its box stands";
    EXPECT_GT(points, 1000);
    dialog->setVisible(true);
    EXPECT_EQ(overlayShownOn(scene, overlay, dialog->getBox(), points), 0) << "pixels of the overlay on the box";
    EXPECT_TRUE(frameOf(scene).writePng(std::string("dialog_") + c.name + ".png"));

    paint->removeFromParent(true);
    controller.stopGame();
}

// The fade from black belongs to the scene change, not to the match: a pause menu opened before it
// ends does not hold it, so the menu shows while the match stays paused, and the match resumes.
TEST_F(MatchDialogTest, ThePauseMenuOpenedDuringTheFadeInShows) {
    auto handler = makeHandler(configurationFor("classic"), XJMatchMode::local);
    handler->run();
    ASSERT_NE(handler->controller, nullptr);
    XJGameController& controller = *handler->controller;
    dk::Scene* scene = controller.getScene();
    ASSERT_TRUE(runUntilShown(scene));
    ASSERT_NE(scene->getChildByTag(GUIUtilities::kTransitionCoverTag), nullptr) << "still fading in";

    controller.showPauseMenu();
    XJDialog* menu = alertTitled("PAUSED");
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->getBox(), nullptr);
    EXPECT_TRUE(runUntil([scene] { return scene->getChildByTag(GUIUtilities::kTransitionCoverTag) == nullptr; }))
        << "the fade ends while paused";
    run(0.5);  // the menu's pop-in
    EXPECT_EQ(handler->context->state, XJMatchState::paused);
    ASSERT_EQ(XJDialog::getTopDialog(), menu);

    // The menu's box, as the last frame drew it: points every 8 (a margin of 4 inside it) that are black.
    const dk::test::SwappedFrame frame = tick();
    const dk::Node* box = menu->getBox();
    const dk::Vec2 low = box->convertNodeToWorld(dk::Vec2::ZERO);
    const dk::Vec2 high = box->convertNodeToWorld(dk::Vec2(box->getContentSize().width, box->getContentSize().height));
    int points = 0, black = 0;
    for (float y = low.y + 4.0f; y < high.y - 4.0f; y += 8.0f) {
        for (float x = low.x + 4.0f; x < high.x - 4.0f; x += 8.0f) {
            ++points;
            black += dk::test::near(pixelAt(frame, dk::Vec2(x, y)), dk::test::RGBA{0, 0, 0, 255}, 24);
        }
    }
    EXPECT_TRUE(frame.writePng("pause_in_fade.png"));
    EXPECT_GT(points, 1000);
    EXPECT_LT(black, points / 20) << "black points of " << points << " on the menu's box";

    // The back key closes the menu and the match goes on.
    controller.handleBack();
    run(0.5);
    EXPECT_EQ(XJDialog::getTopDialog(), nullptr);
    EXPECT_NE(handler->context->state, XJMatchState::paused);
    EXPECT_FALSE(_director->getActionManager()->isTargetPaused(scene));
    controller.stopGame();
}

INSTANTIATE_TEST_SUITE_P(EveryDialog, MatchDialogs, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

}  // namespace
