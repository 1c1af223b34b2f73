/*
 * Builds one menu page from its group. The constructor sizes the node and lays the entries out
 * once, by the group's layout number, recording the entry nodes in itemNodes_ in item order. The
 * scrolling layouts 3 and 4 build their entries lazily and put them in a horizontal scroll view
 * whose tags let scrollToPercent find it again. Layout 3 may also add an info panel along the
 * bottom. The menu then drives the page through handleTap and selectNext/selectPrevious, which
 * change item selection and refresh the panel through showInfo.
 */
#include "game/menus/nodes/XJMenuGroupNode.h"

#include <new>
#include <utility>

#include "engine/core/base/Log.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/events/Touch.h"
#include "engine/scene/DrawNode.h"
#include "engine/widgets/ScrollView.h"
#include "game/gui/XJMenuSounds.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/support/GUIUtilities.h"
#include "game/match/support/XJUtilities.h"
#include "game/menus/model/XJMenuGroup.h"
#include "game/menus/model/XJMenuItem.h"
#include "game/menus/nodes/XJMenuInfoNode.h"
#include "game/menus/nodes/XJMenuItemNode.h"

namespace {

// Entry width over height when the group gives none.
constexpr float kDefaultAspect = 1.0f / 1.418f;
constexpr float kOutlineLineWidth = 2.0f;
constexpr std::uint8_t kDimmedOpacity = 100;

// A non-positive aspect falls back to the default: a height of 141.8 then gives a width of 100.
float entryWidth(float height, float aspect) { return aspect > 0.0f ? height * aspect : height * kDefaultAspect; }

}  // namespace

// A missing group yields no page. Otherwise the RefPtr gives the node up to autorelease rather
// than keeping its reference.
XJMenuGroupNode* XJMenuGroupNode::create(const dk::Size& size, const std::shared_ptr<XJMenuGroup>& group, float unit) {
    if (!group) return nullptr;
    auto page = dk::RefPtr<XJMenuGroupNode>::adopt(new (std::nothrow) XJMenuGroupNode(size, unit, group));
    if (!page) return nullptr;
    XJMenuGroupNode* made = page.release();
    made->autorelease();
    return made;
}

XJMenuGroupNode::XJMenuGroupNode(const dk::Size& size, float margin, std::shared_ptr<XJMenuGroup> group)
    : group_(std::move(group)), margin_(margin) {
    setContentSize(size);
    layOut();
}

// Gives the entry its outline in the unselected look (shade colour, width 1). Selection style 3
// later redraws it through the same frame.
void XJMenuGroupNode::addOutline(XJMenuItemNode* node) {
    dk::DrawNode* frame = dk::DrawNode::create(kOutlineLineWidth);
    if (!frame) return;
    node->setFrame(frame);
    node->drawFrame(GUIUtilities::COLOR4F_SHADE, 1.0f);
}

