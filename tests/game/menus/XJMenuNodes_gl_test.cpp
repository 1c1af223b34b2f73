// Entries and pages of the menus on the offscreen context: lazy building of long rows, entries off
// screen, the selected entry's blocked second tap, stepping the selection with its scroll, titles,
// the info panel's button and the completed mark. menu_layouts.png shows the five layouts with the
// sheets' pictures, the selection looks and the badges.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/widgets/ScrollView.h"
#include "game/gui/GUIButton.h"
#include "game/gui/GUICoins.h"
#include "game/gui/GUILabel.h"
#include "game/match/support/XJUtilities.h"
#include "game/menus/nodes/XJMenuGroupNode.h"
#include "game/menus/nodes/XJMenuInfoNode.h"
#include "game/menus/nodes/XJMenuItemNode.h"
#include "tests/game/menus/MenuTestSupport.h"

namespace {

using dk::Size;
using dk::Vec2;
using menutest::entries;
using menutest::entry;

// Fixture for single pages and entries on the offscreen scene: it adds pages at a given place and
// reads back which entry nodes are built, which entry is selected and the page's scroll view.
class MenuNodes : public menutest::MenuTest {
protected:
    // Records a failure and returns null when the page cannot be made, so callers stop on their
    // own ASSERT_NE instead of using it; the unit defaults to 30.
    XJMenuGroupNode* addPage(const std::shared_ptr<XJMenuGroup>& group, Size size, Vec2 at, float unit = 30.0f) {
        XJMenuGroupNode* page = XJMenuGroupNode::create(size, group, unit);
        EXPECT_NE(page, nullptr);
        if (!page) return nullptr;
        page->setPosition(at);
        scene->addChild(page);
        return page;
    }
    // Null when the page has no child with the row tag or that child is not a ScrollView.
    static dk::ui::ScrollView* rowOf(XJMenuGroupNode* page) {
        return dynamic_cast<dk::ui::ScrollView*>(page->getChildByTag(XJMenuGroupNode::kScrollViewTag));
    }
    // Indexes of the entry nodes whose content has been built, in ascending order, so the result
    // compares directly with range().
    static std::vector<int> builtEntries(XJMenuGroupNode* page) {
        std::vector<int> built;
        const auto& nodes = page->getItemNodes();
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i]->isInitialized()) built.push_back(int(i));
        }
        return built;
    }
    // Both ends are included: range(0, 4) gives 0, 1, 2, 3, 4.
    static std::vector<int> range(int from, int to) {
        std::vector<int> r;
        for (int i = from; i <= to; ++i) r.push_back(i);
        return r;
    }
    // Index of the first selected entry, or -1 when none is, so a test can also check that
    // stepping left nothing selected.
    static int selectedIndex(const std::shared_ptr<XJMenuGroup>& group) {
        for (std::size_t i = 0; i < group->items.size(); ++i) {
            if (group->items[i]->selected) return int(i);
        }
        return -1;
    }
};

TEST_F(MenuNodes, ALongRowBuildsOnlyTheEntriesOnScreenAndEachOtherOnceWhenItScrollsIn) {
    std::map<int, int> builds;
    XJMenuGroup::Items items;
    for (int i = 0; i < 20; ++i) {
        auto item = entry("E" + std::to_string(i));
        item->titleStyle = 4;
        // Each entry counts its own builds by index, so the test can tell both which entries were
        // built and whether any was built twice.
        item->contentBuilder = [i, &builds](const Size& size) -> dk::Node* {
            ++builds[i];
            return dk::LayerColor::create(dk::Color4B(40, 120, 200, 255), size.width, size.height);
        };
        items.push_back(item);
    }
    auto group = XJMenuGroup::create("ROW", items);
    // Layout 3 is the horizontal row that holds a ScrollView, so the row can scroll entries past
    // the window's edges.
    group->layout = 3;
    // Entries 400 high are 282 wide with a 30-point gap: the window (1500) sees five of them from x 100.
    XJMenuGroupNode* page = addPage(group, Size(1300, 400), Vec2(100, 100));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(builtEntries(page).empty()) << "nothing is built before it is drawn";
    // With entry i starting at 100 + 312·i, entry 4 starts at 1348, still inside the 1500 window,
    // and entry 5 at 1660, outside it. So the first frame builds 0 to 4.
    tick();
    EXPECT_EQ(builtEntries(page), range(0, 4));

    dk::ui::ScrollView* row = rowOf(page);
    ASSERT_NE(row, nullptr);
    // At 100 percent the last five entries, 15 to 19, are in view. The first five stay built after
    // they leave the screen.
    row->jumpToPercentHorizontal(100.0f);
    tick();
    std::vector<int> expected = range(0, 4);
    for (int i : range(15, 19)) expected.push_back(i);
    EXPECT_EQ(builtEntries(page), expected) << "the end of the row came into view";

    row->jumpToPercentHorizontal(0.0f);
    tick();
    // Two frames back at the start must not rebuild entries 0 to 4; their counts stay at 1.
    tick();
    for (int i : expected) EXPECT_EQ(builds[i], 1) << "entry " << i << " built once";
    // The jump skipped entries 5 to 14, so the map holds exactly the ten entries that were on
    // screen.
    EXPECT_EQ(builds.size(), expected.size()) << "the middle of the row was never on screen";
}

