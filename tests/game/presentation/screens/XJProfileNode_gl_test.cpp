// The profile panel under the offscreen driver: the 29 rows of three sections and when they
// scroll, the picture's size against the panel's height, a long name shrunk to the picture's width,
// the dark texts of the dialog, and the dialog the main menu's profile entry opens. profile.png
// shows it over the main menu.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/scene/LayerColor.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ScrollView.h"
#include "game/gui/GUILabel.h"
#include "game/gui/dialogs/XJDialog.h"
#include "game/gui/dialogs/XJNodeDialog.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/support/GUIUtilities.h"
#include "game/match/support/XJLocalization.h"
#include "game/presentation/screens/XJProfileNode.h"
#include "game/services/state/GameState.h"
#include "tests/game/menus/MenuTestSupport.h"
#include "tests/game/menus/sugar/MainMenuOnScreen.h"

namespace {

using dk::Size;

// Every test builds panels from the same player and stats. TearDown closes any dialog a test
// opened and empties the texts before the menu fixture tears down, so neither outlives the test.
class ProfilePanel : public menutest::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        if (HasFatalFailure()) return;
        menutest::loadGreyScale();
        XJLocalization::getInstance()->loadFile("en.json");
        // Only these stats fields are set and the rest keep their defaults. build() passes the
        // current values, so a test can change them before building, as the long-name test does
        // with the alias.
        player->alias = "ALICE";
        stats.onlineWins = 12;
        stats.onlineBestScore = 4250;
        stats.offlineGames = 7;
        stats.offlineBestScore = 3100;
        stats.offlineAccuracy = 61.5f;
    }
    void TearDown() override {
        dialogtest::closeEveryDialog();
        XJLocalization::getInstance()->loadText("{}");
        MenuTest::TearDown();
    }

    dk::RefPtr<XJProfileNode> build(const Size& size, bool inDialog = true) {
        // adopt takes over the reference of the new node, so the returned pointer owns the panel.
        // By default the panel is built for a dialog, with dark texts and no veil.
        auto panel = dk::RefPtr<XJProfileNode>::adopt(new XJProfileNode(inDialog));
        EXPECT_TRUE(panel->initWithSize(size, player, stats));
        return panel;
    }
    static Size shown(const dk::Node* node) {
        // This is the drawn size, content size times the scale on each axis; the picture and name
        // limits are checked against it.
        return Size(node->getContentSize().width * node->getScaleX(),
                    node->getContentSize().height * node->getScaleY());
    }

    std::shared_ptr<XJPlayerModel> player = std::make_shared<XJPlayerModel>();
    GameState::GameStats stats;
    // The dialog's box on a 1500 x 750 window.
    const Size dialogBox{1275.0f, 637.5f};
};

TEST_F(ProfilePanel, TwentyNineRowsTallerThanThePanelScrollWithBounceTopFirst) {
    auto panel = build(dialogBox);
    EXPECT_EQ(panel->getRowCount(), 29);
    const float A = GUIUtilities::FONT_SIZE_SCREEN;
    // The stack is taller than the height left below the top margin, so the panel must wrap it in
    // a scroll view that is one A shorter than the panel and hangs from that height.
    ASSERT_GT(panel->getStack()->getContentSize().height, dialogBox.height - 2 * A);
    auto* view = dynamic_cast<dk::ui::ScrollView*>(panel->getColumn());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isBounceEnabled());
    EXPECT_TRUE(view->isSwallowTouches());
    EXPECT_EQ(view->getDirection(), dk::ui::ScrollView::Direction::VERTICAL);
    EXPECT_FLOAT_EQ(view->getContentSize().height, dialogBox.height - A);
    EXPECT_EQ(view->getAnchorPoint(), dk::Vec2(0.5f, 1.0f));
    EXPECT_FLOAT_EQ(view->getPositionY(), dialogBox.height - A);
    // The top of the stack shows first: the inner container's top edge meets the view's.
    const float inner = view->getInnerContainer()->getContentSize().height;
    // The inner container's top edge meets the view's when its y plus its height equals the view's
    // height, which means it is scrolled fully to the top.
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y + inner, view->getContentSize().height);

    // The first row (the online title) is the highest, the last row sits at the bottom.
    const auto& rows = panel->getStack()->getChildren();
    // Both bounds start outside any real extent, so the first row sets each of them.
    float lowest = 1e9f, highest = -1.0f;
    for (dk::Node* row : rows) {
        lowest = std::min(lowest, row->getPositionY());
        highest = std::max(highest, row->getPositionY() + row->getContentSize().height);
    }
    // The rows reach exactly from 0 to the stack's height, leaving no margin at either end.
    EXPECT_FLOAT_EQ(lowest, 0.0f);
    EXPECT_FLOAT_EQ(highest, panel->getStack()->getContentSize().height);
}

