/*
 * Makes menu entries either from a title, icon and click action, with the default font size, or
 * from a game item, whose key, texts, image, level and coins it copies.
 */
#include "game/menus/model/XJMenuItem.h"

#include <utility>

#include "game/match/model/XJGameItem.h"
#include "game/match/support/GUIUtilities.h"

XJMenuItem::XJMenuItem(std::string title, std::string icon, std::function<void()> onClick)
    : title(std::move(title)),
      icon(std::move(icon)),
      fontSize(GUIUtilities::FONT_SIZE_SCREEN_150),
      onClick(std::move(onClick)) {}

std::shared_ptr<XJMenuItem> XJMenuItem::fromGameItem(const std::shared_ptr<XJGameItem>& gameItem,
                                                     std::function<void()> onClick) {
    auto item = std::make_shared<XJMenuItem>(std::string(), std::string(), std::move(onClick));
    item->gameItem = gameItem;
    // A null game item gives an entry with an empty title and icon, a null gameItem and the given
    // click action.
    if (!gameItem) return item;
    item->key = gameItem->key;
    item->title = gameItem->title;
    item->description = gameItem->description;
    item->icon = gameItem->image;
    item->minLevel = gameItem->minLevel;
    // The entry's prize is the game item's coin count.
    item->prize = gameItem->coins;
    return item;
}
