// The game service's screens on Linux, end to end: the facade opens them through this machine's
// game service, whose presenter reads the stored leaderboards and achievements and shows them in
// the list dialog. The main menu is not built yet, so leaderboard_dialog.png shows the dialog over
// the dialog tests' host screen (a court with the menu's pictures); achievements_dialog.png the
// achievements list with two reached.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/files/FileUtils.h"
#include "engine/core/files/UserDefault.h"
#include "engine/widgets/ListView.h"
#include "game/gui/GUILabel.h"
#include "game/gui/dialogs/XJDialog.h"
#include "game/match/support/XJLocalization.h"
#include "game/services/ExternalService.h"
#include "game/services/linux/XJGameServiceDialog.h"
#include "game/services/linux/XJGameServiceScreens.h"
#include "tests/game/gui/GUITestScene.h"
#include "tests/game/presentation/DialogTestScreen.h"
#include "tests/support/ScopedPrivateStore.h"
#include "varko/gamecenter/linux/LinuxGameCenterService.h"
#include "varko/utils/Text.h"

namespace {

using Row = XJGameServiceDialog::Row;
using varko::gamecenter::LinuxGameCenterService;

// A fixed clock for the game service, so stored times do not depend on when the test runs.
constexpr double kNow = 1718179200.0;

// A facade whose factories hand out the given game service and no multiplayer service.
class TestFacade : public ExternalService {
public:
    explicit TestFacade(std::shared_ptr<varko::gamecenter::GameCenterService> center) {
        serviceFactories.gameCenter = [center] { return center; };
        serviceFactories.multiplayer = [] { return nullptr; };
    }
};

// Texts of the list's rows: "heading:", "note:", "score:" or "done:"/"todo:" and the row's texts.
std::vector<std::string> rowTexts(dk::ui::ListView* list) {
    // Joins the strings of each row's GUILabel children with "|", in child order, skipping other
    // children. A row with one label gives just its text, such as a heading.
    std::vector<std::string> out;
    for (dk::ui::Widget* item : list->getItems()) {
        std::string line;
        for (dk::Node* child : item->getChildren()) {
            if (auto* label = dynamic_cast<GUILabel*>(child)) line += (line.empty() ? "" : "|") + label->getString();
        }
        out.push_back(line);
    }
    return out;
}

class ServiceScreens : public guitest::GUISceneTest {
protected:
    // The order matters. The private store comes first so every write lands in it, and the
    // localization is loaded so titles resolve. Then the host screen gets the court and pictures
    // for the screenshots, and the service is built with the fixed clock. The presenter is made
    // from the service and handed back to it before the facade signs in.
    void SetUp() override {
        GUISceneTest::SetUp();
        if (HasFatalFailure()) return;
        store_ = std::make_unique<dk::test::ScopedPrivateStore>("service-screens");
        XJLocalization::getInstance()->loadFile("en.json");
        host_ = dialogtest::HostScreen::create();
        ASSERT_NE(host_, nullptr);
        dialogtest::addCourtAndPictures(host_);
        _director->replaceScene(host_);
        tick();

        service_ = LinuxGameCenterService::create([] { return kNow; });
        screens_ = std::make_shared<XJGameServiceScreens>(service_);
        service_->setScreenPresenter(screens_);
        facade_ = std::make_unique<TestFacade>(service_);
        facade_->initializeSocial();
        // Gives the sign-in time to complete before it is asserted.
        run(0.1);
        ASSERT_TRUE(facade_->isLoggedIn());
    }
    // The steps run roughly in reverse of setup: dialogs are closed before the facade and service
    // go, and the private store is dropped after them.
    void TearDown() override {
        dialogtest::closeEveryDialog();
        facade_.reset();
        service_.reset();
        XJLocalization::getInstance()->loadText("{}");
        store_.reset();
        GUISceneTest::TearDown();
    }

    // Scores of other players in a leaderboard, as if played on this machine before.
    void storeBoards(const std::string& json) {
        // Writes the stored leaderboards straight under the service's scores key, as earlier play
        // on this machine would have left them.
        dk::UserDefault::getInstance()->setStringForKey(LinuxGameCenterService::kScoresKey, json);
    }
    // One stored score record. For example, entry("p1", "Kofi", 3100) gives
    // {"playerID":"p1","alias":"Kofi","value":3100,"date":1718000000}.
    static std::string entry(const std::string& id, const std::string& alias, long long value) {
        return R"({"playerID":")" + id + R"(","alias":")" + alias + R"(","value":)" + std::to_string(value) +
            R"(,"date":1718000000})";
    }
    // Null when no dialog is open or the top dialog is not a service dialog.
    XJGameServiceDialog* openDialog() const { return dynamic_cast<XJGameServiceDialog*>(XJDialog::getTopDialog()); }

