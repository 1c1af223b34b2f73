/*
 * Builds the main menu's submenus from catalogue items. Each chooser turns catalogue keys into
 * items with lookUp, wraps them in a group of styled entries, and gives the entries, the page and
 * the header actions. Those actions write the chosen field, ball and obstacles into the shared
 * configuration and answer the caller's callback. Each entry's own action holds only a weak
 * reference to that entry, so an entry never owns itself through its action. The settings and
 * more-games pages supply content builders that the entry nodes call once they are laid out.
 */
#include "game/menus/sugar/XJMenuSugar.h"

#include <cstdio>
#include <new>
#include <utility>

#include "engine/core/base/RefPtr.h"

#include "game/match/model/XJGameConfiguration.h"
#include "game/match/model/XJGameItem.h"
#include "game/match/model/XJGameItemCatalog.h"
#include "game/match/support/GUIUtilities.h"
#include "game/match/support/XJTextKeys.h"
#include "game/match/support/XJUtilities.h"
#include "game/menus/XJMenu.h"
#include "game/menus/model/XJMenuGroup.h"
#include "game/menus/model/XJMenuItem.h"
#include "game/menus/nodes/XJMenuGroupNode.h"
#include "game/menus/nodes/XJMenuItemNode.h"
#include "game/menus/sugar/MoreGamesItem.h"
#include "game/menus/sugar/XJSettingsNode.h"
#include "game/services/ExternalService.h"
#include "game/services/state/GameState.h"

