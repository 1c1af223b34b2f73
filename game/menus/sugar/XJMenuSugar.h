#pragma once
// The builders of the main menu's submenus: the field and challenge choosers that fill in a match
// configuration and answer the caller, the settings panel and the page of other games. They keep
// nothing themselves: every action holds what it needs. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class XJGameConfiguration;
class XJGameItem;
class XJMenu;
class XJMenuGroup;
class XJMenuItem;

class XJMenuSugar {
public:
    // What a chooser fills in and whom it answers: true to play with the configuration, false when
    // the submenu was left by its back button. The callback may be empty.
    struct GameSettingsOptions {
        std::shared_ptr<XJGameConfiguration> configuration;
        std::function<void(bool)> callback;
    };

    // Which list the challenge chooser shows.
    // NOLINTNEXTLINE(readability-identifier-naming): the name the menus and handlers share.
    enum chlg_type_menu : int { challengeList = 0, obstacleLevels = 1 };

    // The first item with exactly that key; else the list's first item when `fallbackToFirst`, else
    // null. Null for an empty list.
    template <typename Item>
    static std::shared_ptr<Item> findGameItem(const std::string& key, const std::vector<std::shared_ptr<Item>>& items,
                                              bool fallbackToFirst) {
        for (const auto& item : items) {
            if (item && item->key == key) return item;
        }
        return fallbackToFirst && !items.empty() ? items.front() : nullptr;
    }
    static std::shared_ptr<XJMenuItem> menuItemFromGameItem(const std::shared_ptr<XJGameItem>& gameItem,
                                                            std::function<void()> onClick);
    // One entry per item, in order, without click actions.
    static std::shared_ptr<XJMenuGroup> groupFromGameItems(const std::string& title,
                                                           const std::vector<std::shared_ptr<XJGameItem>>& items);

    // The four fields of a quick match, or of a match against the computer when the configuration
    // asks for those.
    static void showFieldsMenu(XJMenu* menu, const GameSettingsOptions& options);
    // The challenges, or the obstacle levels; the challenge list opens the levels from its folder
    // entry.
    static void showChallengesMenu(XJMenu* menu, const GameSettingsOptions& options, chlg_type_menu type);

    // The music and sound switches.
    static void showMainMenuSettings(XJMenu* menu);
    // The maker's other games, with their descriptions and links.
    static void showMoreGamesMenu(XJMenu* menu);
};
