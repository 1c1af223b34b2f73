// The bars that frame the menus: the tab strip's two layouts, colours and taps, the submenu header's
// buttons, title and back key, and the main menu's logo bar following the player's name. headers.png
// shows the three bars over a court colour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/gui/GUILabel.h"
#include "game/gui/XJMenuHeader.h"
#include "game/match/support/GUIUtilities.h"
#include "game/match/support/XJUtilities.h"
#include "game/menus/headers/LogoHeader.h"
#include "game/menus/headers/XJMenuTabs.h"
#include "game/services/state/GameState.h"
#include "tests/game/menus/MenuTestSupport.h"

namespace {

using dk::Size;
using dk::Vec2;

// Checks the bars drawn above the menus: the tab strip's layout, colour blend and tap handling,
// the submenu header's back and next buttons, and the logo bar that follows the player's name.
// Tabs and headers are built straight through their create calls, and most are added to the
// fixture's scene. Touches either go to the strip's touch handlers directly or arrive as screen
// taps after a frame is drawn. Sounds are read back from the fixture's recorded effects. LogoBar
// derives from this fixture and records every bar it makes so that bar can be dropped from the
// game state's observers at tear-down.
class MenuHeaders : public menutest::MenuTest {
protected:
    // Builds a 1500 x 84 strip and adds it to the scene so it is drawn and kept alive. On a failed
    // create the expectation fails and null comes back, which callers stop on.
    XJMenuTabs* addTabs(std::vector<std::string> titles, int alignment, float spacing = 30.0f) {
        XJMenuTabs::Options options;
        options.titles = std::move(titles);
        options.alignment = alignment;
        XJMenuTabs* tabs = XJMenuTabs::create(Size(1500, 84), options, spacing);
        EXPECT_NE(tabs, nullptr);
        if (tabs) scene->addChild(tabs);
        return tabs;
    }
    // A tap on the strip at x, through its two touch steps.
    static void tapTab(XJMenuTabs* tabs, float x) {
        // The two steps use different y values, so any selection can rest only on x.
        tabs->touchBegan(Vec2(x, 10));
        tabs->touchEnded(Vec2(x, 70));
    }
    // Label anchors are at x 0 (checked below), so the left edge plus half the width gives the
    // label's middle.
    static float middleOf(const GUILabel* label) { return label->getPositionX() + label->getContentSize().width / 2; }
};

TEST_F(MenuHeaders, TabsAreSpreadOverTheWidthOrCentredWithFixedGaps) {
    const std::vector<std::string> titles{"PLAY", "SOCIAL", "OPTIONS"};
    XJMenuTabs* spread = addTabs(titles, 0);
    ASSERT_NE(spread, nullptr);
    const auto& s = spread->getLabels();
    ASSERT_EQ(s.size(), 3u);
    const float w0 = s[0]->getContentSize().width, w1 = s[1]->getContentSize().width, w2 = s[2]->getContentSize().width;
    // With the default spacing of 30, the first label starts two spacings in and sits at half the
    // 84-point height.
    EXPECT_EQ(s[0]->getPosition(), Vec2(60, 42));
    EXPECT_NEAR(s[2]->getPositionX(), 1500 - 60 - w2, 1e-3f);
    // The middle label splits the free room between the first label's right edge and the last
    // label's left edge equally.
    const float gap = (1500 - 60 - w2 - (60 + w0) - w1) / 2;
    EXPECT_NEAR(s[1]->getPositionX(), 60 + w0 + gap, 1e-3f);
    EXPECT_EQ(s[1]->getAnchorPoint(), Vec2(0, 0.5f));
    EXPECT_EQ(spread->selectedIndex, 0);
    EXPECT_EQ(s[0]->getLabel()->getColor(), GUIUtilities::COLOR_GREY_100) << "grey until the menu highlights";

    XJMenuTabs* centred = addTabs(titles, 1);
    ASSERT_NE(centred, nullptr);
    const auto& c = centred->getLabels();
    // Each of the two gaps is two spacings (60). For example, widths 100, 150 and 200 give a total
    // of 570. The first label then starts at 465, the second at 625 and the third at 835.
    const float total = w0 + w1 + w2 + 2 * 30 * 2;
    EXPECT_NEAR(c[0]->getPositionX(), 750 - total / 2, 1e-3f);
    EXPECT_NEAR(c[1]->getPositionX(), 750 - total / 2 + w0 + 60, 1e-3f);
    EXPECT_NEAR(c[2]->getPositionX(), 750 - total / 2 + w0 + w1 + 120, 1e-3f);

    XJMenuTabs* one = addTabs({"ONLY"}, 0);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->getLabels()[0]->getPosition(), Vec2(60, 42)) << "one title, two spacings from the left";
    // An empty title list selects nothing (-1) and adds no children.
    XJMenuTabs* none = addTabs({}, 0);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->selectedIndex, -1);
    EXPECT_EQ(none->getChildCount(), 0u);
}

