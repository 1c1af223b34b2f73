// The field and challenge choosers on a real menu under the offscreen driver, driven by taps on the
// entries and by the header's buttons: which catalogue entries they list, what they write into the
// configuration, when they answer the caller, the folder of obstacle levels and the completed
// marks. quick_match_field.png shows the field chooser over the main menu.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/gui/XJMenuHeader.h"
#include "game/match/model/XJGameConfiguration.h"
#include "game/match/model/XJGameItemCatalog.h"
#include "game/match/support/GUIUtilities.h"
#include "game/match/support/XJLocalization.h"
#include "game/match/support/XJUtilities.h"
#include "game/menus/XJMenu.h"
#include "game/menus/model/XJMenuGroup.h"
#include "game/menus/model/XJMenuItem.h"
#include "game/menus/nodes/XJMenuGroupNode.h"
#include "game/menus/nodes/XJMenuItemNode.h"
#include "game/menus/sugar/XJMenuSugar.h"
#include "game/services/state/GameState.h"
#include "tests/game/menus/MenuTestSupport.h"
#include "tests/game/menus/sugar/MainMenuOnScreen.h"

namespace {

using dk::Size;
using dk::Vec2;

// Fixture that stacks the choosers over a four-entry root menu on the test scene. It records every
// answer the choosers give through the callback, together with whether a submenu was still open at
// that moment.
class Choosers : public menutest::MenuTest {
protected:
    // Submenus opening and closing over many frames; no pixel is probed.
    float drawScale() const override { return 0.5f; }

    void SetUp() override {
        MenuTest::SetUp();
        // Stops here after a fatal failure in the base setup, before the scene is touched.
        if (HasFatalFailure()) return;
        menutest::loadGreyScale();
        XJLocalization::getInstance()->loadFile("en.json");
        // The statistics are copied before they are cleared, so TearDown can put them back even
        // for the test that writes its own completed challenges.
        savedStats = GameState::getInstance()->stats;
        GameState::getInstance()->stats.completedChallenges.clear();
        configuration = XJGameConfiguration::createDefault();
        ASSERT_NE(configuration, nullptr);
        options.configuration = configuration;
        // Each answer appends to both vectors, so they stay the same length. The second vector
        // lets a test tell whether an answer came before or after the submenu closed.
        options.callback = [this](bool play) {
            answers.push_back(play);
            submenuOpenAtAnswer.push_back(root && root->getSubmenu() != nullptr);
        };
        XJMenu::Options rootOptions;
        // One group of four generated entries gives the choosers a parent menu to open over.
        rootOptions.groups.push_back(XJMenuGroup::create("ROOT", menutest::entries(4, 0, "quickMatch.png")));
        root = dk::RefPtr<XJMenu>(XJMenu::create(Size(1500, 750), GUIUtilities::FONT_SIZE_SCREEN, rootOptions));
        ASSERT_NE(root, nullptr);
        scene->addChild(root);
        // One frame lays out the root before any chooser opens over it.
        tick();
    }
    void TearDown() override {
        // The catalogue's challenge items outlive the fixture. So the completed actions a chooser
        // gave them are cleared here, along with the random source a test may have left in place
        // and the loaded text.
        GameState::getInstance()->stats = savedStats;
        for (const auto& item : XJGameItemCatalog::getChallenges()) item->onCompleted = nullptr;
        XJUtilities::setRandomSource(nullptr);
        XJLocalization::getInstance()->loadText("{}");
        root = nullptr;
        MenuTest::TearDown();
    }

