// The tabbed menu under scripted touches and a fixed-step frame loop: pages and their wrap-around
// neighbours, presses, taps and swipes through the touch path, settling, tabs and arrows, sliding
// and cross-fading, and the chain of submenus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/platform/Device.h"
#include "engine/platform/GLView.h"
#include "engine/scene/actions/ActionManager.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/gui/GUILabel.h"
#include "game/menus/XJMenu.h"
#include "game/menus/nodes/XJMenuGroupNode.h"
#include "game/menus/nodes/XJMenuItemNode.h"
#include "tests/game/menus/MenuTestSupport.h"

namespace {

using dk::Size;
using dk::Vec2;
using menutest::entries;

// Fixture for whole 1500 × 750 menus on the shared scene, driven by press, drag, lift and tap and
// by fixed-step frames; entry clicks go into clicks.
class TabbedMenu : public menutest::MenuTest {
protected:
    static constexpr float kUnit = 30.0f;

    // Pages "P0", "P1" ... of four entries each (a two-by-two grid); entry clicks are counted.
    XJMenu::Options pagesOptions(int count) {
        XJMenu::Options options;
        for (int p = 0; p < count; ++p) {
            auto items = entries(4, 0, "quickMatch.png");
            for (int i = 0; i < 4; ++i) {
                // Page p's entry i records p × 10 + i, so page 1's entry 2 shows up as 12.
                items[std::size_t(i)]->onClick = [this, p, i] { clicks.push_back(p * 10 + i); };
            }
            options.groups.push_back(XJMenuGroup::create("P" + std::to_string(p), items));
        }
        // Pages slide here; fading is switched on only where a test asks for it.
        options.fadePages = false;
        return options;
    }
    XJMenu* addMenu(const XJMenu::Options& options) {
        XJMenu* menu = XJMenu::create(Size(1500, 750), kUnit, options);
        EXPECT_NE(menu, nullptr);
        if (menu) scene->addChild(menu);
        // One frame is drawn so the menu is laid out and ready for touches before the test acts.
        tick();
        return menu;
    }
    static int indexOf(XJMenu* menu, XJMenuGroupNode* page) {
        const auto& pages = menu->getPages();
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (pages[i] == page) return int(i);
        }
        return -1;
    }
    // Points per inch of the design resolution.
    static float pointsPerInch() {
        dk::GLView* view = dk::Director::getInstance()->getOpenGLView();
        // Divides the device DPI by the mean of the view's x and y scales, giving design points
        // per inch for the threshold checks.
        return float(dk::Device::getDPI()) / ((view->getScaleX() + view->getScaleY()) * 0.5f);
    }
    // A horizontal swipe from x through the given points, released at the last, in the page area.
    void swipe(float from, std::vector<float> through, bool release = true) {
        press(Vec2(from, 300));
        for (float x : through) drag(Vec2(x, 300));
        // With release false the touch stays down, so a test can check the state in the middle of
        // a swipe.
        if (release) lift(Vec2(through.back(), 300));
    }
    // The middle of the page's entry i, in scene space.
    static Vec2 entryMiddle(XJMenuGroupNode* page, int i) {
        XJMenuItemNode* node = page->getItemNodes()[std::size_t(i)];
        // The middle is converted from the entry's own space, so it holds wherever the page sits.
        return node->convertNodeToWorld(Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
    }
    static Vec2 tabMiddle(XJMenu* menu, int i) {
        GUILabel* label = menu->getTabs()->getLabels()[std::size_t(i)];
        return label->convertNodeToWorld(Vec2(label->getContentSize().width / 2, label->getContentSize().height / 2));
    }

    std::vector<int> clicks;
};

TEST_F(TabbedMenu, TheLayoutLeavesRoomForHeaderTabsAndArrows) {
    XJMenu::Options options = pagesOptions(3);
    options.showArrows = true;
    XJMenu* menu = addMenu(options);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->getHeader(), nullptr);
    // The header spans the full width at 60 high, placed at y 750, the top.
    EXPECT_EQ(menu->getHeader()->getContentSize(), Size(1500, 60));
    EXPECT_EQ(menu->getHeader()->getPosition(), Vec2(0, 750));
    ASSERT_NE(menu->getTabs(), nullptr);
    // The tab strip sits at 750 − 60 − 84 = 606, under the header.
    EXPECT_EQ(menu->getTabs()->getPosition(), Vec2(0, 750 - 60 - 84));
    // Side margins of two units with arrows; one unit below, the header and the strip above.
    EXPECT_EQ(menu->getPageSize(), Size(1500 - 120, 750 - 60 - 30 - 84));
    EXPECT_EQ(menu->getPageRect().origin, Vec2(60, 30));
    EXPECT_EQ(menu->getCurrentPage(), menu->getPages()[0]);
    EXPECT_EQ(menu->getNextPage(), menu->getPages()[1]);
    // With three pages, previous from page 0 wraps to page 2.
    EXPECT_EQ(menu->getPreviousPage(), menu->getPages()[2]) << "wrapping";
    EXPECT_EQ(menu->getTabs()->getLabels()[0]->getLabel()->getColor(), dk::Color3B(255, 255, 255));
    ASSERT_NE(menu->getRightArrow(), nullptr);
    ASSERT_NE(menu->getLeftArrow(), nullptr);
    EXPECT_TRUE(menu->getLeftArrow()->isFlippedX());
    EXPECT_FALSE(menu->getRightArrow()->isFlippedX());
    // The arrows sit at y 315 = 375 − 60, near the outer edges.
    EXPECT_EQ(menu->getRightArrow()->getPositionY(), 375 - 60);
    EXPECT_GT(menu->getRightArrow()->getPositionX(), 1400);
    EXPECT_LT(menu->getLeftArrow()->getPositionX(), 100);
}