TEST_F(MenuHeaders, HighlightBlendsOneTabFromGreyToWhite) {
    XJMenuTabs* tabs = addTabs({"A", "B"}, 0);
    ASSERT_NE(tabs, nullptr);
    tabs->highlight(1, 0.5f);
    // A factor of 0.5 lands the blend at 177 on every channel. Only the named tab changes.
    EXPECT_EQ(tabs->getLabels()[1]->getLabel()->getColor(), dk::Color3B(177, 177, 177));
    EXPECT_EQ(tabs->getLabels()[0]->getLabel()->getColor(), GUIUtilities::COLOR_GREY_100) << "the other unchanged";
    tabs->highlight(0, 1.0f);
    EXPECT_EQ(tabs->getLabels()[0]->getLabel()->getColor(), GUIUtilities::COLOR_WHITE);
    // Indices past either end must be ignored without a crash. No colour is checked.
    tabs->highlight(5, 1.0f);
    tabs->highlight(-1, 1.0f);  // nothing to colour
}

TEST_F(MenuHeaders, ATabTapIsJudgedByXAndSoundsOnlyOnAChange) {
    XJMenuTabs* tabs = addTabs({"PLAY", "SOCIAL", "OPTIONS"}, 0);
    ASSERT_NE(tabs, nullptr);
    std::vector<int> selected;
    tabs->onSelect = [&selected](int i) { selected.push_back(i); };
    const auto& labels = tabs->getLabels();

    // A tap on the tab already selected still reaches onSelect, but it plays no tab sound.
    tapTab(tabs, middleOf(labels[0]));
    EXPECT_EQ(selected, std::vector<int>{0}) << "the current tab is still reported";
    EXPECT_TRUE(sounds->effects().empty()) << "without the tab sound";

    tapTab(tabs, middleOf(labels[2]));
    EXPECT_EQ(selected, (std::vector<int>{0, 2}));
    EXPECT_EQ(tabs->selectedIndex, 2);
    EXPECT_EQ(sounds->effects(), std::vector<std::string>{"tab"});

    // A press that starts on one tab and ends on another selects nothing.
    tabs->touchBegan(Vec2(middleOf(labels[1]), 0));
    tabs->touchEnded(Vec2(middleOf(labels[0]), 0));
    EXPECT_EQ(selected.size(), 2u) << "released over another tab";
    // A press that starts 5 points left of the first label, in the margin, selects nothing even
    // though it ends on that label.
    tabs->touchBegan(Vec2(labels[0]->getPositionX() - 5, 0));
    tabs->touchEnded(Vec2(labels[0]->getPositionX() + 5, 0));
    EXPECT_EQ(selected.size(), 2u) << "began between tabs";
    EXPECT_EQ(tabs->selectedIndex, 2);
}