TEST_F(MenuNodes, AnEntryWiderThanTheWindowWithBothEdgesOffScreenIsNotDrawn) {
    auto item = entry("WIDE");
    item->titleStyle = 4;
    item->contentBuilder = [](const Size& size) -> dk::Node* {
        return dk::LayerColor::create(dk::Color4B(220, 30, 30, 255), size.width, size.height);
    };
    XJMenuItemNode* node = XJMenuItemNode::create(Size(2500, 300), item, true, 30.0f);
    ASSERT_NE(node, nullptr);
    // At x -500 the 2500-wide entry spans -500 to 2000, so both of its edges lie outside the 0 to
    // 1500 window and its content is not built.
    node->setPosition(-500, 100);
    scene->addChild(node);
    const auto& hidden = tick();
    EXPECT_FALSE(node->isInitialized());
    // The pixel at 750, 250 lies inside the entry's box, 100 to 400 high, so black there shows
    // nothing was drawn. The last argument, 2, is the allowed difference.
    expectPixel(hidden, 750, 250, {0, 0, 0, 255}, 2);

    node->setPositionX(-1100);  // the right edge at 1400 comes inside
    const auto& shown = tick();
    // The entry now spans -1100 to 1400 and has one edge inside the window, so it is built and its
    // red content covers the probe.
    EXPECT_TRUE(node->isInitialized());
    expectPixel(shown, 750, 250, {220, 30, 30, 255}, 2);
}

TEST_F(MenuNodes, TheSelectedEntrysActionRunsOnceInHalfASecond) {
    int selectedClicks = 0, clicks = 0;
    auto item = entry("PLAY", "fld_classic.png", [&clicks] { ++clicks; });
    // The entry is selected, uses style 3 and has a selected action: the case in which a quick
    // second tap is blocked.
    item->selectionStyle = 3;
    item->selected = true;
    item->onSelectedClick = [&selectedClicks] { ++selectedClicks; };
    XJMenuItemNode* node = XJMenuItemNode::create(Size(200, 280), item, false, 30.0f);
    ASSERT_NE(node, nullptr);
    scene->addChild(node);

    // Frames of the fixed step: a timer starts counting at the first frame after it is set.
    node->click();
    // 0.25 s after the first tap the block still holds. The second tap runs onClick and plays its
    // sound, but not onSelectedClick.
    run(0.25);
    node->click();
    EXPECT_EQ(selectedClicks, 1) << "the second tap within 0.5 s";
    EXPECT_EQ(clicks, 2) << "the click action runs on every tap";
    EXPECT_EQ(sounds->effects(), (std::vector<std::string>{"tab", "tab"}));
    // With 0.55 s gone since the first tap, the half-second block has cleared.
    run(0.3);
    EXPECT_FALSE(node->isClickBlocked());
    node->click();
    EXPECT_EQ(selectedClicks, 2) << "after 0.5 s it runs again";

    item->selected = false;
    // The 0.6 s wait lets the third tap's block expire. When the last tap then skips the selected
    // action, the cleared flag is the reason, not a block.
    run(0.6);
    node->click();
    EXPECT_EQ(selectedClicks, 2) << "an unselected entry only clicks";
}

