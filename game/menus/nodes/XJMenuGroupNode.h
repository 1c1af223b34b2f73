#pragma once
// One page of a menu: lays the group's entries out in one of five layouts (one full-page entry, a
// two-by-two grid, three columns, one scrolling row with an optional info panel, or two scrolling
// rows), hands the menu's taps to the entry under them and steps the selection for the menu's
// arrows. Main thread only.
#include <memory>
#include <vector>

#include "engine/core/math/Size.h"
#include "engine/scene/Node.h"

class XJMenuGroup;
class XJMenuInfoNode;
class XJMenuItemNode;
namespace dk {
class Touch;
}

class XJMenuGroupNode : public dk::Node {
public:
    // Tags of the row's scroll view and of its content node.
    static constexpr int kScrollViewTag = 10;
    static constexpr int kScrollContentTag = 11;
    // How long stepping the selection scrolls the row.
    static constexpr float kScrollTime = 0.2f;

    // A page of that size with the menu's unit as its margin.
    static XJMenuGroupNode* create(const dk::Size& size, const std::shared_ptr<XJMenuGroup>& group, float unit);

    // The menu's tap: the first entry under it is clicked and, when selectable, selected.
    void handleTap(dk::Touch* touch);
    // One entry on, or back, wrapping; the row scrolls to it.
    void selectNext();
    void selectPrevious();
    // The layouts in a horizontal scroll view (3 and 4).
    bool isScrolling() const;
    void showInfo(XJMenuItemNode* itemNode);
    // Over 0.2 s, eased; nothing without the row.
    void scrollToPercent(float percent);
    // The info panel's button: opens the shown entry's link in play mode.
    void onInfoButton();

    const std::shared_ptr<XJMenuGroup>& getGroup() const { return group_; }
    // Null unless the page has an info panel.
    XJMenuInfoNode* getInfoNode() const { return infoNode_; }
    float getMargin() const { return margin_; }
    const std::vector<XJMenuItemNode*>& getItemNodes() const { return itemNodes_; }

protected:
    XJMenuGroupNode(const dk::Size& size, float margin, std::shared_ptr<XJMenuGroup> group);

private:
    void layOut();
    // Moves the selection by one (+1 or -1), wrapping.
    void step(int direction);
    // A row of entries of that size in a scroll view; `gap` between them, two rows when asked.
    void layOutRow(const dk::Size& entry, float gap, bool twoRows, float panelHeight);
    static void addOutline(XJMenuItemNode* node);

    std::shared_ptr<XJMenuGroup> group_;
    XJMenuInfoNode* infoNode_ = nullptr;  // child, or null
    float margin_ = 0.0f;
    std::vector<XJMenuItemNode*> itemNodes_;  // descendants, in item order
};