    dialogtest::HostScreen* host_ = nullptr;
    std::shared_ptr<LinuxGameCenterService> service_;
    std::shared_ptr<XJGameServiceScreens> screens_;
    std::unique_ptr<TestFacade> facade_;
    std::unique_ptr<dk::test::ScopedPrivateStore> store_;
};

}  // namespace

TEST_F(ServiceScreens, TheLeaderboardsListEveryFieldWithTheLocalPlayersRowsInGreen) {
    const char* names[] = {"Marisol", "Kofi", "Sebastian Ferreira", "Takeshi", "Priya", "Dmitri", "Amara"};
    std::string classic;
    // Seven classic scores falling by 900: 9400, 8500, 7600, 6700, 5800, 4900, 4000.
    for (int i = 0; i < 7; ++i) {
        classic += (i ? "," : "") + entry("p" + std::to_string(i), names[i], 9400 - 900 * i);
    }
    storeBoards(R"({"grp.xj_classic_ldb":[)" + classic + R"(],"grp.xj_storm_ldb":[)" + entry("p1", "Kofi", 3100) +
                "]}");
    // The alias the local player's rows show.
    dk::UserDefault::getInstance()->setStringForKey(LinuxGameCenterService::kAliasKey, "Lucia");
    bool reported = false;
    // 6500 lands between Takeshi's 6700 (4th) and 5800, so Lucia is 5th. The classic board then
    // holds 8 rows after its heading at 0, and the next heading is row 9.
    facade_->submitScore("grp.xj_classic_ldb", 6500, [&](bool ok) { reported = ok; });
    // The street board had nothing stored; this submission becomes its only score.
    facade_->submitScore("grp.xj_street_ldb", 2750, nullptr);
    run(0.1);
    ASSERT_TRUE(reported);

    facade_->showLeaderboard();
    run(0.5);
    XJGameServiceDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getTitle(), "LEADERBOARDS");
    EXPECT_EQ(screens_->getOpenDialog(), dialog);
    const std::vector<std::string> rows = rowTexts(dialog->getList());
    ASSERT_GE(rows.size(), 9u);
    // The boards come in the service's order (classic, street, jupiter, storm), not the stored
    // JSON's order. A board without scores gets one "No scores yet" row. That makes 4 headings + 8
    // + 1 + 1 + 1 = 15 rows.
    EXPECT_EQ(rows[0], "CLASSIC LEADERBOARD");
    EXPECT_EQ(rows[1], "1|Marisol|" + varko::formatNumber(9400));
    EXPECT_EQ(rows[4], "4|Takeshi|" + varko::formatNumber(6700));
    EXPECT_EQ(rows[5], "5|Lucia|" + varko::formatNumber(6500));
    EXPECT_EQ(rows[9], "STREET LEADERBOARD");
    EXPECT_EQ(rows[10], "1|Lucia|" + varko::formatNumber(2750));
    EXPECT_EQ(rows[11], "JUPITER LEADERBOARD");
    EXPECT_EQ(rows[12], "No scores yet");
    EXPECT_EQ(rows[13], "STORM LEADERBOARD");
    EXPECT_EQ(rows[14], "1|Kofi|" + varko::formatNumber(3100));
    EXPECT_EQ(rows.size(), 15u);

    const dk::test::Frame& frame = tick();
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(frame.writePng("leaderboard_dialog.png"));
    // The local player's row is striped green, another player's is not.
    const auto stripeAt = [&](std::size_t index) {
        dk::ui::Widget* item = dialog->getList()->getItem(std::ptrdiff_t(index));
        const dk::Vec2 p = item->convertNodeToWorld(
            dk::Vec2(0.005f * item->getContentSize().width, 0.5f * item->getContentSize().height));
        return frame.at(int(p.x), int(p.y));
    };
    const dk::test::RGBA local = stripeAt(5);
    // Green means g exceeds r by more than 20. Grey means g and r lie within 12 of each other.
    EXPECT_GT(local.g, local.r + 20) << "green";
    const dk::test::RGBA other = stripeAt(4);
    EXPECT_LT(std::abs(int(other.g) - int(other.r)), 12) << "grey";

    // A second request while it is open shows nothing more.
    facade_->showLeaderboard();
    run(0.5);
    // A request while the screen is open adds no second dialog.
    EXPECT_EQ(XJDialog::getOpenCount(), 1);

    // Closed, the screen can be opened again.
    dialog->close(true, -1);
    run(0.25);
    // After the close has run, the presenter no longer holds the dialog, so the next request opens
    // a new one.
    EXPECT_EQ(screens_->getOpenDialog(), nullptr);
    facade_->showLeaderboard();
    run(0.5);
    EXPECT_NE(openDialog(), nullptr);
}