TEST_F(MenuNodes, TwoEntriesBlockedApartAreEachClearedOnTheirOwnTime) {
    int first = 0, second = 0;
    auto a = entry("A", "fld_classic.png");
    auto b = entry("B", "fld_street.png");
    // Both entries get the same blocking setup; only their actions and tap times differ.
    for (auto* item : {a.get(), b.get()}) {
        item->selectionStyle = 3;
        item->selected = true;
    }
    a->onSelectedClick = [&first] { ++first; };
    b->onSelectedClick = [&second] { ++second; };
    XJMenuItemNode* nodeA = XJMenuItemNode::create(Size(200, 280), a, false, 30.0f);
    XJMenuItemNode* nodeB = XJMenuItemNode::create(Size(200, 280), b, false, 30.0f);
    ASSERT_TRUE(nodeA && nodeB);
    scene->addChild(nodeA);
    scene->addChild(nodeB);

    nodeA->click();
    // B is tapped 0.2 s after A, so each block should clear 0.5 s after its own tap: A's at 0.5 s,
    // B's at 0.7 s.
    run(0.2);
    nodeB->click();
    EXPECT_TRUE(nodeA->isClickBlocked());
    EXPECT_TRUE(nodeB->isClickBlocked());
    run(0.35);  // 0.55 s after the first, 0.35 s after the second
    EXPECT_FALSE(nodeA->isClickBlocked());
    EXPECT_TRUE(nodeB->isClickBlocked());
    // This makes 0.75 s since A's tap and 0.55 s since B's, so B's block has now cleared too.
    run(0.2);
    EXPECT_FALSE(nodeB->isClickBlocked()) << "the second block has its own clear";
    nodeA->click();
    nodeB->click();
    // Each entry's second tap ran its selected action, so clearing one block neither left the
    // other stuck nor cleared it early.
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 2);
}