TEST_F(TabbedMenu, AOnePageMenuNeverMoves) {
    XJMenu* menu = addMenu(pagesOptions(1));
    ASSERT_NE(menu, nullptr);
    XJMenuGroupNode* only = menu->getPages()[0];
    EXPECT_EQ(menu->getPreviousPage(), only);
    EXPECT_EQ(menu->getCurrentPage(), only);
    EXPECT_EQ(menu->getNextPage(), only);

    // The swipe moves 600 points, far beyond the press threshold, yet a single page gives it
    // nowhere to go. The offset stays 0 and the touch ends idle without a tap.
    swipe(1000, {700, 400});
    EXPECT_EQ(menu->getOffset(), 0.0f) << "no swipe with one page";
    EXPECT_EQ(menu->getTouchState(), XJMenu::idle);
    EXPECT_TRUE(clicks.empty()) << "moved too far for a tap";

    // In a one-page menu, next from page 0 gives index 0, the page already shown, so nothing
    // animates.
    menu->nextPressed();
    EXPECT_EQ(menu->getTouchState(), XJMenu::idle) << "the next arrow computes 0, the current page";
    EXPECT_EQ(menu->getTabs()->selectedIndex, 0);
    run(0.4);
    EXPECT_EQ(menu->getCurrentPage(), only);
}

TEST_F(TabbedMenu, APressThatMovesLessThanTheThresholdStillTapsTheEntry) {
    XJMenu* menu = addMenu(pagesOptions(2));
    ASSERT_NE(menu, nullptr);
    const float inch = pointsPerInch();
    const Vec2 at = entryMiddle(menu->getCurrentPage(), 1);
    press(at);
    // 0.04 inch stays a press, while the 0.05 inch below turns it into a swipe, so the threshold
    // lies between them.
    drag(at + Vec2(0.04f * inch, 0));
    EXPECT_EQ(menu->getTouchState(), XJMenu::pressed) << "still a press";
    lift(at + Vec2(8, 0));
    // The lift 8 points off still counts as a tap on page 0's entry 1, recorded as 1.
    EXPECT_EQ(clicks, std::vector<int>{1});

    // Past the threshold the press becomes a swipe and taps nothing.
    press(at);
    drag(at + Vec2(0.05f * inch, 0));
    EXPECT_EQ(menu->getTouchState(), XJMenu::swiping);
    lift(at + Vec2(0.05f * inch, 0));
    // After the swipe settles, no second click is recorded.
    run(0.4);
    EXPECT_EQ(clicks, std::vector<int>{1});
}