TEST_F(ServiceScreens, TheAchievementsScreenMarksWhatWasReached) {
    // The two achievements reported here are the ones the list must show as reached.
    facade_->submitAchievement("grp.xj3baskets", nullptr);
    facade_->submitAchievement("grp.xjwin5", nullptr);
    run(0.1);
    facade_->showAchievements();
    run(0.5);
    XJGameServiceDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getTitle(), "ACHIEVEMENTS");
    const std::vector<std::string> rows = rowTexts(dialog->getList());
    // One row per achievement in the catalogue's order. Each row has a single label, so its text
    // is just the title.
    ASSERT_EQ(rows.size(), 36u);
    EXPECT_EQ(rows[0], "3 baskets in a row");
    EXPECT_EQ(rows[35], "Challenge complete: Meteor shower");
    const dk::test::Frame& frame = tick();
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(frame.writePng("achievements_dialog.png"));

    std::vector<varko::gamecenter::AchievementDescription> descriptions(3);
    descriptions[0].identifier = "grp.xj3baskets";
    descriptions[0].title = "ach_3baskets";
    descriptions[1].identifier = "grp.xjwin5";
    descriptions[1].title = "ach_win5";
    descriptions[2].identifier = "grp.xjrate";
    descriptions[2].title = "ach_rate";
    // One row per description, in description order. A row is done only when its id's entry is at
    // 100: 99.5 is not done. The entry for an unknown id adds no row. A description with no entry,
    // grp.xjrate, is not done.
    const auto marked = XJGameServiceScreens::achievementRows(
        descriptions, {{"grp.xj3baskets", 100.0, 1.0}, {"grp.xjwin5", 99.5, 1.0}, {"grp.unknown", 100.0, 1.0}});
    ASSERT_EQ(marked.size(), 3u);
    EXPECT_TRUE(marked[0].done);
    EXPECT_FALSE(marked[1].done) << "not complete";
    EXPECT_FALSE(marked[2].done);
    EXPECT_EQ(marked[0].kind, Row::Kind::achievement);
}

// A presentation that cannot show calls its completion before returning.
TEST_F(ServiceScreens, AScreenThatCannotBeShownIsAnsweredAtOnce) {
    int closed = 0;
    // The service went away.
    auto orphan = std::make_shared<XJGameServiceScreens>(std::weak_ptr<varko::gamecenter::GameCenterService>());
    orphan->presentAchievements([&] { ++closed; });
    orphan->presentLeaderboards("grp.xj_classic_ldb", [&] { ++closed; });
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(XJDialog::getOpenCount(), 0);

    // One screen at a time: the second request, made while the first loads, is answered.
    screens_->presentLeaderboards("grp.xj_classic_ldb", [&] { closed += 10; });
    // The first request is still loading, so the second is answered at once: closed goes from 2 to
    // 3 while the first callback stays pending.
    screens_->presentAchievements([&] { ++closed; });
    EXPECT_EQ(closed, 3);
    run(0.5);
    ASSERT_EQ(XJDialog::getOpenCount(), 1);
    XJGameServiceDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    const std::vector<std::string> rows = rowTexts(dialog->getList());
    // Nothing was stored in this test, so the classic board is its heading and the empty-board
    // row.
    EXPECT_EQ(rows, (std::vector<std::string>{"CLASSIC LEADERBOARD", "No scores yet"}));
    // Closing without animation calls the first request's completion right away, adding 10 to make
    // 13.
    dialog->close(false, -1);
    EXPECT_EQ(closed, 13) << "the first caller hears the close";
}