TEST_F(MenuNodes, SteppingWrapsAroundAndScrollsTheRowToTheEntrysWholePercent) {
    struct Case {
        int count;
        int start;
        bool next;
        int expected;
        float percent;
    };
    // Stepping past either end wraps: forward from the last entry goes to 0 at 0 percent, and back
    // from 0 goes to the last. For index k of n entries the scroll percent is (100 div (n − 1)) ×
    // k in whole numbers. So {5, 1, true} lands on 2 at 25 × 2 = 50, and four entries reach 33 × 3
    // = 99, not 100.
    const Case cases[] = {
        {5, 4, true, 0, 0.0f},
        {5, 0, false, 4, 100.0f},  // (100 div 4) x 4
        {4, 0, false, 3, 99.0f},  // (100 div 3) x 3
        {5, 1, true, 2, 50.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("count " + std::to_string(c.count) + " from " + std::to_string(c.start));
        auto group = XJMenuGroup::create("ROW", entries(c.count, 3));
        // Exactly one entry, the start, is selected before stepping.
        for (int i = 0; i < c.count; ++i) group->items[std::size_t(i)]->selected = i == c.start;
        group->layout = 3;
        // Turned off so the row opens at 0 and any scroll measured later comes only from the step.
        group->scrollToSelected = false;
        XJMenuGroupNode* page = addPage(group, Size(400, 300), Vec2(50, 50));
        ASSERT_NE(page, nullptr);
        // One frame is drawn before stepping.
        tick();
        if (c.next) {
            page->selectNext();
        } else {
            page->selectPrevious();
        }
        EXPECT_EQ(selectedIndex(group), c.expected);
        int selected = 0;
        for (const auto& item : group->items) selected += item->selected ? 1 : 0;
        // The step clears the old entry's flag as it sets the new one, leaving one selected.
        EXPECT_EQ(selected, 1);
        // 0.3 s lets the row's scroll animation finish before the position is read.
        run(0.3);
        dk::ui::ScrollView* row = rowOf(page);
        ASSERT_NE(row, nullptr);
        const float travel = row->getInnerSize().width - row->getContentSize().width;
        ASSERT_GT(travel, 0.0f);
        // travel is how far the inner container can move. p percent puts it at −travel·p/100, for
        // example −travel/2 at 50, within half a point.
        EXPECT_NEAR(row->getInnerContainerPosition().x, -travel * c.percent / 100.0f, 0.5f);
        // Removed so the next case's page does not lie on top of this one.
        page->removeFromParent();
    }
}

TEST_F(MenuNodes, SteppingWithoutASelectedEntryDoesNothing) {
    auto group = XJMenuGroup::create("ROW", entries(3, 3));
    // The first entry's flag is cleared so that no entry starts selected. Both steps must then
    // leave the group with none selected.
    group->items[0]->selected = false;
    group->layout = 3;
    XJMenuGroupNode* page = addPage(group, Size(400, 300), Vec2(50, 50));
    ASSERT_NE(page, nullptr);
    page->selectNext();
    page->selectPrevious();
    EXPECT_EQ(selectedIndex(group), -1);
}

TEST_F(MenuNodes, ARowOpensScrolledToItsSelectedEntryWhenAsked) {
    for (bool scrollToSelected : {true, false}) {
        for (int layout : {3, 4}) {
            SCOPED_TRACE("layout " + std::to_string(layout) + (scrollToSelected ? ", scrolled" : ", not scrolled"));
            auto group = XJMenuGroup::create("ROW", entries(10, 3));
            group->items[0]->selected = false;
            group->items[4]->selected = true;
            group->layout = layout;
            group->scrollToSelected = scrollToSelected;
            XJMenuGroupNode* page = addPage(group, Size(400, 300), Vec2(0, 0));
            ASSERT_NE(page, nullptr);
            dk::ui::ScrollView* row = rowOf(page);
            ASSERT_NE(row, nullptr);
            dk::Node* content = row->getChildByTag(XJMenuGroupNode::kScrollContentTag);
            ASSERT_NE(content, nullptr);
            // The expected percent is entry 4's x over the content width, times 100, or 0 when
            // scrolling is not asked for. It is read before any frame, so the scroll is in place
            // as soon as the page is made.
            const float percent =
                scrollToSelected ? page->getItemNodes()[4]->getPositionX() / content->getContentSize().width * 100 : 0;
            const float travel = row->getInnerSize().width - row->getContentSize().width;
            EXPECT_NEAR(row->getInnerContainerPosition().x, -travel * percent / 100.0f, 0.5f);
            page->removeFromParent();
        }
    }
}

TEST_F(MenuNodes, TitleStyleZeroPutsOneWordALineSkippingEmptyParts) {
    // The two spaces and the trailing space leave empty parts between and after the words. These
    // make no labels, which leaves two.
    auto item = entry("ONE  TWO ");
    XJMenuItemNode* node = XJMenuItemNode::create(Size(300, 300), item, false, 20.0f);
    ASSERT_NE(node, nullptr);
    const auto& labels = node->getTitleLabels();
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->getString(), "ONE");
    EXPECT_EQ(labels[1]->getString(), "TWO");
    // With 20 passed on create, the first word sits 20 in from the left and 20 below the top of
    // the 300-high entry.
    EXPECT_EQ(labels[0]->getPosition(), Vec2(20, 280));
    EXPECT_NEAR(labels[1]->getPositionY(), 280 - labels[0]->getContentSize().height, 1e-3f) << "TWO under ONE";
    // Title labels are drawn at opacity 200.
    EXPECT_EQ(labels[0]->getLabel()->getOpacity(), 200);
    EXPECT_EQ(node->getContent(), nullptr) << "no icon, no picture";
}