TEST_F(TabbedMenu, ASwipeSettlesByItsOffsetAndTheDirectionOfItsLastMove) {
    struct Case {
        const char* what;
        std::vector<float> through;
        int expected;  // page index after settling, from page 0 of three
    };
    // W = 1500: 60 points is an offset of 0.04, 90 points 0.06.
    const Case cases[] = {
        {"0.04 to the right", {760}, 0},
        {"0.06, the last move left", {880, 790}, 0},
        {"0.06, the last move right", {790}, 2},
        {"0.06 to the left", {610}, 1},
    };
    // The offset is (last x − 700)/1500. At 0.04 the page springs back. At 0.06 it moves only when
    // the last drag went the same way. 880 then 790 ends with a leftward move against a rightward
    // offset, so it stays on 0. A plain 790 goes right, through the wrap to page 2. 610, an offset
    // of −0.06, goes to page 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XJMenu* menu = addMenu(pagesOptions(3));
        ASSERT_NE(menu, nullptr);
        // Release false keeps the swipe open, so the state and the live offset can be read before
        // lifting.
        swipe(700, c.through, false);
        EXPECT_EQ(menu->getTouchState(), XJMenu::swiping);
        EXPECT_NEAR(menu->getOffset(), (c.through.back() - 700) / 1500, 1e-4f);
        lift(Vec2(c.through.back(), 300));
        // Lifting starts the settling animation, and 0.4 s finishes it.
        EXPECT_EQ(menu->getTouchState(), XJMenu::animating);
        run(0.4);
        EXPECT_EQ(menu->getTouchState(), XJMenu::idle);
        EXPECT_EQ(indexOf(menu, menu->getCurrentPage()), c.expected);
        EXPECT_EQ(menu->getTabs()->selectedIndex, c.expected) << "the strip follows";
        EXPECT_TRUE(menu->getCurrentPage()->isVisible());
        // The settled page ends visible at the page origin.
        EXPECT_EQ(menu->getCurrentPage()->getPosition(), menu->getPageRect().origin);
        // Each case builds a fresh menu on page 0, so the old one is removed.
        menu->removeFromParent();
    }
}

TEST_F(TabbedMenu, SwipesWrapAroundAtBothEnds) {
    XJMenu* menu = addMenu(pagesOptions(3));
    ASSERT_NE(menu, nullptr);
    // Right from page 0 wraps to page 2, and left from page 2 wraps back to 0; each move is
    // settled with 0.4 s.
    swipe(300, {700, 1000});
    run(0.4);
    EXPECT_EQ(indexOf(menu, menu->getCurrentPage()), 2) << "right from the first: the last";
    swipe(1000, {700, 300});
    run(0.4);
    EXPECT_EQ(indexOf(menu, menu->getCurrentPage()), 0) << "left from the last: the first";
    EXPECT_EQ(menu->getTabs()->selectedIndex, 0);
}