    // The deepest open submenu after its entrance.
    XJMenu* openFields() {
        // Half a second lets the submenu finish its entrance before its entries are read or
        // tapped.
        XJMenuSugar::showFieldsMenu(root, options);
        run(0.5);
        return deepest();
    }
    XJMenu* openChallenges() {
        XJMenuSugar::showChallengesMenu(root, options, XJMenuSugar::challengeList);
        run(0.5);
        return deepest();
    }
    // Follows the chain of open submenus down from the root. It gives nullptr, not the root, when
    // nothing opened, so the callers' ASSERT_NE catches a chooser that failed to open.
    XJMenu* deepest() const {
        XJMenu* menu = root;
        while (menu->getSubmenu()) menu = menu->getSubmenu();
        return menu == root ? nullptr : menu;
    }
    static std::vector<std::string> keysOf(XJMenu* menu) {
        std::vector<std::string> keys;
        // Keys are read from the model of the first page's group, in the order the chooser listed
        // them.
        for (const auto& item : menu->getPages().front()->getGroup()->items) keys.push_back(item->key);
        return keys;
    }
    // Gives nullptr when the header is not an XJMenuHeader.
    static XJMenuHeader* headerOf(XJMenu* menu) { return dynamic_cast<XJMenuHeader*>(menu->getHeader()); }
    // Returns -1 for a key that is not listed, which the callers reject with ASSERT_GE before
    // using it as an index.
    static int indexOfKey(XJMenu* menu, const std::string& key) {
        const auto& items = menu->getPages().front()->getGroup()->items;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i]->key == key) return int(i);
        }
        return -1;
    }
    // A tap on the middle of entry i of the menu's page, through the touch path.
    void tapEntry(XJMenu* menu, int i) {
        // The index is not checked here; callers pass indexes that come from indexOfKey or from a
        // list whose size the test already knows.
        XJMenuItemNode* node = menu->getPages().front()->getItemNodes()[std::size_t(i)];
        const Size size = node->getContentSize();
        // The tap takes a world position, so the entry's centre is converted out of the node's own
        // coordinates.
        tap(node->convertNodeToWorld(Vec2(size.width / 2, size.height / 2)));
        // Past the half second that blocks the selected entry's action after it ran.
        run(0.6);
    }
    // Selects the entry with that key and plays it with a second tap; the row scrolls to it first.
    void playEntry(XJMenu* menu, const std::string& key) {
        const int i = indexOfKey(menu, key);
        // The missing key is written into the failure message.
        ASSERT_GE(i, 0) << key;
        // Selecting first makes the following tap a play rather than a select, since a first tap
        // on an unselected entry only selects it.
        select(menu, i);
        tapEntry(menu, i);
    }
    // Moves the selection to entry i with the arrows' stepping, so the row shows it.
    void select(XJMenu* menu, int i) {
        XJMenuGroupNode* page = menu->getPages().front();
        // The guard stops after twenty steps if the selection never lands on entry i; the
        // assertion below then reports it.
        for (int guard = 0; guard < 20 && !page->getGroup()->items[std::size_t(i)]->selected; ++guard) {
            page->selectNext();
        }
        // Half a second lets the row finish scrolling to the new selection.
        run(0.5);
        ASSERT_TRUE(page->getGroup()->items[std::size_t(i)]->selected);
    }
    // Returns balls.size() for a null or unknown ball. That value matches none of the indexes 0 to
    // 4 that the tests expect.
    static std::size_t ballIndex(const std::shared_ptr<XJGameItemBody>& ball) {
        const auto& balls = XJGameItemCatalog::getBalls();
        for (std::size_t i = 0; i < balls.size(); ++i) {
            if (balls[i] == ball) return i;
        }
        return balls.size();
    }

    // The same configuration object is handed to the choosers through options, so the tests read
    // the choices straight from it.
    std::shared_ptr<XJGameConfiguration> configuration;
    XJMenuSugar::GameSettingsOptions options;
    std::vector<bool> answers;
    // Parallel to answers: true where the root still had a submenu when that answer came.
    std::vector<bool> submenuOpenAtAnswer;
    dk::RefPtr<XJMenu> root;
    // Copy of the statistics taken in SetUp.
    GameState::GameStats savedStats;
};