TEST_F(MenuHeaders, TheBackButtonShowsWhenAskedOrGivenAText) {
    struct Case {
        bool showBack;
        const char* backText;
        const char* shown;  // null: no button
    };
    const std::string back = "< " + XJUtilities::localize("Back", true);
    // Any back text shows the button even with showBack off. showBack alone falls back to the
    // localized "Back". Each shown text gets a "< " prefix.
    const Case cases[] = {{false, "", nullptr}, {false, "FIELDS", "< FIELDS"}, {true, "", back.c_str()}};
    for (const Case& c : cases) {
        XJMenuHeader::Options options;
        options.showBack = c.showBack;
        options.backText = c.backText;
        XJMenuHeader* header = XJMenuHeader::create(Size(1500, 60), options, 30);
        ASSERT_NE(header, nullptr);
        if (!c.shown) {
            EXPECT_EQ(header->getBackLabel(), nullptr);
            continue;
        }
        ASSERT_NE(header->getBackLabel(), nullptr);
        EXPECT_EQ(header->getBackLabel()->getString(), c.shown);
        // The button is placed one unit in from the left and at half the 60-point height.
        EXPECT_EQ(header->getBackLabel()->getPosition(), Vec2(30, 30));
    }
}

TEST_F(MenuHeaders, AHighlightedRightButtonIsCreamAndHidesTheTitle) {
    XJMenuHeader::Options options;
    options.title = "FIELDS";
    options.nextText = "PLAY";
    XJMenuHeader* plain = XJMenuHeader::create(Size(1500, 60), options, 30);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(plain->getTitleLabel(), nullptr);
    EXPECT_EQ(plain->getTitleLabel()->getString(), "FIELDS");
    EXPECT_EQ(plain->getTitleLabel()->getLabel()->getColor(), GUIUtilities::COLOR_CYAN);
    ASSERT_NE(plain->getNextLabel(), nullptr);
    EXPECT_EQ(plain->getNextLabel()->getString(), "PLAY >");
    // The next label's position is its middle, so its right edge ends one unit (30) in from the
    // right.
    EXPECT_NEAR(plain->getNextLabel()->getPositionX(), 1500 - 30 - plain->getNextLabel()->getContentSize().width / 2,
                1e-3f);

    // Highlighting the next button drops the title, colours the button cream and makes its font
    // one size larger.
    options.highlightNext = true;
    XJMenuHeader* highlighted = XJMenuHeader::create(Size(1500, 60), options, 30);
    ASSERT_NE(highlighted, nullptr);
    EXPECT_EQ(highlighted->getTitleLabel(), nullptr);
    EXPECT_EQ(highlighted->getNextLabel()->getLabel()->getColor(), GUIUtilities::COLOR_CREAM);
    EXPECT_EQ(highlighted->getNextLabel()->getLabel()->getFontConfig().fontSize,
              plain->getNextLabel()->getLabel()->getFontConfig().fontSize + 1);
}

TEST_F(MenuHeaders, TheBackKeyWithoutAnActionIsSilentWhileTheButtonAlwaysSounds) {
    XJMenuHeader* silent = XJMenuHeader::create(Size(1500, 60), XJMenuHeader::Options(), 30);
    ASSERT_NE(silent, nullptr);
    // Without an onBack action, the back key does nothing audible.
    silent->triggerBack();
    EXPECT_TRUE(sounds->effects().empty());
    // The button presses sound their effect whether or not an action is set.
    silent->backPressed();
    silent->nextPressed();
    EXPECT_EQ(sounds->effects(), (std::vector<std::string>{"back", "next"}));

    sounds->player->calls.clear();
    std::vector<XJMenuHeader*> backs;
    XJMenuHeader::Options options;
    options.onBack = [&backs](XJMenuHeader* h) { backs.push_back(h); };
    XJMenuHeader* header = XJMenuHeader::create(Size(1500, 60), options, 30);
    ASSERT_NE(header, nullptr);
    // With an action, the back key calls it with the header itself and plays the back sound.
    header->triggerBack();
    EXPECT_EQ(backs, std::vector<XJMenuHeader*>{header});
    EXPECT_EQ(sounds->effects(), std::vector<std::string>{"back"});
}