TEST_F(MenuNodes, TheInfoButtonSaysInUseForTheActiveEntryUseForOthersAndHidesInModesZeroAndTwo) {
    auto group = XJMenuGroup::create("BALLS", entries(3, 3));
    group->items[0]->description = "The classic ball";
    group->layout = 3;
    group->showInfo = true;
    group->infoButtonMode = 1;
    group->activeItem = group->items[0];
    XJMenuGroupNode* page = addPage(group, Size(900, 400), Vec2(0, 0));
    ASSERT_NE(page, nullptr);
    XJMenuInfoNode* info = page->getInfoNode();
    ASSERT_NE(info, nullptr);
    // The panel spans the page's full 900 width and is 90 high.
    EXPECT_EQ(info->getContentSize(), Size(900, 90));
    EXPECT_EQ(info->getItemNode(), page->getItemNodes()[0]) << "the selected entry is shown at once";
    ASSERT_NE(info->getTitleLabel(), nullptr);
    EXPECT_EQ(info->getTitleLabel()->getString(), "E0");
    ASSERT_NE(info->getDescriptionLabel(), nullptr);
    EXPECT_EQ(info->getDescriptionLabel()->getString(), "The classic ball");
    GUIButton* button = info->getButton();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    // The active entry is entry 0, so its button shows the button_using text and is disabled.
    EXPECT_EQ(button->getLabel()->getString(), XJUtilities::localize("button_using", true));
    EXPECT_EQ(button->getState(), GUIButton::State::DISABLED);
    const Size size = button->getContentSize();

    // Showing another entry swaps the text to button_use and the state to NOTED, but the button
    // does not resize to fit.
    page->showInfo(page->getItemNodes()[1]);
    EXPECT_EQ(button->getLabel()->getString(), XJUtilities::localize("button_use", true));
    EXPECT_EQ(button->getState(), GUIButton::State::NOTED);
    EXPECT_EQ(button->getContentSize(), size) << "the button keeps its first size";

    // Modes 0 and 2 hide the button; mode 3 shows it again with the Play text.
    for (int mode : {0, 2}) {
        group->infoButtonMode = mode;
        page->showInfo(page->getItemNodes()[2]);
        EXPECT_FALSE(button->isVisible()) << "mode " << mode;
    }
    group->infoButtonMode = 3;
    page->showInfo(page->getItemNodes()[2]);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->getLabel()->getString(), XJUtilities::localize("Play", true));
}

TEST_F(MenuNodes, ACompletedEntryOfARowWearsAQuarterWideTrophyAtItsBottomRight) {
    auto group = XJMenuGroup::create("CHALLENGES", entries(3, 3, "fld_level_01.png"));
    group->items[1]->completed = true;
    group->layout = 3;
    // In this layout 3 row only entry 1 is completed, so entry 0 must have no mark.
    XJMenuGroupNode* page = addPage(group, Size(1200, 400), Vec2(0, 0));
    ASSERT_NE(page, nullptr);
    XJMenuItemNode* done = page->getItemNodes()[1];
    EXPECT_EQ(page->getItemNodes()[0]->getCompletedMark(), nullptr);
    dk::Sprite* trophy = done->getCompletedMark();
    ASSERT_NE(trophy, nullptr);
    const float w = done->getContentSize().width;
    // The drawn width, content width times scale, is a quarter of the entry's width.
    EXPECT_NEAR(trophy->getContentSize().width * trophy->getScaleX(), 0.25f * w, 1e-3f);
    const dk::Rect box = trophy->getBoundingBox();
    // The trophy's box ends 15 points in from the entry's right edge and starts 15 above its
    // bottom.
    EXPECT_NEAR(box.getMaxX(), w - 15.0f, 1e-3f);
    EXPECT_NEAR(box.getMinY(), 15.0f, 1e-3f);
    EXPECT_EQ(trophy->getLocalZOrder(), 2);
}

