// The game service's list dialog on the offscreen fixture: its rows in a scrolling list under the
// title, the done marks, and the one notice its owner gets however it goes away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/widgets/ListView.h"
#include "game/gui/dialogs/XJDialog.h"
#include "game/match/support/XJLocalization.h"
#include "game/services/linux/XJGameServiceDialog.h"
#include "tests/game/gui/GUITestScene.h"
#include "tests/game/presentation/DialogTestScreen.h"

namespace {

using Row = XJGameServiceDialog::Row;
using dk::Vec2;

// Makes count achievement rows named "Achievement i". Every third one (0, 3, 6, ...) is marked
// done, so row 0 is done and row 1 is not.
std::vector<Row> achievementRows(int count) {
    std::vector<Row> rows;
    for (int i = 0; i < count; ++i) {
        Row row;
        row.kind = Row::Kind::achievement;
        row.name = "Achievement " + std::to_string(i);
        row.done = i % 3 == 0;
        rows.push_back(row);
    }
    return rows;
}

// Each test gets a fresh host screen as the running scene. Every dialog is closed afterwards so
// none carries over into the next test.
class ServiceDialog : public guitest::GUISceneTest {
protected:
    void SetUp() override {
        GUISceneTest::SetUp();
        // Skips the rest when the base fixture's setup has already failed fatally.
        if (HasFatalFailure()) return;
        host_ = dialogtest::HostScreen::create();
        ASSERT_NE(host_, nullptr);
        _director->replaceScene(host_);
        // One tick so the new scene is running before any dialog is shown on it.
        tick();
    }
    void TearDown() override {
        dialogtest::closeEveryDialog();
        GUISceneTest::TearDown();
    }

    dialogtest::HostScreen* host_ = nullptr;
};

}  // namespace

TEST_F(ServiceDialog, RowsScrollUnderTheTitleAndTheMarksShowWhatWasReached) {
    // The text is loaded only around create and cleared right after, yet the title still reads the
    // uppercased "ACHIEVEMENTS". So the title is resolved when the dialog is created.
    XJLocalization::getInstance()->loadText(R"({"mm_achievements": "Achievements"})");
    XJGameServiceDialog* dialog = XJGameServiceDialog::create("mm_achievements", achievementRows(36));
    ASSERT_NE(dialog, nullptr);
    XJLocalization::getInstance()->loadText("{}");
    EXPECT_EQ(dialog->getTitle(), "ACHIEVEMENTS");
    dk::ui::ListView* list = dialog->getList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getItems().size(), 36u);
    // 36 rows make the inner container taller than the list's own height, which is what lets it
    // scroll.
    EXPECT_GT(list->getInnerContainer()->getContentSize().height, list->getContentSize().height)
        << "more rows than fit: it scrolls";

    dialog->show(true, host_);
    // Lets the animated show run before the frame is read.
    run(0.25);
    const dk::test::Frame& frame = tick();
    ASSERT_FALSE(frame.empty());
    // The first row at the top of the list: reached (green disc), the second not (grey ring).
    const auto markCentre = [&](std::size_t index) {
        dk::ui::Widget* item = list->getItem(std::ptrdiff_t(index));
        const dk::Size size = item->getContentSize();
        const float pad = 0.02f * size.width;
        return item->convertNodeToWorld(Vec2(size.width - pad - 0.4f * size.height, size.height / 2.0f));
    };
    const Vec2 first = markCentre(0);
    const Vec2 second = markCentre(1);
    // Samples a quarter of the row height right of the first mark's centre, a point on the filled
    // disc.
    const Vec2 firstEdge = first + Vec2(0.25f * list->getItem(0)->getContentSize().height, 0.0f);
    const dk::test::RGBA doneGreen = frame.at(int(firstEdge.x), int(firstEdge.y));
    EXPECT_GT(doneGreen.g, 130);
    EXPECT_LT(doneGreen.r, 40);
    // The pending mark is sampled at its very centre, where a hollow ring shows the bright box
    // colour.
    const dk::test::RGBA hollow = frame.at(int(second.x), int(second.y));
    EXPECT_GT(hollow.r, 200) << "the pending mark is a ring with the box's grey inside";

    // A finger dragging up the list brings later rows into view; the dialog stays open.
    const dk::Vec2 from = list->convertNodeToWorld(dk::Vec2(list->getContentSize().width / 2.0f, 60.0f));
    const float before = list->getInnerContainerPosition().y;
    // Presses 60 units above the list's bottom and drags up in ten 30-unit steps, ticking after
    // each, 300 units in all.
    press(from);
    for (int i = 1; i <= 10; ++i) {
        drag(from + dk::Vec2(0.0f, 30.0f * float(i)));
        tick();
    }
    lift(from + dk::Vec2(0.0f, 300.0f));
    run(0.5);
    // The inner container must move at least 200 of the 300 dragged. The dialog being still on top
    // shows the drag did not close it.
    EXPECT_GT(list->getInnerContainerPosition().y, before + 200.0f);
    EXPECT_EQ(XJDialog::getTopDialog(), dialog);
}

// onClosed must fire exactly once per dialog, whether it closes animated, closes at once, or is
// freed with its screen.
TEST_F(ServiceDialog, ItsOwnerHearsOnceHoweverItGoes) {
    int notices = 0;
    // Closed animated by the close icon's path, closed at once, and freed with its screen.
    {
        // The RefPtr keeps the dialog alive after it leaves its parent, so getParent can still be
        // read at the end of the block.
        dk::RefPtr<XJGameServiceDialog> dialog(XJGameServiceDialog::create("mm_leaderboards", achievementRows(3)));
        ASSERT_TRUE(dialog);
        dialog->onClosed = [&] { ++notices; };
        dialog->show(true, host_);
        run(0.25);
        dialog->close(true, -1);
        // The notice comes when the animated close starts, before the animation has run.
        EXPECT_EQ(notices, 1);
        // A second close during the closing adds no notice.
        dialog->close(true, -1);
        run(0.25);
        EXPECT_EQ(dialog->getParent(), nullptr);
    }
    // Releasing the last reference at the end of the block does not notify again.
    EXPECT_EQ(notices, 1);
    {
        XJGameServiceDialog* dialog = XJGameServiceDialog::create("mm_leaderboards", achievementRows(3));
        ASSERT_NE(dialog, nullptr);
        dialog->onClosed = [&] { ++notices; };
        dialog->show(false, host_);
        // Shown without animation, the dialog is closed by the back key before this statement
        // returns.
        backKey();
        EXPECT_EQ(notices, 2) << "the back key closes the top dialog";
        run(0.25);
    }
    {
        auto other = dialogtest::HostScreen::create();
        XJGameServiceDialog* dialog = XJGameServiceDialog::create("mm_leaderboards", achievementRows(3));
        ASSERT_NE(dialog, nullptr);
        dialog->onClosed = [&] { ++notices; };
        dialog->show(false, host_);
        // Replacing the scene drops the first host screen and the dialog shown on it. host_ is
        // cleared because it no longer points at a live screen.
        _director->replaceScene(other);
        host_ = nullptr;
        run(0.1);
        EXPECT_EQ(notices, 3) << "freed with its screen";
        // No freed dialog is left registered as the top one.
        EXPECT_EQ(XJDialog::getTopDialog(), nullptr);
    }
}
