#pragma once
// One page of a menu: its tab title, its entries in order and how the page lays them out. Main
// thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class XJMenuItem;
class XJMenuGroupNode;

class XJMenuGroup {
public:
    using Items = std::vector<std::shared_ptr<XJMenuItem>>;

    // A group with that title (already localised) and a copy of the list.
    static std::shared_ptr<XJMenuGroup> create(std::string title, Items items);

    XJMenuGroup(std::string title, Items items);

    // The first selected entry, or null.
    std::shared_ptr<XJMenuItem> getSelectedItem() const;

    std::string title;
    Items items;
    // 0 one full-page entry; 1 two by two; 2 three columns; 3 a scrolling row; 4 two scrolling rows.
    int layout = 1;
    // The info panel's button: 1 use / in use, 3 play, 0 and 2 none.
    int infoButtonMode = 0;
    // An info panel above the scrolling row.
    bool showInfo = false;
    bool scrollToSelected = true;
    // Entry width over the row height; not positive: 1 / 1.418.
    float itemAspect = 0.0f;
    // The entry in use, marked so by the info panel.
    std::shared_ptr<XJMenuItem> activeItem;
    // Told with this group's page when the menu header's right button is pressed.
    std::function<void(XJMenuGroupNode*)> onNext;
};