// The kind of match changes only the two middle fields, to their _ia entries; classic and street
// are the same in both.
TEST_F(Choosers, TheFieldChooserListsTheFourFieldsOfTheKindOfMatch) {
    struct Case {
        bool computerFields;
        std::vector<std::string> keys;
    };
    for (const Case& c : {Case{false, {"classic", "jupiter", "storm", "street"}},
                          Case{true, {"classic", "jupiter_ia", "storm_ia", "street"}}}) {
        SCOPED_TRACE(c.computerFields ? "against the computer" : "quick match");
        // Set before opening, because the chooser picks its list when it opens.
        configuration->computerFields = c.computerFields;
        XJMenu* fields = openFields();
        ASSERT_NE(fields, nullptr);
        EXPECT_EQ(keysOf(fields), c.keys);
        const auto& group = fields->getPages().front()->getGroup();
        EXPECT_EQ(group->layout, 3);
        EXPECT_FALSE(group->showInfo);
        EXPECT_EQ(fields->getTabs(), nullptr);
        EXPECT_NE(fields->getRightArrow(), nullptr);
        for (const auto& item : group->items) {
            EXPECT_EQ(item->selectionStyle, 3);
            EXPECT_EQ(item->titleStyle, 3);
            EXPECT_TRUE(item->showPlayIcon);
            EXPECT_FALSE(item->onClick);
            // Each title is the localized text of "field_" followed by the entry's key.
            EXPECT_EQ(item->title, XJUtilities::localize("field_" + item->key, true));
        }
        EXPECT_TRUE(group->items.front()->selected);
        XJMenuHeader* header = headerOf(fields);
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->getOptions().title, "COURTS");
        ASSERT_NE(header->getNextLabel(), nullptr);
        EXPECT_EQ(header->getOptions().nextText, "PLAY");
        EXPECT_TRUE(answers.empty()) << "opening answers nothing";
        // Closed without an answer, so the next case opens a fresh chooser and still sees no
        // answers.
        root->closeSubmenu(false);
    }
}

// The first entry is selected when a chooser opens, so the right button alone plays it. For fields
// that gives classic with ball 0; for challenges it gives meteors with ten obstacles of kind 1.
TEST_F(Choosers, TheRightButtonAloneConfirmsTheFirstEntry) {
    XJMenu* fields = openFields();
    ASSERT_NE(fields, nullptr);
    headerOf(fields)->nextPressed();
    EXPECT_EQ(answers, std::vector<bool>{true});
    ASSERT_NE(configuration->fieldItem, nullptr);
    EXPECT_EQ(configuration->fieldItem->key, "classic");
    EXPECT_EQ(ballIndex(configuration->playerSetup.ball), 0u);
    root->closeSubmenu(false);

    // Cleared so that only the challenge chooser's answer is counted.
    answers.clear();
    XJMenu* challenges = openChallenges();
    ASSERT_NE(challenges, nullptr);
    headerOf(challenges)->nextPressed();
    EXPECT_EQ(answers, std::vector<bool>{true});
    ASSERT_NE(configuration->fieldItem, nullptr);
    EXPECT_EQ(configuration->fieldItem->key, "ch_meteors");
    EXPECT_TRUE(configuration->extraObstacles);
    ASSERT_EQ(configuration->obstacleItems.size(), 10u);
    for (const auto& obstacle : configuration->obstacleItems) EXPECT_EQ(obstacle->kind, 1);
}

// The first tap on entry 1 moves the selection and answers nothing. The second tap on the now
// selected entry plays jupiter.
TEST_F(Choosers, TappingTheSelectedFieldPlaysItAndTheFirstTapOnlySelects) {
    XJMenu* fields = openFields();
    ASSERT_NE(fields, nullptr);
    tapEntry(fields, 1);
    EXPECT_TRUE(answers.empty()) << "the first tap selects";
    EXPECT_TRUE(fields->getPages().front()->getGroup()->items[1]->selected);
    tapEntry(fields, 1);
    EXPECT_EQ(answers, std::vector<bool>{true});
    ASSERT_NE(configuration->fieldItem, nullptr);
    EXPECT_EQ(configuration->fieldItem->key, "jupiter");
    EXPECT_EQ(ballIndex(configuration->playerSetup.ball), 0u);
}