TEST_F(TabbedMenu, TheCurrentTabIsReportedWithoutAnimation) {
    XJMenu* menu = addMenu(pagesOptions(3));
    ASSERT_NE(menu, nullptr);
    std::vector<int> selected;
    // The strip's own handler is kept and called after recording, so the menu still reacts to each
    // tab.
    auto forward = menu->getTabs()->onSelect;
    menu->getTabs()->onSelect = [&selected, forward](int i) {
        selected.push_back(i);
        forward(i);
    };
    // Tapping the tab already shown still reports index 0, but starts no action and plays no
    // sound.
    tap(tabMiddle(menu, 0));
    EXPECT_EQ(selected, std::vector<int>{0});
    EXPECT_EQ(menu->getTouchState(), XJMenu::idle) << "no animation";
    EXPECT_EQ(menu->getActionManager()->getNumberOfRunningActionsInTarget(menu), 0u);
    EXPECT_TRUE(sounds->effects().empty());

    // Another tab animates and plays one tab sound.
    tap(tabMiddle(menu, 2));
    EXPECT_EQ(selected, (std::vector<int>{0, 2}));
    EXPECT_EQ(menu->getTouchState(), XJMenu::animating);
    EXPECT_EQ(sounds->effects(), std::vector<std::string>{"tab"});
    run(0.4);
    EXPECT_EQ(indexOf(menu, menu->getCurrentPage()), 2);
    EXPECT_EQ(menu->getTabs()->getLabels()[2]->getLabel()->getColor(), dk::Color3B(255, 255, 255));
    EXPECT_EQ(menu->getTabs()->getLabels()[0]->getLabel()->getColor(), dk::Color3B(100, 100, 100));
    // The page that left stays where the last step put it, fully transparent.
    EXPECT_EQ(menu->getPages()[0]->getOpacity(), 0);
    // It rests one full menu width, 1500, left of the page origin.
    EXPECT_EQ(menu->getPages()[0]->getPositionX(), menu->getPageRect().origin.x - 1500);
}

TEST_F(TabbedMenu, ArrowsStepTheTabsWrappingAndIgnoreASecondPressWhileMoving) {
    XJMenu::Options options = pagesOptions(3);
    options.showArrows = true;
    XJMenu* menu = addMenu(options);
    ASSERT_NE(menu, nullptr);
    menu->previousPressed();
    EXPECT_EQ(menu->getTabs()->selectedIndex, 2);
    // The menu is animating, so this press is ignored and page 1 is never shown.
    menu->previousPressed();  // while the pages move
    run(0.4);
    EXPECT_EQ(indexOf(menu, menu->getCurrentPage()), 2);
    EXPECT_EQ(menu->getTabs()->selectedIndex, 2);
    EXPECT_FALSE(menu->getPages()[1]->isVisible()) << "the second press never moved towards page 1";

    dk::Sprite* right = menu->getRightArrow();
    ASSERT_NE(right, nullptr);
    // The right arrow is tapped through the touch path rather than through nextPressed.
    tap(right->convertNodeToWorld(Vec2(right->getContentSize().width / 2, right->getContentSize().height / 2)));
    run(0.4);
    EXPECT_EQ(indexOf(menu, menu->getCurrentPage()), 0) << "next from the last: the first";
}

// Without tabs the arrows act on the row: next from entry 0 selects 1, and two previous steps go
// to 0 and then wrap to 4.
TEST_F(TabbedMenu, WithoutATabStripTheArrowsStepTheRowsSelection) {
    XJMenu::Options options;
    auto group = XJMenuGroup::create("ROW", entries(5, 3));
    group->layout = 3;
    options.groups = {group};
    options.showTabs = false;
    options.showArrows = true;
    XJMenu* menu = addMenu(options);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getTabs(), nullptr);
    menu->nextPressed();
    EXPECT_TRUE(group->items[1]->selected);
    menu->previousPressed();
    menu->previousPressed();
    EXPECT_TRUE(group->items[4]->selected);

    // A drag on the row scrolls the row, not the menu.
    swipe(900, {600, 300});
    EXPECT_EQ(menu->getOffset(), 0.0f);
}