void XJMenuGroupNode::layOut() {
    const dk::Size size = getContentSize();
    const float W = size.width, H = size.height, m = margin_;
    const auto& items = group_->items;
    // Only entries that were created are recorded, so itemNodes_ can be shorter than the group's
    // items.
    auto makeEntry = [this](const dk::Size& entry, const std::shared_ptr<XJMenuItem>& item, bool lazy, float margin) {
        XJMenuItemNode* node = XJMenuItemNode::create(entry, item, lazy, margin);
        if (node) {
            node->setAnchorPoint(dk::Vec2(0.0f, 0.0f));
            itemNodes_.push_back(node);
        }
        return node;
    };

    switch (group_->layout) {
        // Every entry fills the whole page at the origin, so later entries are drawn over earlier
        // ones.
        case 0:
            for (const auto& item : items) {
                if (XJMenuItemNode* node = makeEntry(size, item, false, m)) {
                    node->setPosition(0.0f, 0.0f);
                    addChild(node);
                }
            }
            break;
        case 2: {
            // Three columns of two rows: items 0 to 2 sit on the top row and 3 to 5 on the bottom.
            // With W 300 and m 10, each entry is 92.4 wide and item 2 starts at x 204.8.
            const dk::Size entry((W - 2.0f * m) * 0.33f, (H - m) * 0.5f);
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (XJMenuItemNode* node = makeEntry(entry, items[i], false, m)) {
                    node->setPosition((m + entry.width) * float(i % 3), (m + entry.height) * float(1 - int(i / 3)));
                    addChild(node);
                }
            }
            break;
        }
        case 3: {
            float panelHeight = 0.0f;
            if (group_->showInfo) {
                // The panel is three margins high and spans the page at its bottom. Its button
                // routes to onInfoButton.
                infoNode_ = XJMenuInfoNode::create(dk::Size(W, 3.0f * m), m);
                if (infoNode_) {
                    infoNode_->setAnchorPoint(dk::Vec2(0.0f, 0.0f));
                    infoNode_->setPosition(0.0f, 0.0f);
                    infoNode_->onButton = [this] { onInfoButton(); };
                    addChild(infoNode_);
                    panelHeight = infoNode_->getContentSize().height;
                }
            }
            // The row sits above the panel with one margin between them: H 400, m 20 and a 60-high
            // panel leave rows 320 high.
            const float rowHeight = infoNode_ ? H - (panelHeight + m) : H;
            const dk::Size entry(entryWidth(rowHeight, group_->itemAspect), rowHeight);
            for (const auto& item : items) makeEntry(entry, item, true, m);
            // Decorations go onto entries that are not built yet. The play icon stays hidden until
            // the entry is shown selected.
            for (XJMenuItemNode* node : itemNodes_) {
                addOutline(node);
                const auto& item = node->getItem();
                if (item->showPlayIcon || item->playIsVideo) node->addPlayIcon();
                if (item->completed) node->addCompletedMark();
            }
            layOutRow(entry, m, false, infoNode_ ? panelHeight + m : 0.0f);
            break;
        }
        case 4: {
            // Two rows, with half a margin between rows and between columns. Every entry but the
            // first starts dimmed.
            const float height = (H - m / 2.0f) / 2.0f;
            const dk::Size entry(entryWidth(height, group_->itemAspect), height);
            for (const auto& item : items) makeEntry(entry, item, true, m / 2.0f);
            for (std::size_t i = 1; i < itemNodes_.size(); ++i) itemNodes_[i]->setOpacity(kDimmedOpacity);
            layOutRow(entry, m / 2.0f, true, 0.0f);
            break;
        }
        default: {
            // A two-by-two grid needs exactly four entries; anything else leaves the page empty.
            if (items.size() != 4) break;
            // Items 0 and 1 fill the top row and 2 and 3 the bottom, left then right.
            const dk::Size entry((W - m) / 2.0f, (H - m) / 2.0f);
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (XJMenuItemNode* node = makeEntry(entry, items[i], false, m)) {
                    node->setPosition(i % 2 == 0 ? 0.0f : entry.width + m, i < 2 ? entry.height + m : 0.0f);
                    addOutline(node);
                    addChild(node);
                }
            }
            break;
        }
    }
    // With a panel, the first entry already marked selected fills it.
    if (infoNode_) {
        for (XJMenuItemNode* node : itemNodes_) {
            if (node->getItem()->selected) {
                showInfo(node);
                break;
            }
        }
    }
}

// Entries go into one content node inside a horizontal scroll view placed above the panel. In two
// rows they fill column by column with even indices on top, so the content is half as wide.
void XJMenuGroupNode::layOutRow(const dk::Size& entry, float gap, bool twoRows, float panelHeight) {
    const dk::Size size = getContentSize();
    const float count = float(itemNodes_.size());
    dk::Node* content = dk::Node::create();
    auto* view = dk::ui::ScrollView::create();
    if (!content || !view) return;
    content->setAnchorPoint(dk::Vec2(0.0f, 0.0f));
    content->setOpacityCascading(true);
    content->setContentSize(twoRows ? dk::Size(count * (entry.width + gap) / 2.0f, size.height)
                                    : dk::Size(count * (entry.width + gap), entry.height));
    for (std::size_t i = 0; i < itemNodes_.size(); ++i) {
        XJMenuItemNode* node = itemNodes_[i];
        if (twoRows) {
            node->setPosition((entry.width + gap) * float(i / 2), (entry.height + gap) * float(1 - int(i % 2)));
        } else {
            node->setPosition((entry.width + gap) * float(i), 0.0f);
        }
        content->addChild(node);
    }
    view->setInnerSize(content->getContentSize());
    view->setContentSize(size);
    view->addChild(content, 0, kScrollContentTag);
    view->setBounce(true);
    view->setSwallowTouches(false);
    view->setDirection(dk::ui::ScrollView::Direction::HORIZONTAL);
    view->setAnchorPoint(dk::Vec2(0.0f, 0.0f));
    view->setPosition(0.0f, panelHeight);
    addChild(view, 0, kScrollViewTag);
    if (!twoRows) view->jumpToPercentHorizontal(0.0f);

    // The last selected entry wins. With scrollToSelected, its left edge's share of the content
    // width becomes the percent: five entries 100 wide with a gap of 10 make 550, and entry 2 at x
    // 220 gives 40.
    const XJMenuItemNode* selected = nullptr;
    for (XJMenuItemNode* node : itemNodes_) {
        if (node->getItem()->selected) selected = node;
    }
    const float contentWidth = content->getContentSize().width;
    if (selected && group_->scrollToSelected && contentWidth > 0.0f) {
        view->jumpToPercentHorizontal(selected->getPositionX() / contentWidth * 100.0f);
    }
}

