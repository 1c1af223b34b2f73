#pragma once
// One entry of a menu page: what it shows (title, picture or built content, badges, marks), how it
// looks when selected and what a tap does. The menus build these in code and the entry node draws
// them; the node writes the selection back here. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/math/Size.h"

namespace dk {
class Node;
}
class XJGameItem;
class XJMenuItemNode;

class XJMenuItem {
public:
    // Texts come already localised (and upper-cased where the screen wants it).
    XJMenuItem(std::string title, std::string icon, std::function<void()> onClick);

    // An entry for a catalogue item: its key, title, description, picture, minimum level and coins
    // to win, holding the item.
    static std::shared_ptr<XJMenuItem> fromGameItem(const std::shared_ptr<XJGameItem>& gameItem,
                                                    std::function<void()> onClick);

    std::string title;
    // Sprite-frame name of the picture; empty: none.
    std::string icon;
    // Builds the whole content for the entry's size instead of the picture.
    std::function<dk::Node*(const dk::Size&)> contentBuilder;
    std::string description;
    std::string key;
    // Opened by the info panel's button in its play mode.
    std::string link;
    float fontSize;
    int price = 0;
    // 0: no minimum-level badge.
    int minLevel = 0;
    // Coins to win; 0: no prize badge.
    int prize = 0;
    // Plain coins badge, shown instead of the prize; 0: none.
    int coins = 0;
    bool showLevelBadge = false;
    bool showPlayIcon = false;
    bool playIsVideo = false;
    bool completed = false;
    std::shared_ptr<XJGameItem> gameItem;
    std::function<void()> onClick;
    // A tap on the entry while it is already selected.
    std::function<void()> onSelectedClick;
    // 0 not selectable; 1 grey while unselected; 2 the content is told; 3 framed.
    int selectionStyle = 0;
    // Placements: 2 bottom, any other non-zero value top, 0 hidden.
    int minLevelPlacement = 2;
    int prizePlacement = 2;
    int completedPlacement = 2;
    bool selected = false;
    // 0 one label per word; 1 and 2 hanging from the top; 3 on the bottom edge; 4 none.
    int titleStyle = 0;
    // The node showing the entry, not owned; set by that node.
    XJMenuItemNode* node = nullptr;
};
