// The menu model: an entry's and a group's defaults, entries made from catalogue items and the
// group's selected entry.
#include <gtest/gtest.h>

#include <memory>

#include "game/match/model/XJGameItem.h"
#include "game/match/support/GUIUtilities.h"
#include "game/menus/model/XJMenuGroup.h"
#include "game/menus/model/XJMenuItem.h"

namespace {

// GUIUtilities::FONT_SIZE_SCREEN_150 is a shared, writable preset. It is set to 45 only while the
// entry is constructed, and the old value goes back before any assertion, so a failing ASSERT
// cannot leave later tests with the changed size.
TEST(XJMenuModel, ANewEntryKeepsItsThreeFieldsAndTheDefaults) {
    const float saved = GUIUtilities::FONT_SIZE_SCREEN_150;
    GUIUtilities::FONT_SIZE_SCREEN_150 = 45.0f;
    int clicks = 0;
    XJMenuItem item("QUICK MATCH", "", [&clicks] { ++clicks; });
    GUIUtilities::FONT_SIZE_SCREEN_150 = saved;

    EXPECT_EQ(item.title, "QUICK MATCH");
    EXPECT_TRUE(item.icon.empty()) << "no picture";
    // The entry still reports 45 after the preset was restored, so the font size is taken when the
    // entry is made, not read later.
    EXPECT_EQ(item.fontSize, 45.0f) << "the 1.5 screen preset";
    ASSERT_TRUE(item.onClick);
    item.onClick();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(item.contentBuilder);
    EXPECT_FALSE(item.onSelectedClick);
    EXPECT_EQ(item.price, 0);
    EXPECT_EQ(item.minLevel, 0);
    EXPECT_EQ(item.prize, 0);
    EXPECT_EQ(item.coins, 0);
    EXPECT_FALSE(item.showLevelBadge || item.showPlayIcon || item.playIsVideo || item.completed || item.selected);
    EXPECT_EQ(item.selectionStyle, 0);
    // The three placements default to 2, which the badge cases in XJMenuNodes_gl_test.cpp put in
    // the bottom corners.
    EXPECT_EQ(item.minLevelPlacement, 2);
    EXPECT_EQ(item.prizePlacement, 2);
    EXPECT_EQ(item.completedPlacement, 2);
    EXPECT_EQ(item.titleStyle, 0);
    EXPECT_EQ(item.node, nullptr);
    EXPECT_EQ(item.gameItem, nullptr);
}

TEST(XJMenuModel, AnEntryFromACatalogueItemCopiesItsTextsPictureLevelAndPrize) {
    auto field = std::make_shared<XJGameItem>();
    field->key = "street";
    field->title = "STREET";
    field->description = "Under the bridge";
    field->image = "fld_street.png";
    field->minLevel = 3;
    field->coins = 250;
    int clicks = 0;
    // fromGameItem maps the catalogue item's image to icon and its coins to prize.
    auto item = XJMenuItem::fromGameItem(field, [&clicks] { ++clicks; });
    ASSERT_NE(item, nullptr);
    // Comparing the shared pointers shows the entry refers to the same catalogue item, not a copy
    // of it.
    EXPECT_EQ(item->gameItem, field);
    EXPECT_EQ(item->key, "street");
    EXPECT_EQ(item->title, "STREET");
    EXPECT_EQ(item->description, "Under the bridge");
    EXPECT_EQ(item->icon, "fld_street.png");
    EXPECT_EQ(item->minLevel, 3);
    EXPECT_EQ(item->prize, 250);
    EXPECT_EQ(item->coins, 0) << "the coins to win are the prize, not the plain coins badge";
    item->onClick();
    EXPECT_EQ(clicks, 1);

    // A null catalogue item with an empty action still gives an entry, with empty texts.
    auto bare = XJMenuItem::fromGameItem(nullptr, {});
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->title.empty());
}

TEST(XJMenuModel, AGroupCopiesItsEntriesAndStartsWithTheDefaults) {
    auto a = std::make_shared<XJMenuItem>("A", "", nullptr);
    XJMenuGroup::Items items{a};
    auto group = XJMenuGroup::create("PLAY", items);
    // Clearing the caller's vector after create shows the group keeps its own list. The entries
    // are shared pointers, so flags set through either list reach the same objects.
    items.clear();
    ASSERT_EQ(group->items.size(), 1u) << "a copy of the list";
    EXPECT_EQ(group->title, "PLAY");
    EXPECT_EQ(group->layout, 1);
    EXPECT_EQ(group->infoButtonMode, 0);
    EXPECT_FALSE(group->showInfo);
    EXPECT_TRUE(group->scrollToSelected);
    EXPECT_EQ(group->itemAspect, 0.0f);
    EXPECT_EQ(group->activeItem, nullptr);
    EXPECT_FALSE(group->onNext);
}

TEST(XJMenuModel, TheSelectedEntryIsTheFirstSelectedOneOrNone) {
    XJMenuGroup::Items items;
    for (const char* title : {"A", "B", "C"}) items.push_back(std::make_shared<XJMenuItem>(title, "", nullptr));
    auto group = XJMenuGroup::create("G", items);
    EXPECT_EQ(group->getSelectedItem(), nullptr) << "none selected";
    items[2]->selected = true;
    // Entry 2 is flagged before entry 1, so the answer follows list order, not the order in which
    // the flags were set.
    items[1]->selected = true;
    EXPECT_EQ(group->getSelectedItem(), items[1]) << "two selected: the first";
    EXPECT_EQ(XJMenuGroup::create("E", {})->getSelectedItem(), nullptr) << "no entries";
}

}  // namespace