TEST_F(MenuHeaders, TappingTheBackLabelRunsTheBackAction) {
    int backs = 0;
    XJMenuHeader::Options options;
    options.onBack = [&backs](XJMenuHeader*) { ++backs; };
    XJMenuHeader* header = XJMenuHeader::create(Size(1500, 60), options, 30);
    ASSERT_NE(header, nullptr);
    header->setPosition(0, 690);
    scene->addChild(header);
    // One frame is drawn before the tap so the header placed at y 690 is on screen. The tap at
    // (40, 700) falls on the back label.
    tick();
    tap(Vec2(40, 700));
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(sounds->effects(), std::vector<std::string>{"back"});
}

// Every bar follows the player's name from its making. However a test ends, the bars it made are
// taken off the list of observers, so no later test's name change reaches a freed one.
class LogoBar : public MenuHeaders {
protected:
    void SetUp() override {
        MenuHeaders::SetUp();
        // Set before any bar is made, so every bar starts with this name.
        GameState::getInstance()->setPlayerName("ALICE");
    }
    void TearDown() override {
        // Only the pointer is passed, as the key of the observer entry, so bars that are already
        // freed are handled too.
        for (void* bar : bars_) GameState::getInstance()->removeObservers(bar);
        bars_.clear();
        MenuHeaders::TearDown();
    }

    // Every successful create is recorded for tear-down, including bars a test frees on purpose.
    LogoHeader* makeBar(const Size& size, float unit) {
        LogoHeader* bar = LogoHeader::create(size, unit);
        if (bar) bars_.push_back(bar);
        return bar;
    }

private:
    std::vector<void*> bars_;  // not owned; possibly freed
};

TEST_F(LogoBar, TheBarFollowsThePlayersNameWithAFreshPicture) {
    int profiles = 0;
    LogoHeader* bar = makeBar(Size(1500, 60), 30);
    ASSERT_NE(bar, nullptr);
    bar->onProfileClick = [&profiles] { ++profiles; };
    bar->setPosition(0, 690);
    scene->addChild(bar);
    ASSERT_NE(bar->getLogo(), nullptr);
    // The logo is scaled to 36 points high, which is 1.2 units at 30.
    EXPECT_NEAR(bar->getLogo()->getContentSize().height * bar->getLogo()->getScale(), 36, 1e-3f);
    ASSERT_NE(bar->getNameLabel(), nullptr);
    EXPECT_EQ(bar->getNameLabel()->getString(), "ALICE");
    dk::Node* first = bar->getAvatarHolder();
    ASSERT_NE(first, nullptr);
    // The picture is 45 points high (1.5 units) and sits one unit in from the right, at half the
    // bar's height.
    EXPECT_NEAR(first->getContentSize().height * first->getScaleY(), 45, 1e-3f);
    EXPECT_EQ(first->getPosition(), Vec2(1470, 30));
    const float avatarWidth = first->getContentSize().width * first->getScaleX();
    const float firstScale = first->getScaleX();
    // The name ends 1.2 picture widths left of the picture's position.
    EXPECT_NEAR(bar->getNameLabel()->getPositionX(), 1470 - 1.2f * avatarWidth, 1e-3f);
    tick();

    // The name change rebuilds the picture as a new node with the old place and scale, and the
    // label text follows at once.
    GameState::getInstance()->setPlayerName("BOB");
    EXPECT_EQ(bar->getNameLabel()->getString(), "BOB");
    dk::Node* fresh = bar->getAvatarHolder();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, first) << "a fresh picture";
    EXPECT_EQ(fresh->getPosition(), Vec2(1470, 30));
    EXPECT_EQ(fresh->getScaleX(), firstScale);
    EXPECT_EQ(fresh->getParent(), bar);
    tick();

    // The tap is 2 points above the bar's bottom edge, so the name's tap area covers the bar's
    // full height.
    tap(Vec2(bar->getNameLabel()->getBoundingBox().getMinX() + 10, 690 + 2));
    EXPECT_EQ(profiles, 1) << "the name over the bar's full height";
    // A tap inside the new picture must still open the profile.
    tap(Vec2(1470 - avatarWidth / 2, 720));
    EXPECT_EQ(profiles, 2) << "the fresh picture still opens the profile";
}