// Back answers false while root still holds the submenu, then the closing takes the next half
// second.
TEST_F(Choosers, BackAnswersFalseBeforeTheSubmenuStartsClosing) {
    for (bool challenges : {false, true}) {
        SCOPED_TRACE(challenges ? "challenges" : "fields");
        answers.clear();
        submenuOpenAtAnswer.clear();
        XJMenu* sub = challenges ? openChallenges() : openFields();
        ASSERT_NE(sub, nullptr);
        headerOf(sub)->backPressed();
        EXPECT_EQ(answers, std::vector<bool>{false});
        EXPECT_EQ(submenuOpenAtAnswer, std::vector<bool>{true});
        run(0.5);
        EXPECT_EQ(root->getSubmenu(), nullptr) << "closed after the answer";
    }
}

// With no callback, the chooser still writes its choice into the configuration and still closes on
// back.
TEST_F(Choosers, AnEmptyCallbackStillLetsTheChoosersWork) {
    options.callback = nullptr;
    XJMenu* fields = openFields();
    ASSERT_NE(fields, nullptr);
    headerOf(fields)->nextPressed();
    EXPECT_EQ(configuration->fieldItem->key, "classic");
    headerOf(fields)->backPressed();
    run(0.5);
    EXPECT_EQ(root->getSubmenu(), nullptr);
}

// The expected answers are meteors played, back, then hoopInMotion played. Picking another
// challenge must drop the obstacles that meteors added.
TEST_F(Choosers, MeteorsThenBackThenAnotherChallengeClearsTheObstacles) {
    XJMenu* challenges = openChallenges();
    ASSERT_NE(challenges, nullptr);
    headerOf(challenges)->nextPressed();
    ASSERT_TRUE(configuration->extraObstacles);
    headerOf(challenges)->backPressed();
    run(0.5);

    challenges = openChallenges();
    ASSERT_NE(challenges, nullptr);
    playEntry(challenges, "hoopInMotion");
    EXPECT_EQ(configuration->fieldItem->key, "hoopInMotion");
    EXPECT_FALSE(configuration->extraObstacles);
    EXPECT_TRUE(configuration->obstacleItems.empty());
    EXPECT_EQ(answers, (std::vector<bool>{true, false, true}));
}

TEST_F(Choosers, WeirdBallsPlaysBallTwoThreeOrFourAndCleanShotBallFour) {
    XJMenu* challenges = openChallenges();
    ASSERT_NE(challenges, nullptr);
    const int weird = indexOfKey(challenges, "weirdBalls");
    ASSERT_GE(weird, 0);
    select(challenges, weird);
    // Every value the random source can give, from both ends of its range and between.
    std::uint32_t draw = 0;
    // The lambda captures draw by reference, so each new value set in the loop is what the next
    // press draws.
    XJUtilities::setRandomSource([&draw] { return draw; });
    std::set<std::size_t> seen;
    // Whatever way the chooser maps a draw to a ball, every one of these ten values must land on
    // ball 2, 3 or 4.
    for (std::uint32_t value : {0u, 1u, 2u, 3u, 0x7FFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu, 12345u, 99u, 4242u}) {
        draw = value;
        headerOf(challenges)->nextPressed();
        ASSERT_NE(configuration->fieldItem, nullptr);
        EXPECT_EQ(configuration->fieldItem->key, "weirdBalls");
        seen.insert(ballIndex(configuration->playerSetup.ball));
    }
    // With the default source back, fifty presses give varied draws, so all three weird balls are
    // expected among them.
    XJUtilities::setRandomSource(nullptr);
    for (int i = 0; i < 50; ++i) {
        headerOf(challenges)->nextPressed();
        seen.insert(ballIndex(configuration->playerSetup.ball));
    }
    for (std::size_t index : seen) EXPECT_TRUE(index >= 2 && index <= 4) << index;
    EXPECT_EQ(seen.size(), 3u) << "all three weird balls come up";

    // The later challenges must set their own ball: four for the clean shot, and zero again for
    // hoopInMotion.
    playEntry(challenges, "cleanShot");
    ASSERT_NE(configuration->fieldItem, nullptr);
    ASSERT_TRUE(configuration->fieldItem->field.cleanShot);
    EXPECT_EQ(ballIndex(configuration->playerSetup.ball), 4u);
    playEntry(challenges, "hoopInMotion");
    EXPECT_EQ(ballIndex(configuration->playerSetup.ball), 0u);
}