TEST_F(MenuNodes, BadgesSitInTheirCornersAndNeverOutgrowTheirShareOfTheWidth) {
    struct Case {
        const char* what;
        int coins, prize, prizePlacement, minLevel, minLevelPlacement;
        Vec2 coinAnchor, coinPlace;  // zero anchor: no coin badge
        Vec2 levelAnchor, levelPlace;  // zero anchor: no level badge
    };
    // A 200 x 300 entry with margin 20: corners 10 points in.
    const Case cases[] = {
        {"coins", 25, 0, 2, 0, 2, {1, 0}, {190, 10}, {}, {}},
        {"coins over a prize", 25, 99, 1, 0, 2, {1, 0}, {190, 10}, {}, {}},
        {"prize at the bottom", 0, 99, 2, 0, 2, {1, 0}, {190, 10}, {}, {}},
        {"prize at the top", 0, 99, 1, 0, 2, {1, 1}, {190, 290}, {}, {}},
        {"prize hidden", 0, 99, 0, 0, 2, {}, {}, {}, {}},
        {"level at the bottom", 0, 0, 2, 7, 2, {}, {}, {0, 0}, {10, 10}},
        {"level at the top", 0, 0, 2, 7, 1, {}, {}, {0, 1}, {10, 290}},
        {"a long amount", 1234567890, 0, 2, 0, 2, {1, 0}, {190, 10}, {}, {}},
    };
    // Cases in order: coins take the badge even when a prize is set. A prize alone shows bottom
    // right for placement 2, top right for 1 and not at all for 0. The level badge shows bottom
    // left for placement 2 and top left for 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto item = entry("E", "fld_classic.png");
        item->coins = c.coins;
        item->prize = c.prize;
        item->prizePlacement = c.prizePlacement;
        item->minLevel = c.minLevel;
        item->minLevelPlacement = c.minLevelPlacement;
        XJMenuItemNode* node = XJMenuItemNode::create(Size(200, 300), item, false, 20.0f);
        ASSERT_NE(node, nullptr);
        GUICoins* coins = node->getCoinsBadge();
        // A coin badge has an x anchor of 1 whenever it exists, so a zero anchor alone marks "no
        // badge".
        if (c.coinAnchor == Vec2()) {
            EXPECT_EQ(coins, nullptr);
        } else {
            ASSERT_NE(coins, nullptr);
            EXPECT_EQ(coins->getAnchorPoint(), c.coinAnchor);
            EXPECT_EQ(coins->getPosition(), c.coinPlace);
            // At most 0.49 × 200 = 98 points wide, whatever the amount; the 1234567890 case checks
            // this bound.
            EXPECT_LE(coins->getContentSize().width * coins->getScaleX(), 0.49f * 200 + 1e-3f);
            // The suffix label is there only when the badge shows a prize, that is, when coins are
            // 0.
            EXPECT_EQ(coins->getSuffixLabel() != nullptr, c.coins == 0) << "WIN only on a prize";
        }
        dk::Node* level = node->getLevelBadge();
        // The bottom-left level badge has a zero anchor, so the place must be zero too to mean "no
        // badge".
        if (c.levelAnchor == Vec2() && c.levelPlace == Vec2()) {
            EXPECT_EQ(level, nullptr);
        } else {
            ASSERT_NE(level, nullptr);
            EXPECT_EQ(level->getAnchorPoint(), c.levelAnchor);
            EXPECT_EQ(level->getPosition(), c.levelPlace);
            // The level badge is capped at 0.45 × 200 = 90 points.
            EXPECT_LE(level->getContentSize().width * level->getScaleX(), 0.45f * 200 + 1e-3f);
        }
    }
}

TEST_F(MenuNodes, AGridNeedsExactlyFourEntries) {
    auto three = XJMenuGroup::create("THREE", entries(3, 0));
    // With three entries, the default layout builds no entry nodes and adds no children.
    XJMenuGroupNode* empty = addPage(three, Size(800, 400), Vec2(0, 0));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->getItemNodes().empty());
    EXPECT_EQ(empty->getChildCount(), 0u);

    auto four = XJMenuGroup::create("FOUR", entries(4, 0));
    // 830 = 2 × 400 + 30 and 430 = 2 × 200 + 30, so the page holds four 400 × 200 cells with a
    // 30-point gap: the top row at y 230 and the right column at x 430.
    XJMenuGroupNode* grid = addPage(four, Size(830, 430), Vec2(0, 0));
    ASSERT_NE(grid, nullptr);
    const auto& nodes = grid->getItemNodes();
    ASSERT_EQ(nodes.size(), 4u);
    const Vec2 places[] = {{0, 230}, {430, 230}, {0, 0}, {430, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(nodes[std::size_t(i)]->getPosition(), places[i]) << i;
        EXPECT_EQ(nodes[std::size_t(i)]->getContentSize(), Size(400, 200));
        EXPECT_NE(nodes[std::size_t(i)]->getFrame(), nullptr) << "outlined";
        // Unlike the row's entries, grid entries are built when the page is made, before any
        // frame.
        EXPECT_TRUE(nodes[std::size_t(i)]->isInitialized()) << "built at once";
    }
}