TEST_F(TabbedMenu, FadingPagesIgnoreSwipesAndCrossFadeInPlace) {
    XJMenu::Options options = pagesOptions(3);
    options.fadePages = true;
    options.showArrows = true;
    XJMenu* menu = addMenu(options);
    ASSERT_NE(menu, nullptr);
    // With fading pages a swipe changes no offset and leaves page 0 shown.
    swipe(300, {700, 1000});
    EXPECT_EQ(menu->getOffset(), 0.0f);
    run(0.4);
    EXPECT_EQ(indexOf(menu, menu->getCurrentPage()), 0);

    tap(tabMiddle(menu, 1));
    // 0.15 s into the cross-fade, both pages are visible in the same place and the coming page is
    // partly opaque.
    run(0.15);
    XJMenuGroupNode* leaving = menu->getPages()[0];
    XJMenuGroupNode* coming = menu->getPages()[1];
    EXPECT_EQ(leaving->getPosition(), coming->getPosition()) << "in place";
    EXPECT_TRUE(leaving->isVisible() && coming->isVisible());
    EXPECT_GT(coming->getOpacity(), 0);
    EXPECT_LT(coming->getOpacity(), 255);
    // By 0.45 s the fade is done: the new page is opaque and the old one hidden.
    run(0.3);
    EXPECT_EQ(menu->getCurrentPage(), coming);
    EXPECT_FALSE(leaving->isVisible()) << "the leaving page is hidden";
    EXPECT_EQ(coming->getOpacity(), 255);

    // The arrow fades too, and page 1 is hidden once page 2 is shown.
    menu->nextPressed();
    run(0.4);
    EXPECT_EQ(indexOf(menu, menu->getCurrentPage()), 2);
    EXPECT_FALSE(coming->isVisible());
}

TEST_F(TabbedMenu, TabTitlesFromTheOptionsWinOverTheGroupTitles) {
    XJMenu::Options options = pagesOptions(2);
    // Titles given in the options replace the group titles P0 and P1.
    options.tabs.titles = {"FIRST", "SECOND"};
    XJMenu* menu = addMenu(options);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getTabs()->getLabels()[0]->getString(), "FIRST");
    EXPECT_EQ(menu->getTabs()->getLabels()[1]->getString(), "SECOND");

    XJMenu* fromGroups = addMenu(pagesOptions(2));
    ASSERT_NE(fromGroups, nullptr);
    EXPECT_EQ(fromGroups->getTabs()->getLabels()[1]->getString(), "P1");
}

TEST_F(TabbedMenu, ASubmenuAlwaysOpensOnTheDeepestMenuFadedIn) {
    XJMenu* root = addMenu(pagesOptions(2));
    ASSERT_NE(root, nullptr);
    // Without animation, showSubmenu hides the root's content at once and gives the submenu the
    // root's size.
    XJMenu* first = root->showSubmenu(pagesOptions(1), false);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(root->getContent()->isVisible()) << "hidden at once";
    EXPECT_EQ(first->getParentMenu(), root);
    EXPECT_EQ(first->getParent(), root);
    EXPECT_EQ(first->getSize(), root->getSize());

    // Although asked on the root, the second submenu attaches to the deepest menu, first.
    XJMenu* second = root->showSubmenu(pagesOptions(1), false);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getParentMenu(), first) << "on the deepest menu";
    EXPECT_EQ(first->getSubmenu(), second);
    // Opacity 0 right after creation shows it fades in even though no animation was asked for; 0.4
    // s completes the fade.
    EXPECT_EQ(second->getContent()->getOpacity(), 0) << "faded in, though asked without animation";
    run(0.4);
    EXPECT_EQ(second->getContent()->getOpacity(), 255);
    // Once the fade ends, the middle menu's content is hidden, as the root's was.
    EXPECT_FALSE(first->getContent()->isVisible());

    // Touches go to the deepest menu only.
    EXPECT_FALSE(root->touchBegan(nullptr));
}