// The folder entry is played both ways, by the right button after selecting and by two taps.
// Either way it opens a list of levels and answers nothing.
TEST_F(Choosers, TheFolderOpensTheObstacleLevelsAndNeverStartsAMatch) {
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "right button" : "tapped twice");
        answers.clear();
        XJMenu* challenges = openChallenges();
        ASSERT_NE(challenges, nullptr);
        const int folder = indexOfKey(challenges, "level_00");
        ASSERT_GE(folder, 0);
        if (confirm) {
            select(challenges, folder);
            headerOf(challenges)->nextPressed();
        } else {
            tapEntry(challenges, folder);
            tapEntry(challenges, folder);
        }
        run(0.5);
        EXPECT_TRUE(answers.empty()) << "no match";
        XJMenu* levels = deepest();
        ASSERT_NE(levels, nullptr);
        // The levels list is a submenu of the challenge list, not of the root.
        ASSERT_EQ(levels->getParentMenu(), challenges) << "stacked over the challenge list";
        EXPECT_EQ(keysOf(levels),
                  (std::vector<std::string>{"level_tutorial", "level_01", "level_02", "level_03", "level_04",
                                            "level_05", "level_06", "level_07", "level_08", "level_09", "level_10"}));
        EXPECT_EQ(headerOf(levels)->getOptions().title, "OBSTACLE LEVELS");
        // Unlike the field chooser, the levels page has an info node.
        EXPECT_NE(levels->getPages().front()->getInfoNode(), nullptr);

        // Its back returns to the challenge list, which still answers the same caller.
        headerOf(levels)->backPressed();
        run(0.5);
        EXPECT_EQ(deepest(), challenges);
        // The single false comes from the levels' back; closing the challenge list afterwards adds
        // nothing before the next case clears the answers.
        EXPECT_EQ(answers, std::vector<bool>{false});
        root->closeSubmenu(false);
    }
}

TEST_F(Choosers, AnObstacleLevelPlaysFromTheLevelsList) {
    // Passing obstacleLevels opens the levels list straight over the root, without the challenge
    // list.
    XJMenuSugar::showChallengesMenu(root, options, XJMenuSugar::obstacleLevels);
    run(0.5);
    XJMenu* levels = deepest();
    ASSERT_NE(levels, nullptr);
    playEntry(levels, "level_10");
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(configuration->fieldItem->key, "level_10");
    EXPECT_FALSE(configuration->extraObstacles);
}

// Marks come from the statistics when the list opens, and from onCompleted while it is open. A
// repeated call keeps the same mark, and a call after closing must still return.
TEST_F(Choosers, CompletedMarksComeFromTheStatisticsAndFromAMatchWhileOpen) {
    GameState::getInstance()->stats.completedChallenges = {"weirdBalls"};
    XJMenu* challenges = openChallenges();
    ASSERT_NE(challenges, nullptr);
    XJMenuGroupNode* page = challenges->getPages().front();
    const int weird = indexOfKey(challenges, "weirdBalls");
    const int hoop = indexOfKey(challenges, "hoopInMotion");
    EXPECT_TRUE(page->getGroup()->items[std::size_t(weird)]->completed);
    EXPECT_NE(page->getItemNodes()[std::size_t(weird)]->getCompletedMark(), nullptr);
    XJMenuItemNode* hoopNode = page->getItemNodes()[std::size_t(hoop)];
    EXPECT_EQ(hoopNode->getCompletedMark(), nullptr);

    // What the challenge handler calls when the challenge is met.
    const auto item = page->getGroup()->items[std::size_t(hoop)]->gameItem;
    ASSERT_TRUE(item && item->onCompleted);
    item->onCompleted();
    EXPECT_TRUE(page->getGroup()->items[std::size_t(hoop)]->completed);
    dk::Sprite* mark = hoopNode->getCompletedMark();
    EXPECT_NE(mark, nullptr) << "shown at once";
    item->onCompleted();
    EXPECT_EQ(hoopNode->getCompletedMark(), mark) << "a second call adds nothing";

    // After the submenu has gone the action still runs, on an entry without a node.
    root->closeSubmenu(false);
    // One frame lets the closing submenu go before the action runs again.
    tick();
    item->onCompleted();
}