namespace {

// Both field lists have four keys in the same order. The configuration's computerFields flag picks
// which one is shown.
constexpr const char* kFieldKeys[] = {"classic", "jupiter", "storm", "street"};
constexpr const char* kComputerFieldKeys[] = {"classic", "jupiter_ia", "storm_ia", "street"};
constexpr const char* kChallengeKeys[] = {"ch_meteors", "level_00", "weirdBalls", "hoopInMotion", "cleanShot"};
// The challenge entry that opens the obstacle levels instead of a match.
constexpr char kFolderLookupKey[] = "level_00";
constexpr char kLevelTutorialKey[] = "level_tutorial";
constexpr int kObstacleLevels = 10;
constexpr char kWeirdBallsKey[] = "weirdBalls";
// Balls by their place in the catalogue.
constexpr std::size_t kCleanShotBall = 4;
constexpr std::uint64_t kFirstWeirdBall = 2;
constexpr std::uint64_t kLastWeirdBall = 4;

using Options = XJMenuSugar::GameSettingsOptions;

std::shared_ptr<XJGameItemBody> ballAt(std::size_t index) {
    const auto& balls = XJGameItemCatalog::getBalls();
    return index < balls.size() ? balls[index] : nullptr;
}

// The chooser's common page and header: a scrolling row of framed entries with play icons, the
// first selected, and a header with back and "Play".
XJMenu::Options chooserMenuOptions(const std::shared_ptr<XJMenuGroup>& group, const std::string& title) {
    XJMenu::Options menuOptions;
    menuOptions.groups.push_back(group);
    menuOptions.showTabs = false;
    menuOptions.showArrows = true;
    menuOptions.header.title = title;
    menuOptions.header.showBack = true;
    menuOptions.header.showNext = true;
    menuOptions.header.nextText = XJUtilities::localize(XJTextKeys::Play, true);
    menuOptions.header.nextArrow = true;
    menuOptions.header.highlightNext = false;
    return menuOptions;
}

void styleChooserEntry(XJMenuItem& item) {
    item.selectionStyle = 3;
    item.fontSize = GUIUtilities::FONT_SIZE_250;
    item.showPlayIcon = true;
    item.playIsVideo = false;
}

std::function<void(XJMenuHeader*)> backAction(XJMenu* menu, const Options& options) {
    // The caller hears false before the submenu closes.
    return [menu, callback = options.callback](XJMenuHeader*) {
        if (callback) callback(false);
        menu->closeLastSubmenu(true);
    };
}

void selectField(XJGameConfiguration& configuration, const std::shared_ptr<XJGameItem>& item) {
    // The cast yields null when the item is not a field. The ball always goes back to the
    // catalogue's first ball.
    configuration.fieldItem = std::dynamic_pointer_cast<XJGameItemField>(item);
    configuration.playerSetup.ball = ballAt(0);
}

std::vector<std::shared_ptr<XJGameItem>> lookUp(const std::vector<std::string>& keys,
                                                const XJGameItemCatalog::Fields& catalogue) {
    std::vector<std::shared_ptr<XJGameItem>> items;
    items.reserve(keys.size());
    // Because the fallback is on, an unknown key gives the catalogue's first item. The result
    // therefore has one entry per key and may repeat an item. It holds nulls only for an empty
    // catalogue.
    for (const auto& key : keys) items.push_back(XJMenuSugar::findGameItem(key, catalogue, true));
    return items;
}

// What choosing a challenge does; the folder entry opens the obstacle levels over this submenu.
void selectChallenge(XJMenu* menu, const Options& options, const std::string& folderKey,
                     const std::shared_ptr<XJGameItem>& item) {
    // The steps run in order, and later ones override earlier ones. First the obstacles are
    // cleared and the first ball is set. Then a clean-shot field takes ball 4, and the weirdBalls
    // challenge takes a random ball from 2 to 4.
    XJGameConfiguration& configuration = *options.configuration;
    configuration.clearObstacles();
    configuration.playerSetup.ball = ballAt(0);
    configuration.fieldItem = std::dynamic_pointer_cast<XJGameItemField>(item);
    if (configuration.fieldItem && configuration.fieldItem->field.cleanShot) {
        configuration.playerSetup.ball = ballAt(kCleanShotBall);
    }
    const std::string key = item ? item->key : std::string();
    if (key == kWeirdBallsKey) {
        configuration.playerSetup.ball = ballAt(XJUtilities::randomInt(kFirstWeirdBall, kLastWeirdBall));
    }
    // The folder returns before the meteor setup, so choosing it changes only the field and ball
    // and then opens the levels.
    if (key == folderKey) {
        XJMenuSugar::showChallengesMenu(menu, options, XJMenuSugar::obstacleLevels);
        return;
    }
    if (key == XJGameItemCatalog::kMeteorChallenge) {
        configuration.extraObstacles = true;
        configuration.obstacleItems = XJGameItemCatalog::getObstacles(XJGameItemCatalog::kMeteorChallengeKind,
                                                                      XJGameItemCatalog::kMeteorChallengeCount);
    }
}

// Plays the chosen challenge unless it is the folder; the rewarded video grants at once.
void playChallenge(const Options& options, const std::string& folderKey) {
    const auto& field = options.configuration->fieldItem;
    // No callback, or the folder as the current field, means nothing is played. The field's
    // rewardedVideo flag decides what ExternalService gets.
    if (!options.callback || (field && field->key == folderKey)) return;
    ExternalService::getInstance()->showRewardedVideo(field && field->rewardedVideo, options.callback);
}

}  // namespace

std::shared_ptr<XJMenuItem> XJMenuSugar::menuItemFromGameItem(const std::shared_ptr<XJGameItem>& gameItem,
                                                              std::function<void()> onClick) {
    return XJMenuItem::fromGameItem(gameItem, std::move(onClick));
}

std::shared_ptr<XJMenuGroup> XJMenuSugar::groupFromGameItems(const std::string& title,
                                                             const std::vector<std::shared_ptr<XJGameItem>>& items) {
    XJMenuGroup::Items entries;
    entries.reserve(items.size());
    // A null click action: the choosers set onSelectedClick afterwards instead.
    for (const auto& item : items) entries.push_back(menuItemFromGameItem(item, nullptr));
    return XJMenuGroup::create(title, std::move(entries));
}

