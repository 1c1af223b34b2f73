/*
 * Makes shared groups that own their title and items, and finds a group's first selected entry.
 */
#include "game/menus/model/XJMenuGroup.h"

#include <utility>

#include "game/menus/model/XJMenuItem.h"

std::shared_ptr<XJMenuGroup> XJMenuGroup::create(std::string title, Items items) {
    return std::make_shared<XJMenuGroup>(std::move(title), std::move(items));
}

XJMenuGroup::XJMenuGroup(std::string title, Items items) : title(std::move(title)), items(std::move(items)) {}

std::shared_ptr<XJMenuItem> XJMenuGroup::getSelectedItem() const {
    for (const auto& item : items) {
        // Null entries are skipped.
        if (item && item->selected) return item;
    }
    return nullptr;
}