// Matching is exact and case-sensitive: "A" finds nothing, and "ab" is not matched by "a". A
// missing or empty key gives the first item only with fallback, and an empty list gives nullptr
// even with fallback.
TEST_F(Choosers, FindGameItemFallsBackToTheFirstItemOnlyWhenAsked) {
    const auto a = XJGameItemField::create("a", "classic", "a.png", false);
    const auto b = XJGameItemField::create("b", "street", "b.png", false);
    const auto ab = XJGameItemField::create("ab", "street", "ab.png", false);
    const std::vector<std::shared_ptr<XJGameItemField>> list{a, b, ab};
    struct Case {
        std::string key;
        bool fallback;
        std::shared_ptr<XJGameItemField> expected;
    };
    for (const Case& c : {Case{"b", true, b}, Case{"ab", false, ab}, Case{"missing", true, a},
                          Case{"missing", false, nullptr}, Case{"A", false, nullptr}, Case{"", true, a}}) {
        SCOPED_TRACE(c.key + (c.fallback ? " with fallback" : " without"));
        EXPECT_EQ(XJMenuSugar::findGameItem(c.key, list, c.fallback), c.expected);
    }
    EXPECT_EQ(XJMenuSugar::findGameItem("a", std::vector<std::shared_ptr<XJGameItemField>>{}, true), nullptr);
}

// The missing middle key is filled by the catalogue's first field. It keeps that field's key and
// item and gets no click action.
TEST_F(Choosers, AMissingKeyListsTheCataloguesFirstEntryInItsPlace) {
    // A group built from keys that the catalogue lacks gets its first field, as the choosers do.
    const auto& fields = XJGameItemCatalog::getFields();
    std::vector<std::shared_ptr<XJGameItem>> items;
    for (const char* key : {"classic", "no_such_field", "street"}) {
        items.push_back(XJMenuSugar::findGameItem(key, fields, true));
    }
    auto group = XJMenuSugar::groupFromGameItems("T", items);
    ASSERT_EQ(group->items.size(), 3u);
    EXPECT_EQ(group->items[1]->key, fields.front()->key);
    EXPECT_EQ(group->items[1]->gameItem, fields.front());
    EXPECT_FALSE(group->items[1]->onClick);
    EXPECT_EQ(group->title, "T");
}

TEST_F(Choosers, QuickMatchFieldPicture) {
    // The real main menu is shown over the fixture's recording sound manager and is put back when
    // menu leaves scope.
    menutest::MainMenuOnScreen menu(sounds->manager.get());
    ASSERT_NE(menu.scene, nullptr);
    // Half a second lets the scene change to the main menu finish.
    run(0.5);
    XJMenuSugar::showFieldsMenu(menu.scene->getMenu(), options);
    // Six tenths of a second lets the field chooser's entrance end before the frame is written.
    run(0.6);
    const auto& frame = tick();
    ASSERT_TRUE(frame.writePng("quick_match_field.png"));
    XJMenu* fields = menu.scene->getMenu()->getSubmenu();
    ASSERT_NE(fields, nullptr);
    // Every entry node of the chooser must be initialized by the time the picture is taken.
    for (XJMenuItemNode* node : fields->getPages().front()->getItemNodes()) {
        EXPECT_TRUE(node->isInitialized()) << node->getItem()->key << " is on screen";
    }
}

}  // namespace