void XJMenuSugar::showFieldsMenu(XJMenu* menu, const GameSettingsOptions& options) {
    if (!menu || !options.configuration) return;
    std::vector<std::string> keys;
    for (const char* key : options.configuration->computerFields ? kComputerFieldKeys : kFieldKeys) {
        keys.emplace_back(key);
    }
    const std::string title = XJUtilities::localize(XJTextKeys::mm_fields, true);
    auto group = groupFromGameItems(title, lookUp(keys, XJGameItemCatalog::getFields()));

    for (const auto& entry : group->items) {
        styleChooserEntry(*entry);
        entry->titleStyle = 3;
        std::weak_ptr<XJMenuItem> weakEntry = entry;
        entry->onSelectedClick = [options, weakEntry] {
            auto self = weakEntry.lock();
            if (!self) return;
            // Chosen with a second tap on the selected entry, the field is stored and the caller
            // is told to play.
            selectField(*options.configuration, self->gameItem);
            if (options.callback) options.callback(true);
        };
    }
    // Starts the chooser with a selection, so the header's Play button has something to act on
    // right away.
    if (!group->items.empty()) group->items.front()->selected = true;
    group->layout = 3;
    group->infoButtonMode = 0;
    group->showInfo = false;
    // Moving on from the page only stores the selected field. Answering the caller is left to the
    // header's onNext.
    group->onNext = [configuration = options.configuration](XJMenuGroupNode* page) {
        if (!page) return;
        if (auto selected = page->getGroup()->getSelectedItem()) selectField(*configuration, selected->gameItem);
    };

    XJMenu::Options menuOptions = chooserMenuOptions(group, title);
    menuOptions.header.onBack = backAction(menu, options);
    menuOptions.header.onNext = [callback = options.callback](XJMenuHeader*) {
        if (callback) callback(true);
    };
    menu->showSubmenu(menuOptions, true);
}

void XJMenuSugar::showChallengesMenu(XJMenu* menu, const GameSettingsOptions& options, chlg_type_menu type) {
    if (!menu || !options.configuration) return;
    const auto& challenges = XJGameItemCatalog::getChallenges();
    // With the fallback on, a catalogue without level_00 makes its first challenge the folder.
    // folderKey is empty only when the challenge catalogue is empty.
    const auto folder = findGameItem(kFolderLookupKey, challenges, true);
    const std::string folderKey = folder ? folder->key : std::string();

    std::vector<std::string> keys;
    const char* titleKey = XJTextKeys::mm_challenges;
    if (type == challengeList) {
        for (const char* key : kChallengeKeys) keys.emplace_back(key);
    } else {
        titleKey = XJTextKeys::mm_obstacles;
        keys.emplace_back(kLevelTutorialKey);
        // The keys run from level_01 to level_10, after the tutorial. None of them is level_00, so
        // the levels page holds no folder entry.
        for (int level = 1; level <= kObstacleLevels; ++level) {
            char key[24];  // room for any int, so the compiler can see nothing is cut
            std::snprintf(key, sizeof key, "level_%02d", level);
            keys.emplace_back(key);
        }
    }
    const std::string title = XJUtilities::localize(titleKey, true);
    auto group = groupFromGameItems(title, lookUp(keys, challenges));

    // One copy of the statistics for every mark of this build.
    const GameState::GameStats stats = GameState::getInstance()->stats;
    for (const auto& entry : group->items) {
        styleChooserEntry(*entry);
        entry->titleStyle = 2;
        // Marks come from the statistics snapshot taken when the page is built. Later completions
        // arrive through onCompleted.
        entry->completed = stats.isChallengeCompleted(entry->key);
        std::weak_ptr<XJMenuItem> weakEntry = entry;
        entry->onSelectedClick = [menu, options, folderKey, weakEntry] {
            auto self = weakEntry.lock();
            if (!self) return;
            selectChallenge(menu, options, folderKey, self->gameItem);
            playChallenge(options, folderKey);
        };
        // The catalogue item outlives the submenu: its action holds the newest entry.
        if (entry->gameItem) {
            entry->gameItem->onCompleted = [entry] {
                // Runs only once per entry. The mark is added only when the entry's node exists;
                // an entry not built yet gets no mark from this.
                if (entry->completed) return;
                entry->completed = true;
                if (entry->node) entry->node->addCompletedMark();
            };
        }
    }
    if (!group->items.empty()) group->items.front()->selected = true;
    group->layout = 3;
    group->infoButtonMode = 0;
    // Unlike the fields chooser, the challenges show their info.
    group->showInfo = true;
    group->onNext = [menu, options, folderKey](XJMenuGroupNode* page) {
        if (!page) return;
        if (auto selected = page->getGroup()->getSelectedItem()) {
            selectChallenge(menu, options, folderKey, selected->gameItem);
        }
    };

    XJMenu::Options menuOptions = chooserMenuOptions(group, title);
    menuOptions.header.onBack = backAction(menu, options);
    // Play runs playChallenge with whatever selectChallenge last stored.
    menuOptions.header.onNext = [options, folderKey](XJMenuHeader*) { playChallenge(options, folderKey); };
    menu->showSubmenu(menuOptions, true);
}

