#pragma once
// The tabbed menu every menu screen is made of: an optional header bar, a tab strip, one page per
// group and two optional arrows. Pages change by tab, arrow or horizontal swipe, sliding side by
// side or cross-fading in place while the tab colours follow. A menu opens submenus of its own size
// over itself; they form a chain that the back button, the back key and the match flow close
// again. Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/math/Rect.h"
#include "engine/core/math/Size.h"
#include "engine/core/math/Vec2.h"
#include "engine/scene/Node.h"
#include "game/gui/XJMenuHeader.h"
#include "game/menus/headers/XJMenuTabs.h"

class XJMenuGroup;
class XJMenuGroupNode;
namespace dk {
class Sprite;
class Touch;
}

class XJMenu : public dk::Node {
public:
    struct Options {
        // One page per group, in order.
        std::vector<std::shared_ptr<XJMenuGroup>> groups;
        bool showTabs = true;
        // The two arrows, with wider side margins.
        bool showArrows = false;
        // Titles empty: the groups' titles.
        XJMenuTabs::Options tabs;
        // The header bar the menu builds when there is no custom one.
        XJMenuHeader::Options header;
        // A ready header used instead; retained once the menu adds it.
        dk::Node* customHeader = nullptr;
        // Pages cross-fade in place and swiping is off; otherwise they slide.
        bool fadePages = true;
        // Called on this menu after one of its submenus has closed.
        std::function<void()> onSubmenuClosed;
    };

    enum TouchState : int { idle = 0, onTabs = 1, pressed = 2, swiping = 3, animating = 4 };

    // Page animations and menu fades.
    static constexpr float kAnimationTime = 0.35f;
    static constexpr float kEaseRate = 1.618f;
    static constexpr float kFadeOutRate = 1.1618f;
    // A press stays a press within this distance; a release closer than kTapDistance points taps.
    static constexpr float kSwipeInches = 0.04375f;
    static constexpr float kTapDistance = 10.0f;
    // A swipe released past this offset, moving on, turns the page.
    static constexpr float kSettleOffset = 0.05f;

    static XJMenu* create(const dk::Size& size, float unit, const Options& options);
    ~XJMenu() override;

    // Opens a menu of this size over the deepest menu of the chain (animated when not on this one).
    XJMenu* showSubmenu(const Options& options, bool animated);
    // Closes this menu's submenu, or this menu itself (through its parent, animated) when it has none.
    void closeSubmenu(bool animated);
    void closeLastSubmenu(bool animated);
    // The deepest submenu's header back action; false when no submenu is open.
    bool handleBack();
    // Animates to the page of that index; nothing for the current page or an invalid index.
    void tabSelected(int index);
    // Eases the page offset from `from` to `to` in 0.35 s, then runs `done`.
    void animateDelta(float from, float to, std::function<void()> done);
    // The page and its neighbours (wrapping); the offset back to 0 without a new layout.
    void setCurrentPage(XJMenuGroupNode* page);
    void layoutPages();
    // What the right and left arrows do.
    void nextPressed();
    void previousPressed();

    bool touchBegan(dk::Touch* touch);
    void touchMoved(dk::Touch* touch);
    void touchEnded(dk::Touch* touch);

    XJMenu* getSubmenu() const { return submenu_; }
    XJMenu* getParentMenu() const { return parentMenu_; }
    float getUnit() const { return unit_; }
    const dk::Size& getSize() const { return size_; }
    const dk::Size& getPageSize() const { return pageSize_; }
    const dk::Rect& getPageRect() const { return pageRect_; }
    const std::vector<XJMenuGroupNode*>& getPages() const { return pages_; }
    dk::Node* getContent() const { return content_; }
    const Options& getOptions() const { return options_; }
    XJMenuGroupNode* getPreviousPage() const { return previousPage_; }
    XJMenuGroupNode* getCurrentPage() const { return currentPage_; }
    XJMenuGroupNode* getNextPage() const { return nextPage_; }
    XJMenuTabs* getTabs() const { return tabs_; }
    dk::Node* getHeader() const { return header_; }
    float getOffset() const { return offset_; }
    int getTouchState() const { return touchState_; }
    // Null without arrows.
    dk::Sprite* getLeftArrow() const { return leftArrow_; }
    dk::Sprite* getRightArrow() const { return rightArrow_; }

protected:
    XJMenu(const dk::Size& size, float unit, Options options);
    bool build();

private:
    // -1 when the page is not one of this menu's.
    int indexOf(const XJMenuGroupNode* page) const;
    void highlight(const XJMenuGroupNode* page, float amount);
    void layoutSlidingPages();
    void layoutFadingPages();
    void buildArrows(float sideInset);
    // The touch's location and the previous one in this menu's space.
    dk::Vec2 locationOf(const dk::Touch* touch) const;

    XJMenu* submenu_ = nullptr;  // child, or null
    XJMenu* parentMenu_ = nullptr;  // the parent node, or null for a root menu
    float unit_ = 0.0f;
    dk::Size size_;
    dk::Size pageSize_;
    dk::Rect pageRect_;
    std::vector<XJMenuGroupNode*> pages_;  // children of content
    dk::Node* content_ = nullptr;  // child
    Options options_;
    XJMenuGroupNode* previousPage_ = nullptr;
    XJMenuGroupNode* currentPage_ = nullptr;
    XJMenuGroupNode* nextPage_ = nullptr;
    XJMenuTabs* tabs_ = nullptr;  // child of content, or null
    dk::Node* header_ = nullptr;  // child of content, or null
    float lastDelta_ = 0.0f;
    float offset_ = 0.0f;
    int touchState_ = idle;
    dk::Vec2 touchStart_;
    dk::Sprite* leftArrow_ = nullptr;  // child of content, or null
    dk::Sprite* rightArrow_ = nullptr;  // child of content, or null
};