TEST_F(LogoBar, ADestroyedBarIsNoLongerTold) {
    GameState* state = GameState::getInstance();
    const std::size_t before = state->getObserverCount();
    {
        auto bar = dk::RefPtr<LogoHeader>(makeBar(Size(1500, 60), 30));
        ASSERT_NE(bar, nullptr);
        // Creating the bar adds exactly one observer.
        EXPECT_EQ(state->getObserverCount(), before + 1) << "a living bar follows the name";
    }
    // The RefPtr gave up its reference when the block ended. Draining the pool drops the create
    // call's autoreleased reference, and that frees the bar.
    dk::AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
    ASSERT_EQ(state->getObserverCount(), before) << "the freed bar is still an observer";
    // If the freed bar were still registered, this change would reach freed memory.
    state->setPlayerName("CAROL");  // under the sanitizer, reaching a freed bar would abort here
}

TEST_F(LogoBar, HeadersPicture) {
    // The court colour sits at z -1, behind every bar.
    scene->addChild(dk::LayerColor::create(dk::Color4B(214, 120, 40, 255), 1500, 750), -1);
    const float unit = GUIUtilities::FONT_SIZE_SCREEN;
    LogoHeader* logo = makeBar(Size(1500, 2 * unit), unit);
    ASSERT_NE(logo, nullptr);
    logo->setPosition(0, 750 - 2 * unit);
    scene->addChild(logo);

    XJMenuTabs::Options tabOptions;
    tabOptions.titles = {"PLAY", "SOCIAL", "OPTIONS"};
    // The strip is 2.8 units high, directly below the 2-unit logo bar, so its bottom is at 750 -
    // 4.8 units.
    XJMenuTabs* tabs = XJMenuTabs::create(Size(1500, 2.8f * unit), tabOptions, unit);
    ASSERT_NE(tabs, nullptr);
    tabs->setPosition(0, 750 - 4.8f * unit);
    // The first tab is fully white and the second is 35 % of the way there, so the picture shows a
    // partial blend.
    tabs->highlight(0, 1.0f);
    tabs->highlight(1, 0.35f);
    scene->addChild(tabs);

    XJMenuHeader::Options options;
    options.title = "FIELDS";
    options.nextText = "PLAY";
    XJMenuHeader* header = XJMenuHeader::create(Size(1500, 2 * unit), options, unit);
    ASSERT_NE(header, nullptr);
    header->setPosition(0, 300);
    scene->addChild(header);

    options.highlightNext = true;
    options.backText = "MAIN MENU";
    XJMenuHeader* highlighted = XJMenuHeader::create(Size(1500, 2 * unit), options, unit);
    ASSERT_NE(highlighted, nullptr);
    highlighted->setPosition(0, 150);
    scene->addChild(highlighted);

    tick();
    // The first frame lays the bars out, and the second is the one checked and saved.
    const auto& frame = tick();
    // Just above the plain header's bottom edge, the court colour is darkened by 105/255. For
    // example, 214 becomes 88, 120 becomes 49 and 40 becomes 16, each within 3.
    expectPixel(frame, 5, 320, {214 * 105 / 255, 120 * 105 / 255, 40 * 105 / 255, 255}, 3);
    ASSERT_TRUE(frame.writePng("headers.png"));
}

}  // namespace