TEST_F(MenuNodes, ATapClicksTheEntryUnderItAndSelectsItWithTheTapSound) {
    int clicks[3] = {0, 0, 0};
    auto group = XJMenuGroup::create("FIELDS", entries(3, 1));
    for (int i = 0; i < 3; ++i) group->items[std::size_t(i)]->onClick = [&clicks, i] { ++clicks[i]; };
    group->layout = 2;
    XJMenuGroupNode* page = addPage(group, Size(960, 400), Vec2(100, 100));
    ASSERT_NE(page, nullptr);
    XJMenuItemNode* second = page->getItemNodes()[1];
    // The entry's position is in page space, so the point 50, 50 past its corner is converted to
    // world space for the touch.
    const Vec2 middle = page->convertNodeToWorld(second->getPosition() + Vec2(50, 50));

    // The tap runs entry 1's click and selects it, and each of those plays its own tab sound.
    page->handleTap(touchAt(middle).get());
    EXPECT_EQ(clicks[1], 1);
    EXPECT_EQ(clicks[0] + clicks[2], 0);
    EXPECT_EQ(selectedIndex(group), 1);
    EXPECT_EQ(sounds->effects(), (std::vector<std::string>{"tab", "tab"})) << "the click's and the selection's";
    // Style 1: the others grey and dimmed, the tapped one in colour.
    for (GUILabel* label : page->getItemNodes()[0]->getTitleLabels()) EXPECT_FALSE(label->isEnabled());
    for (GUILabel* label : second->getTitleLabels()) EXPECT_TRUE(label->isEnabled());
    EXPECT_EQ(page->getItemNodes()[0]->getContent()->getOpacity(), 200);
    EXPECT_EQ(second->getContent()->getOpacity(), 255);

    sounds->player->calls.clear();
    // (1400, 700) lies outside the page, which spans 100 to 1060 across and 100 to 500 up. So
    // nothing is clicked, selected or heard.
    page->handleTap(touchAt(Vec2(1400, 700)).get());
    EXPECT_EQ(clicks[0] + clicks[1] + clicks[2], 1) << "a tap on no entry";
    EXPECT_TRUE(sounds->effects().empty());
}