bool XJMenuGroupNode::isScrolling() const { return group_->layout == 3 || group_->layout == 4; }

void XJMenuGroupNode::handleTap(dk::Touch* touch) {
    if (!touch) return;
    // A click may take this page down with it.
    dk::RefPtr<XJMenuGroupNode> keep(this);
    XJMenuItemNode* tapped = nullptr;
    // Each entry is tested in its parent's space, because scrolling entries live inside the scroll
    // content. The first hit wins.
    for (XJMenuItemNode* node : itemNodes_) {
        dk::Node* parent = node->getParent();
        if (parent && node->getBoundingBox().containsPoint(parent->convertTouchToNodeSpace(touch))) {
            tapped = node;
            break;
        }
    }
    if (!tapped) return;
    dk::RefPtr<XJMenuItemNode> keepTapped(tapped);
    tapped->click();
    // The style is read after the click runs. An unselectable entry gets no tap sound and leaves
    // the selection and the panel alone.
    if (tapped->getItem()->selectionStyle == 0) return;
    XJMenuSounds::get()->playMenuTapSound();
    // setSelected skips unselectable entries, so they keep whatever selection they had.
    for (XJMenuItemNode* node : itemNodes_) node->setSelected(node == tapped);
    showInfo(tapped);
}

void XJMenuGroupNode::selectNext() { step(1); }

void XJMenuGroupNode::selectPrevious() { step(-1); }

void XJMenuGroupNode::step(int direction) {
    // Deselects every selectable entry that is selected and remembers the last selected index,
    // whatever its style. With nothing selected, nothing moves.
    const int count = int(itemNodes_.size());
    int last = -1;
    for (int i = 0; i < count; ++i) {
        XJMenuItemNode* node = itemNodes_[std::size_t(i)];
        const auto& item = node->getItem();
        if (!item->selected) continue;
        last = i;
        if (item->selectionStyle != 0) {
            item->selected = false;
            node->applySelection(false);
        }
    }
    if (last < 0) return;
    int next = 0;
    if (direction > 0) {
        // Wraps at both ends: forward from the last entry goes to 0, and back from 0 goes to the
        // last.
        next = last + 1 > count - 1 ? 0 : last + 1;
    } else {
        next = last == 0 ? count - 1 : last - 1;
    }
    XJMenuItemNode* node = itemNodes_[std::size_t(next)];
    const auto& item = node->getItem();
    // An unselectable neighbour is not marked selected, but it still fills the panel and gets the
    // scroll.
    if (item->selectionStyle != 0 && !item->selected) {
        item->selected = true;
        node->applySelection(true);
    }
    showInfo(node);
    // Whole percents per entry: 0, 33, 66, 99 for four entries.
    const int perEntry = count > 1 ? 100 / (count - 1) : 0;
    scrollToPercent(float(perEntry * next));
}

void XJMenuGroupNode::showInfo(XJMenuItemNode* itemNode) {
    if (!itemNode || !infoNode_) return;
    // The button says "in use" only for the group's active item. The cascade is reapplied because
    // setItem may have made new labels.
    infoNode_->setItem(itemNode, group_->infoButtonMode, itemNode->getItem() == group_->activeItem);
    GUIUtilities::setCascadeOpacityRecursive(infoNode_);
}

void XJMenuGroupNode::scrollToPercent(float percent) {
    auto* view = dynamic_cast<dk::ui::ScrollView*>(getChildByTag(kScrollViewTag));
    // Needs both the view and its content, so pages without a row ignore the call.
    if (!view || !view->getChildByTag(kScrollContentTag)) return;
    view->scrollToPercentHorizontal(percent, kScrollTime, true);
}

void XJMenuGroupNode::onInfoButton() {
    // Only the play mode opens links. An entry without a link is only logged.
    if (group_->infoButtonMode != 3 || !infoNode_) return;
    XJMenuItemNode* shown = infoNode_->getItemNode();
    if (!shown) return;
    if (shown->getItem()->link.empty()) {
        dk::log("menu: \"%s\" has no link to open", shown->getItem()->title.c_str());
        return;
    }
    XJUtilities::openURL(shown->getItem()->link.c_str());
}