namespace {

// A submenu of one page with only a back button; no tabs.
XJMenu::Options panelMenuOptions(XJMenu* menu, const std::shared_ptr<XJMenuGroup>& group, const char* titleKey,
                                 bool showArrows) {
    XJMenu::Options menuOptions;
    menuOptions.groups.push_back(group);
    menuOptions.showTabs = false;
    menuOptions.showArrows = showArrows;
    menuOptions.header.title = XJUtilities::localize(titleKey, true);
    menuOptions.header.showBack = true;
    menuOptions.header.showNext = false;
    // Closes the submenu without calling any game callback, because these panels have none.
    menuOptions.header.onBack = [menu](XJMenuHeader*) { menu->closeLastSubmenu(true); };
    return menuOptions;
}

}  // namespace

void XJMenuSugar::showMainMenuSettings(XJMenu* menu) {
    if (!menu) return;
    // The panel is made but not set up here. Setup waits for the size the entry node passes to the
    // builder.
    auto panel = dk::RefPtr<XJSettingsNode>::adopt(new (std::nothrow) XJSettingsNode());
    if (!panel) return;
    auto entry = std::make_shared<XJMenuItem>(std::string(), std::string(), nullptr);
    // The builder hands its reference to the entry node the one time it asks.
    auto held = std::make_shared<dk::RefPtr<XJSettingsNode>>(std::move(panel));
    entry->contentBuilder = [held](const dk::Size& size) -> dk::Node* {
        if (!*held) return nullptr;
        XJSettingsNode* built = held->release();
        // After release, autorelease keeps the node alive until the entry node adds it.
        built->autorelease();
        // The colours must be set before setup and the rows, because addRow and fillRemainder read
        // them.
        built->applyMenuColors();
        if (!built->setup(size)) return nullptr;
        built->addMusicSetting();
        built->addSoundSetting();
        built->fillRemainder();
        return built;
    };
    entry->titleStyle = 4;
    auto group = XJMenuGroup::create(std::string(), {entry});
    // Layout 0 for this single entry, where the choosers use 3.
    group->layout = 0;
    menu->showSubmenu(panelMenuOptions(menu, group, XJTextKeys::mm_settings, false), true);
}

void XJMenuSugar::showMoreGamesMenu(XJMenu* menu) {
    if (!menu) return;
    auto rows = MoreGamesItem::getItems();
    for (const auto& row : rows) {
        row->selectionStyle = 3;
        row->titleStyle = 4;
        // The builder keeps only the icon name. Each call makes a new tile, and a failed setup
        // returns null.
        row->contentBuilder = [icon = row->icon](const dk::Size& size) -> dk::Node* {
            auto tile = dk::RefPtr<MoreGamesItem>::adopt(new (std::nothrow) MoreGamesItem());
            if (!tile || !tile->init(size, icon)) return nullptr;
            MoreGamesItem* made = tile.release();
            made->autorelease();
            return made;
        };
    }
    if (!rows.empty()) rows.front()->selected = true;
    auto group = XJMenuGroup::create(std::string(), std::move(rows));
    group->layout = 3;
    // The games page shows info with button mode 3, while the choosers use mode 0.
    group->infoButtonMode = 3;
    group->showInfo = true;
    menu->showSubmenu(panelMenuOptions(menu, group, XJTextKeys::mm_moregames, true), true);
}