TEST_F(TabbedMenu, ClosingASubmenuAtOnceOrThroughItsParentWithTheFade) {
    int closed = 0;
    XJMenu::Options rootOptions = pagesOptions(2);
    rootOptions.onSubmenuClosed = [&closed] { ++closed; };
    XJMenu* root = addMenu(rootOptions);
    ASSERT_NE(root, nullptr);

    XJMenu* sub = root->showSubmenu(pagesOptions(1), false);
    ASSERT_NE(sub, nullptr);
    // Closing without animation removes the submenu, calls onSubmenuClosed once and shows the
    // root's content fully opaque at once.
    root->closeSubmenu(false);
    EXPECT_EQ(root->getSubmenu(), nullptr);
    EXPECT_EQ(closed, 1) << "at once";
    EXPECT_TRUE(root->getContent()->isVisible());
    EXPECT_EQ(root->getContent()->getOpacity(), 255);
    bool subStillChild = false;
    for (dk::Node* child : root->getChildren()) subStillChild = subStillChild || child == sub;
    EXPECT_FALSE(subStillChild) << "removed at once";

    sub = root->showSubmenu(pagesOptions(1), false);
    ASSERT_NE(sub, nullptr);
    // The RefPtr keeps sub alive after it leaves the scene, so its parent can still be read at the
    // end.
    dk::RefPtr<XJMenu> watch(sub);
    sub->closeSubmenu(false);  // no submenu of its own: its parent closes it
    EXPECT_EQ(root->getSubmenu(), nullptr);
    // During the fade sub stays under the root and the callback waits. After 0.45 s sub is
    // detached and the callback has run a second time.
    EXPECT_EQ(sub->getParent(), root) << "fading out first";
    EXPECT_EQ(closed, 1);
    run(0.45);
    EXPECT_EQ(sub->getParent(), nullptr);
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(root->getContent()->getOpacity(), 255);
}

TEST_F(TabbedMenu, TheBackKeyRunsTheDeepestHeadersBackAction) {
    XJMenu* root = addMenu(pagesOptions(1));
    ASSERT_NE(root, nullptr);
    // With no submenu open, the back key is not taken.
    EXPECT_FALSE(root->handleBack()) << "nothing open";

    XJMenu* sub = root->showSubmenu(pagesOptions(1), false);
    ASSERT_NE(sub, nullptr);
    XJMenu::Options deeper = pagesOptions(1);
    std::vector<std::string> backs;
    // Only the deepest submenu gets a back action. handleBack on the root reaches it and plays the
    // back sound.
    deeper.header.onBack = [&backs](XJMenuHeader*) { backs.push_back("deepest"); };
    XJMenu* deepest = root->showSubmenu(deeper, false);
    ASSERT_NE(deepest, nullptr);
    EXPECT_TRUE(root->handleBack());
    EXPECT_EQ(backs, std::vector<std::string>{"deepest"});
    EXPECT_EQ(sounds->effects(), std::vector<std::string>{"back"});

    // A header built with the default back action closes its own menu.
    sounds->player->calls.clear();
    // closeLastSubmenu drops the deepest menu, which leaves sub as the deepest. Its default back
    // action then closes sub, which is done after 0.45 s.
    root->closeLastSubmenu(false);
    EXPECT_EQ(sub->getSubmenu(), nullptr);
    EXPECT_TRUE(root->handleBack());
    run(0.45);
    EXPECT_EQ(root->getSubmenu(), nullptr);

    XJMenu::Options custom = pagesOptions(1);
    // A custom node of header size replaces the built header.
    custom.customHeader = dk::Node::create();
    custom.customHeader->setContentSize(Size(1500, 60));
    root->showSubmenu(custom, false);
    // The key is reported as handled, yet the submenu stays open.
    EXPECT_TRUE(root->handleBack()) << "a custom header has no back action but the key is taken";
    EXPECT_NE(root->getSubmenu(), nullptr);
}

}  // namespace