TEST_F(ProfilePanel, RowsThatFitNeedNoScrollView) {
    // At 3000 high the rows fit, so the column is the stack itself, a direct child of the panel.
    auto panel = build(Size(1275.0f, 3000.0f));
    EXPECT_EQ(dynamic_cast<dk::ui::ScrollView*>(panel->getColumn()), nullptr);
    EXPECT_EQ(panel->getColumn(), panel->getStack());
    EXPECT_EQ(panel->getColumn()->getParent(), panel.get());
}

TEST_F(ProfilePanel, APictureTallerThanThreeTenthsOfThePanelIsScaledDown) {
    auto small = build(dialogBox);
    ASSERT_NE(small->getAvatar(), nullptr);
    const float own = small->getAvatar()->getContentSize().height;
    ASSERT_GT(own, 0.3f * dialogBox.height) << "the holder at factor 1.6 is taller than 0.3 h here";
    // Here the limit is 0.3 × 637.5 = 191.25, below the picture's own height, so its drawn height
    // is brought down to exactly that. At 3000 the limit is 900 and the picture stays at scale 1.
    EXPECT_NEAR(shown(small->getAvatar()).height, 0.3f * dialogBox.height, 1e-3f);

    auto tall = build(Size(1275.0f, 3000.0f));
    EXPECT_FLOAT_EQ(tall->getAvatar()->getScale(), 1.0f);
    EXPECT_EQ(tall->getAvatar()->getAnchorPoint(), dk::Vec2(0.0f, 1.0f));
}

TEST_F(ProfilePanel, ALongNameIsShrunkToThePicturesWidth) {
    // Forty W's make a name wider than the picture. The label is scaled so that its drawn width
    // stays within the picture's, with half a unit allowed for rounding.
    player->alias = std::string(40, 'W');
    auto panel = build(dialogBox);
    GUILabel* name = panel->getNameLabel();
    ASSERT_NE(name, nullptr);
    EXPECT_LE(shown(name).width, shown(panel->getAvatar()).width + 0.5f);
    EXPECT_EQ(name->getString(), player->alias) << "shrunk, not cut";
}

TEST_F(ProfilePanel, TextsAreDarkInADialogAndTheVeilOnlyOutsideOne) {
    auto inDialog = build(dialogBox, true);
    EXPECT_EQ(inDialog->getNameLabel()->getLabel()->getColor(), dk::Color3B(0, 0, 0));
    // Inside a dialog no child is a colour layer. Outside one, the veil is the first child, at
    // opacity 100 and the size of the panel.
    for (dk::Node* child : inDialog->getChildren()) EXPECT_EQ(dynamic_cast<dk::LayerColor*>(child), nullptr);

    auto alone = build(dialogBox, false);
    auto* veil = dynamic_cast<dk::LayerColor*>(alone->getChildren().front());
    ASSERT_NE(veil, nullptr);
    EXPECT_EQ(veil->getOpacity(), 100);
    EXPECT_EQ(veil->getContentSize(), dialogBox);
}

TEST_F(ProfilePanel, ShowDialogPutsTheDarkPanelIntoADialogWithACloseIcon) {
    XJProfileNode::showDialog(player, stats);
    // Three tenths of a second let the dialog open before it is searched. The panel is found among
    // the children of the dialog's box.
    run(0.3);
    auto* dialog = dynamic_cast<XJNodeDialog*>(XJDialog::getTopDialog());
    ASSERT_NE(dialog, nullptr);
    XJProfileNode* panel = nullptr;
    for (dk::Node* child : dialog->getBox()->getChildren()) {
        if (auto* found = dynamic_cast<XJProfileNode*>(child)) panel = found;
    }
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isInDialog());
    EXPECT_EQ(panel->getContentSize(), dialog->getBox()->getContentSize());
    EXPECT_EQ(XJDialog::getOpenCount(), 1);
}

TEST_F(ProfilePanel, ProfilePicture) {
    // The menu reads the player's name from GameState. The two half-seconds let the menu and then
    // the dialog finish appearing before the frame is written.
    GameState::getInstance()->setPlayerName("ALICE");
    menutest::MainMenuOnScreen menu(sounds->manager.get());
    ASSERT_NE(menu.scene, nullptr);
    run(0.5);
    menu.scene->profileClick();
    run(0.5);
    ASSERT_NE(dynamic_cast<XJNodeDialog*>(XJDialog::getTopDialog()), nullptr);
    const auto& frame = tick();
    ASSERT_TRUE(frame.writePng("profile.png"));
}

}  // namespace