TEST_F(MenuNodes, MenuLayoutsPicture) {
    menutest::loadGreyScale();
    // The backdrop goes behind the pages at z −1, in the colour the backdrop probe expects.
    scene->addChild(dk::LayerColor::create(dk::Color4B(18, 36, 64, 255), 1500, 750), -1);

    // Layout 1: the main menu's grid.
    XJMenuGroup::Items grid;
    const char* grids[][2] = {{"QUICK MATCH", "quickMatch.png"},
                              {"MULTIPLAYER", "challengeFriends.png"},
                              {"CHALLENGES", "challenge.png"},
                              {"VS COMPUTER", "multiplayerMatch.png"}};
    for (const auto& g : grids) grid.push_back(entry(g[0], g[1]));
    for (auto& item : grid) item->fontSize = 24;
    // The grid page uses the default layout and a unit of 10.
    addPage(XJMenuGroup::create("PLAY", grid), Size(470, 350), Vec2(10, 390), 10);

    // Layout 2: three columns, selection style 1 with badges.
    auto columns = entries(6, 1, "fld_street.png");
    const char* fields[] = {"fld_classic.png", "fld_street.png",     "fld_jupiter.png",
                            "fld_storm.png",   "fld_jupiter_ia.png", "fld_storm_ia.png"};
    for (int i = 0; i < 6; ++i) {
        columns[std::size_t(i)]->icon = fields[i];
        columns[std::size_t(i)]->titleStyle = 1;
        columns[std::size_t(i)]->fontSize = 16;
    }
    columns[1]->minLevel = 5;
    columns[2]->prize = 250;
    columns[2]->prizePlacement = 1;
    auto columnGroup = XJMenuGroup::create("FIELDS", columns);
    columnGroup->layout = 2;
    // Entry 1 gets a level badge and entry 2 a prize placed at the top, so the picture shows both
    // badge corners.
    addPage(columnGroup, Size(500, 350), Vec2(495, 390), 10);

    // Layout 0: one custom entry.
    auto custom = entry("SETTINGS");
    custom->titleStyle = 4;
    custom->contentBuilder = [](const Size& size) -> dk::Node* {
        dk::Node* panel = dk::LayerColor::create(dk::Color4B(30, 110, 120, 255), size.width, size.height);
        GUILabel::Options options;
        if (GUILabel* label = GUILabel::create("CUSTOM CONTENT", options, 30)) {
            label->setAnchorPoint(Vec2(0.5f, 0.5f));
            label->setPosition(size.width / 2, size.height / 2);
            panel->addChild(label);
        }
        return panel;
    };
    auto single = XJMenuGroup::create("ONE", {custom});
    single->layout = 0;
    addPage(single, Size(480, 350), Vec2(1010, 390), 10);

    // Layout 3: a row with the info panel, framed selection, play icons and a completed mark.
    auto row = entries(6, 3, "fld_level_01.png");
    const char* levels[] = {"fld_level_01.png", "fld_level_02.png", "fld_level_03.png",
                            "fld_level_04.png", "fld_level_05.png", "fld_level_06.png"};
    for (int i = 0; i < 6; ++i) {
        auto& item = row[std::size_t(i)];
        item->icon = levels[i];
        item->titleStyle = 2;
        item->fontSize = 18;
        item->showPlayIcon = true;
        item->selected = i == 1;
        item->description = "Level " + std::to_string(i + 1) + ": three baskets in a row.";
    }
    row[0]->completed = true;
    auto rowGroup = XJMenuGroup::create("LEVELS", row);
    rowGroup->layout = 3;
    rowGroup->showInfo = true;
    rowGroup->infoButtonMode = 3;
    rowGroup->scrollToSelected = false;
    // The levels row uses unit 20 and shows the info panel with button mode 3. It opens
    // unscrolled, so the selected entry 1 stays near the left, where the frame probes look.
    addPage(rowGroup, Size(730, 370), Vec2(10, 10), 20);

    // Layout 4: two rows, the first entry in full, a coins badge and a level badge.
    auto rows = entries(8, 0, "fld_classic.png");
    const char* pictures[] = {"fld_classic.png",    "fld_street.png",     "fld_jupiter.png",   "fld_storm.png",
                              "fld_mp_classic.png", "fld_ch_meteors.png", "fld_cleanShot.png", "fld_weirdBalls.png"};
    for (int i = 0; i < 8; ++i) {
        rows[std::size_t(i)]->icon = pictures[i];
        rows[std::size_t(i)]->titleStyle = 4;
    }
    rows[0]->coins = 1200;
    rows[2]->showLevelBadge = true;
    auto rowsGroup = XJMenuGroup::create("BALLS", rows);
    rowsGroup->layout = 4;
    rowsGroup->itemAspect = 1.2f;
    addPage(rowsGroup, Size(730, 370), Vec2(760, 10), 20);

    // The first frame builds the row entries; the frame after 0.25 s is the one saved and probed.
    tick();
    run(0.25);  // the play icon pulses
    const auto& frame = tick();
    // Saving must succeed for the picture to exist.
    ASSERT_TRUE(frame.writePng("menu_layouts.png"));

    // Window pixels, origin at the bottom-left.
    using dk::test::RGBA;
    const RGBA backdrop{18, 36, 64, 255}, panel{30, 110, 120, 255}, white{255, 255, 255, 255};
    const RGBA frameBlue{41, 174, 202, 255};
    // The custom page spans 1010 to 1490 across and 390 to 740 up, so (1030, 720) and (1480, 400)
    // fall just inside two of its corners. x 1002 lies in the gap after the column page ends at
    // 995.
    const struct {
        int x, y;
        RGBA colour;
        const char* what;
    } probes[] = {
        {1030, 720, panel, "the custom content fills its page to the top-left"},
        {1480, 400, panel, "and to the bottom-right"},
        {1002, 550, backdrop, "the backdrop between the pages"},
        {236, 250, white, "the selected level is framed in white on its left"},
        {438, 250, white, "and on its right"},
        {12, 250, frameBlue, "the level before it keeps the plain frame"},
        {461, 250, frameBlue, "and the level after it"},
    };
    // Each probe allows a difference of 3 and prints the pixel it found when it fails.
    for (const auto& probe : probes) {
        EXPECT_TRUE(dk::test::near(frame.at(probe.x, probe.y), probe.colour, 3))
            << probe.what << " at " << probe.x << "," << probe.y << ": " << frame.at(probe.x, probe.y);
    }
}

}  // namespace
