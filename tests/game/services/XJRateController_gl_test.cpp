// The rating question as a player sees it on the offscreen fixture: five counted matches on a
// controller over a key-value store in a fresh folder, the English texts loaded as the game loads
// them, and the opinion alert popped in over a dimmed court. rate_prompt.png shows it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/core/files/FileUtils.h"
#include "engine/core/files/UserDefault.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/gui/GUIButton.h"
#include "game/gui/GUILabel.h"
#include "game/gui/GUIScene.h"
#include "game/gui/dialogs/XJAlert.h"
#include "game/gui/dialogs/XJDialog.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/support/XJLocalization.h"
#include "game/services/XJRateController.h"
#include "tests/game/gui/GUITestScene.h"
#include "tests/game/presentation/DialogTestScreen.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/ScopedPrivateStore.h"

namespace {

using dk::Size;
using dk::Vec2;
using dk::test::Frame;
using dk::test::RGBA;

using dialogtest::closeEveryDialog;
using dialogtest::HostScreen;

// A controller per launch.
class Launch : public XJRateController {
public:
    Launch() = default;
    ~Launch() override = default;
};

class RatePromptPicture : public guitest::GUISceneTest {
protected:
    void SetUp() override {
        GUISceneTest::SetUp();
        if (HasFatalFailure()) return;
        closeEveryDialog();
        // The store in a fresh folder, as a first launch finds it.
        store_ = std::make_unique<dk::test::ScopedPrivateStore>("rate");
        // The English texts, as the game loads them.
        std::ifstream file(dk::test::testSourceDir() + "/../assets/lang/en.json");
        const std::string english((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ASSERT_TRUE(XJLocalization::getInstance()->loadText(english));
        host_ = HostScreen::create();
        ASSERT_NE(host_, nullptr);
        _director->replaceScene(host_);
        tick();
    }
    void TearDown() override {
        // Answered while the controller still exists; nothing stays for the next test.
        closeEveryDialog();
        XJLocalization::getInstance()->loadText("{}");
        store_.reset();
        GUISceneTest::TearDown();
    }

    HostScreen* host_ = nullptr;
    std::unique_ptr<dk::test::ScopedPrivateStore> store_;
};

// A player's view after the fifth match: the court behind dimmed, the light box in the middle with
// the dark question and the two answers along the bottom right.
TEST_F(RatePromptPicture, TheOpinionQuestionAfterTheFifthMatch) {
    // Something to see through the dimming.
    dialogtest::addCourtAndPictures(host_);
    if (HasFatalFailure()) return;

    Launch rate;
    ASSERT_FALSE(rate.isRated());
    for (int i = 0; i < 5; ++i) rate.countMatch();
    int continued = 0;
    rate.tryRate([&] { ++continued; });
    EXPECT_EQ(continued, 0) << "waits for the answer";
    auto* alert = dynamic_cast<XJAlert*>(XJDialog::getTopDialog());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getParent(), host_) << "on the running screen";
    EXPECT_EQ(alert->getTitle(), "ENJOYING DUNKORA?");
    EXPECT_EQ(alert->getMessage(), "");
    EXPECT_EQ(alert->getMessageLabel(), nullptr);
    EXPECT_EQ(alert->getButtonTexts(), (std::vector<std::string>{"YES", "NO"}));
    ASSERT_EQ(alert->getButtons().size(), 2u);

    // The pop-in.
    run(0.25);
    EXPECT_EQ(alert->getOpacity(), 255);
    EXPECT_EQ(alert->getBox()->getScaleX(), 1.0f);
    const Frame& frame = tick();
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(frame.writePng("rate_prompt.png"));

    // Court colour under 200 of 255 black.
    expectPixel(frame, 20, 20, RGBA{214 * 55 / 255, 120 * 55 / 255, 40 * 55 / 255, 255}, 3);
    // The box without a message: four fifths of the screen in the middle, 221 grey at 240 over
    // the dimmed court.
    const Size visible = VisibleRect::getRect().size;
    EXPECT_EQ(alert->getBox()->getContentSize(), visible * 0.8f);
    const dk::Rect box(Vec2(750 - 0.4f * 1500, 375 - 0.4f * 750), Size(0.8f * 1500, 0.8f * 750));
    expectPixel(frame, int(box.origin.x) + 20, int(box.getMaxY()) - 20, RGBA{211, 209, 208, 255}, 4);
    expectPixel(frame, int(box.getMaxX()) - 20, int(box.getMaxY()) - 20, RGBA{211, 209, 208, 255}, 4);
    // Just outside the box's corner the dimmed court again.
    expectPixel(frame, int(box.origin.x) - 10, int(box.getMaxY()) + 10,
                RGBA{214 * 55 / 255, 120 * 55 / 255, 40 * 55 / 255, 255}, 3);

    // Pixels of a node's box on screen that `match`.
    auto countIn = [&](const dk::Node* node, auto match) {
        const Vec2 lo = node->convertNodeToWorld(Vec2(0, 0));
        const Vec2 hi = node->convertNodeToWorld(Vec2(node->getContentSize().width, node->getContentSize().height));
        int n = 0;
        for (int y = int(lo.y); y < int(hi.y); ++y)
            for (int x = int(lo.x); x < int(hi.x); ++x) n += match(frame.at(x, y)) ? 1 : 0;
        return n;
    };
    auto dark = [](RGBA p) { return p.r < 60 && p.g < 60 && p.b < 60; };
    auto boxGrey = [](RGBA p) {
        return std::abs(int(p.r) - 211) <= 6 && std::abs(int(p.g) - 209) <= 6 && std::abs(int(p.b) - 208) <= 6;
    };
    // The question in dark letters, centred in the box.
    GUILabel* title = alert->getTitleLabel();
    EXPECT_EQ(title->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(alert->getBox()->convertNodeToWorld(title->getPosition()), VisibleRect::getCenter());
    EXPECT_GT(countIn(title, dark), 200) << "black title text";

    // Two buttons inside the box along its bottom, "NO" to the left of "YES", each drawn over the
    // box's grey: most of its pixels are something else.
    const auto& buttons = alert->getButtons();
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        GUIButton* button = buttons.at(i);
        const Vec2 lo = button->convertNodeToWorld(Vec2(0, 0));
        const Vec2 hi =
            button->convertNodeToWorld(Vec2(button->getContentSize().width, button->getContentSize().height));
        EXPECT_GT(lo.x, box.origin.x);
        EXPECT_LT(hi.x, box.getMaxX());
        EXPECT_GT(lo.y, box.origin.y);
        EXPECT_LT(hi.y, box.origin.y + box.size.height / 2) << "in the lower half";
        const int area = int(hi.x - lo.x) * int(hi.y - lo.y);
        ASSERT_GT(area, 0);
        EXPECT_LT(countIn(button, boxGrey), area / 2) << "a button, not the bare box";
    }
    EXPECT_LT(buttons.at(1)->convertNodeToWorld(Vec2(0, 0)).x, buttons.at(0)->convertNodeToWorld(Vec2(0, 0)).x);
    // Between the title and the buttons the box is bare.
    const Vec2 gap(VisibleRect::getCenter().x, box.origin.y + 0.35f * box.size.height);
    expectPixel(frame, int(gap.x), int(gap.y), RGBA{211, 209, 208, 255}, 4);

    EXPECT_EQ(continued, 0);
    closeEveryDialog();
}

}  // namespace
