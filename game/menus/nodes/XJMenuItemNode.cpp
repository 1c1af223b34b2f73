/*
 * Draws one menu entry from its item and writes the selection back into it. Construction only
 * sizes the node and links the item to it. init builds content, title, price and badges and
 * applies the selection, either at once or, for lazy entries, on the first frame in which visit
 * finds the entry on screen. A frame, play icon or completed mark may be added before init and is
 * kept. setSelected and applySelection restyle by the item's selection style, and click runs the
 * item's callbacks with a timed guard on the selected-click.
 */
#include "game/menus/nodes/XJMenuItemNode.h"

#include <new>
#include <string>
#include <utility>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/base/RefPtr.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/ScaleActions.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/gui/GUICoins.h"
#include "game/gui/GUILabel.h"
#include "game/gui/GUILevel.h"
#include "game/gui/GUILevelText.h"
#include "game/gui/GUIMinLevel.h"
#include "game/gui/XJMenuSounds.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/support/GUIUtilities.h"
#include "game/menus/model/XJMenuItem.h"

namespace {

// Scheduler key of the timer that lifts the click block, so a new block replaces the old timer.
constexpr char kClickBlockedKey[] = "clickBlocked";
// The frame, play icon and completed mark sit above the content and labels.
constexpr int kMarkZ = 2;
// Each half of the play icon's pulse, growing and then shrinking.
constexpr float kPulseTime = 0.5f;

// Shrinks the node to the width when it is wider; never enlarges it.
void fitWidth(dk::Node* node, float width) {
    const float own = node->getContentSize().width;
    // A badge 200 wide fitted to 98 gets scale 0.49.
    if (own > width && own > 0.0f) node->setScale(width / own);
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The words of the title: split at spaces, trimmed, empty parts dropped.
std::vector<std::string> words(const std::string& title) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Splits only at plain spaces and trims other whitespace from each part. "  NEW  GAME " gives
    // NEW and GAME, an empty title gives no words, and a tab inside a word stays in it.
    while (start <= title.size()) {
        std::size_t end = title.find(' ', start);
        if (end == std::string::npos) end = title.size();
        std::size_t from = start, to = end;
        while (from < to && isSpace(title[from])) ++from;
        while (to > from && isSpace(title[to - 1])) --to;
        if (to > from) parts.push_back(title.substr(from, to - from));
        start = end + 1;
    }
    return parts;
}

}  // namespace

XJMenuItemNode* XJMenuItemNode::create(const dk::Size& size, const std::shared_ptr<XJMenuItem>& item, bool lazy,
                                       float margin) {
    if (!item) return nullptr;
    auto node = dk::RefPtr<XJMenuItemNode>::adopt(new (std::nothrow) XJMenuItemNode(size, item, margin));
    if (!node) return nullptr;
    // A lazy entry stays unbuilt until visit sees it on screen.
    if (!lazy) node->init();
    XJMenuItemNode* made = node.release();
    made->autorelease();
    return made;
}

XJMenuItemNode::XJMenuItemNode(const dk::Size& size, std::shared_ptr<XJMenuItem> item, float margin)
    : item_(std::move(item)), margin_(margin) {
    setContentSize(size);
    // The item points back at its latest node, so a newer node for the same item takes the link
    // over.
    item_->node = this;
}

XJMenuItemNode::~XJMenuItemNode() {
    // The item may outlive its page: it must not point at a node that is gone.
    if (item_->node == this) item_->node = nullptr;
}

bool XJMenuItemNode::init() {
    if (initialized_) return true;
    // Marked before building, because applySelection and setShowPrice do nothing on unbuilt
    // entries and are needed during the build.
    initialized_ = true;
    setOpacityCascading(true);
    buildContent();
    buildTitle();
    // Honours a setShowPrice call made before the build.
    if (showPrice_) setShowPrice(true);
    buildBadges();
    // Puts the stored selection on screen, since earlier changes were not drawn.
    if (item_->selectionStyle != 0) applySelection(item_->selected);
    GUIUtilities::setCascadeOpacityRecursive(this);
    return true;
}

void XJMenuItemNode::buildContent() {
    const dk::Size size = getContentSize();
    // Without a builder, the icon is cropped to the entry; with neither, the entry has no content.
    if (!item_->contentBuilder) {
        if (item_->icon.empty()) return;
        content_ = GUIUtilities::createCroppedSprite(size, item_->icon);
        if (content_) addChild(content_);
        return;
    }
    content_ = item_->contentBuilder(size);
    if (!content_) return;
    const dk::Size own = content_->getContentSize();
    // Each axis is stretched separately to fill the entry: a 200 by 100 node in a 100 by 140 entry
    // gets scales 0.5 and 1.4. An axis of zero size keeps 1.
    content_->setScale(own.width > 0.0f ? size.width / own.width : 1.0f,
                       own.height > 0.0f ? size.height / own.height : 1.0f);
    // Layers place themselves by their corner unless told otherwise.
    content_->setPositionIgnoresAnchor(false);
    content_->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
    content_->setPosition(size.width * 0.5f, size.height * 0.5f);
    content_->setOpacityCascading(true);
    addChild(content_);
}

void XJMenuItemNode::buildTitle() {
    const dk::Size size = getContentSize();
    const float w = size.width, h = size.height, m = margin_;
    const int style = item_->titleStyle;
    GUILabel::Options options;
    if (style == 1 || style == 2 || style == 3) {
        // Styles 1 to 3 make a single label no wider than the entry less one margin. Style 2 also
        // caps its height at 40 percent of the entry.
        options.maxSize = dk::Size(w - m, style == 2 ? 0.4f * h : 0.0f);
        GUILabel* label = GUILabel::create(item_->title, options, item_->fontSize);
        if (!label) return;
        // Style 3 sits in the bottom-left corner, and styles 1 and 2 hang from the top left, each
        // a quarter margin from the edge.
        if (style == 3) {
            label->setAnchorPoint(dk::Vec2(0.0f, 0.0f));
            label->setPosition(0.5f * m, 0.25f * m);
        } else {
            label->setAnchorPoint(dk::Vec2(0.0f, 1.0f));
            label->setPosition(0.5f * m, h - 0.25f * m);
        }
        addChild(label);
        titleLabels_.push_back(label);
        return;
    }
    // Style 4 and unknown styles get no title.
    if (style != 0) return;
    options.maxSize = dk::Size(w - 2.0f * m, 0.0f);
    // Style 0 stacks one slightly transparent label per word downward, starting one margin below
    // the top.
    float y = h - m;
    for (const std::string& word : words(item_->title)) {
        GUILabel* label = GUILabel::create(word, options, item_->fontSize);
        if (!label) continue;
        label->setPosition(m, y);
        label->setOpacity(200);
        y -= label->getContentSize().height;
        addChild(label);
        titleLabels_.push_back(label);
    }
}

void XJMenuItemNode::buildBadges() {
    const dk::Size size = getContentSize();
    const float w = size.width, h = size.height, m = margin_;
    const float badgeFont = 1.2f * GUIUtilities::FONT_SIZE_115;
    // A plain coins amount wins over the prize and always sits bottom right, whatever
    // prizePlacement says.
    if (item_->coins != 0) {
        coinsBadge_ = GUICoins::create(item_->coins, GUILabel::Options(), badgeFont);
        if (coinsBadge_) {
            coinsBadge_->setAnchorPoint(dk::Vec2(1.0f, 0.0f));
            coinsBadge_->setPosition(w - 0.5f * m, 0.5f * m);
        }
    } else if (item_->prize != 0 && item_->prizePlacement != 0) {
        coinsBadge_ = GUICoins::create(item_->prize, GUILabel::Options(), badgeFont);
        if (coinsBadge_) {
            coinsBadge_->addWinSuffix();
            // Prize placement 2 is bottom right; any other non-zero value is top right.
            if (item_->prizePlacement == 2) {
                coinsBadge_->setAnchorPoint(dk::Vec2(1.0f, 0.0f));
                coinsBadge_->setPosition(w - 0.5f * m, 0.5f * m);
            } else {
                coinsBadge_->setAnchorPoint(dk::Vec2(1.0f, 1.0f));
                coinsBadge_->setPosition(w - 0.5f * m, h - 0.5f * m);
            }
        }
    }
    if (coinsBadge_) {
        // Either coins badge is shrunk to at most 49 percent of the entry's width.
        fitWidth(coinsBadge_, 0.49f * w);
        addChild(coinsBadge_);
    }

    // A min-level badge with placement 0 counts as absent, so the plain level badge can show
    // instead.
    if (item_->minLevel != 0 && item_->minLevelPlacement != 0) {
        GUIMinLevel* badge = GUIMinLevel::create(item_->minLevel, GUILabel::Options(), badgeFont);
        if (badge) {
            fitWidth(badge, 0.45f * w);
            if (item_->minLevelPlacement == 2) {
                badge->setAnchorPoint(dk::Vec2(0.0f, 0.0f));
                badge->setPosition(0.5f * m, 0.5f * m);
            } else {
                badge->setAnchorPoint(dk::Vec2(0.0f, 1.0f));
                badge->setPosition(0.5f * m, h - 0.5f * m);
            }
            addChild(badge);
            levelBadge_ = badge;
        }
    } else if (item_->showLevelBadge) {
        if (GUILevel* level = GUILevel::create()) {
            const float own = level->getContentSize().height;
            // The level badge is at most 14 percent of the entry's height and never enlarged: an
            // entry 200 high and a badge 40 high give 0.7.
            if (own > 0.0f) level->setScale(std::min(0.14f * h / own, 1.0f));
            level->setProgress(1.0f);
            if (GUILevelText* badge = GUILevelText::create(level, 1, false)) {
                badge->setAnchorPoint(dk::Vec2(0.0f, 0.0f));
                badge->setPosition(0.5f * m, 0.5f * m);
                addChild(badge);
                levelBadge_ = badge;
            }
        }
    }
}

void XJMenuItemNode::visit(dk::Renderer* renderer, const dk::Mat4& parentTransform, std::uint32_t parentFlags) {
    // Culls horizontally in world space: the entry is drawn, and built on first need, only while
    // its left or right edge lies inside the window's width. With a 1024 window, an entry from
    // 1000 to 1100 is drawn and one from -300 to -100 is not.
    if (!isVisible()) return;
    const dk::Size& size = getContentSize();
    const float left = convertNodeToWorld(dk::Vec2(0.0f, 0.0f)).x;
    const float right = convertNodeToWorld(dk::Vec2(size.width, size.height)).x;
    const float window = dk::Director::getInstance()->getWinSize().width;
    const bool leftIn = left >= 0.0f && left <= window;
    const bool rightIn = right >= 0.0f && right <= window;
    if (!leftIn && !rightIn) return;
    if (!initialized_) init();
    dk::Node::visit(renderer, parentTransform, parentFlags);
}

void XJMenuItemNode::click() {
    // The actions may take the page down with them.
    dk::RefPtr<XJMenuItemNode> keep(this);
    // Local copies of the item and its callbacks stay alive even if a callback replaces them or
    // drops the page.
    const std::shared_ptr<XJMenuItem> item = item_;
    if (auto onClick = item->onClick) {
        onClick();
        // The item sound plays only when there is an onClick.
        XJMenuSounds::get()->playMenuItemSound();
    }
    // The selected action reads the selection from before the tap. handleTap clicks first and
    // selects after, so the first tap on an entry only selects it and a later tap runs
    // onSelectedClick, at most once per block period.
    if (!item->selected || !item->onSelectedClick || clickBlocked_) return;
    auto onSelectedClick = item->onSelectedClick;
    onSelectedClick();
    clickBlocked_ = true;
    // A timer of this entry alone, so every entry's block is cleared on time.
    getScheduler()->unschedule(kClickBlockedKey, this);
    // This scheduled callback, delayed by kSelectedClickBlock, clears the block.
    getScheduler()->schedule([this](float) { clickBlocked_ = false; }, this, 0.0f, 0, kSelectedClickBlock, !isRunning(),
                             kClickBlockedKey);
}

void XJMenuItemNode::setSelected(bool selected) {
    // Unselectable entries and unchanged states are ignored.
    if (item_->selectionStyle == 0 || item_->selected == selected) return;
    item_->selected = selected;
    applySelection(selected);
}

void XJMenuItemNode::applySelection(bool selected) {
    // An unbuilt entry draws nothing now; init reapplies the stored state.
    if (!initialized_) return;
    // The play icon shows only on the selected entry.
    if (playIcon_) playIcon_->setVisible(selected);
    switch (item_->selectionStyle) {
        case 3:
            // Style 3 swaps between a white frame of width 2 with full content and the shaded
            // frame of width 1 with content at 200. Without a frame, only the opacity changes.
            if (selected) {
                drawFrame(GUIUtilities::COLOR4F_WHITE, 2.0f);
                if (content_) content_->setOpacity(255);
            } else {
                drawFrame(GUIUtilities::COLOR4F_SHADE, 1.0f);
                if (content_) content_->setOpacity(200);
            }
            break;
        case 2:
            // Style 2 leaves the look to content that implements SelectionProtocol; other content
            // is untouched.
            if (auto* told = dynamic_cast<SelectionProtocol*>(content_)) told->setSelected(selected);
            break;
        case 1:
            if (content_) {
                // Style 1 greys the unselected content at opacity 200 and turns cascading on so
                // its children dim too. It also disables the title labels and the coins badge,
                // while the price and level badges keep their state.
                GUIUtilities::setGreyScale(content_, !selected);
                if (!selected && !content_->isOpacityCascading()) content_->setOpacityCascading(true);
                content_->setOpacity(selected ? 255 : 200);
            }
            for (GUILabel* label : titleLabels_) label->setEnabled(selected);
            if (coinsBadge_) coinsBadge_->setEnabled(selected);
            break;
        default:
            break;
    }
}

void XJMenuItemNode::drawFrame(const dk::Color4F& color, float width) {
    // Does nothing without a frame; otherwise the rectangle over the whole entry is redrawn with a
    // transparent fill.
    if (!frame_) return;
    const dk::Size& size = getContentSize();
    const dk::Vec2 corners[4] = {dk::Vec2(0.0f, 0.0f), dk::Vec2(size.width, 0.0f), dk::Vec2(size.width, size.height),
                                 dk::Vec2(0.0f, size.height)};
    frame_->clear();
    frame_->drawPolygon(corners, 4, dk::Color4F(0.0f, 0.0f, 0.0f, 0.0f), width, color);
}

void XJMenuItemNode::setFrame(dk::DrawNode* frame) {
    // Replacing removes the old frame; setting the same frame twice does nothing.
    if (frame_ == frame) return;
    if (frame_) frame_->removeFromParent(true);
    frame_ = frame;
    if (frame_) addChild(frame_, kMarkZ);
}

void XJMenuItemNode::addPlayIcon() {
    // Added at most once: the icon is centred, scaled to a fifth of the entry's width and hidden
    // until selected. An entry 100 wide and an icon 50 wide give scale 0.4, pulsing to 0.5 and
    // back every second.
    if (playIcon_) return;
    playIcon_ = dk::Sprite::createWithSpriteFrameName(item_->playIsVideo ? "icon-playVideo.png" : "icon-play.png");
    if (!playIcon_) return;
    const dk::Size& size = getContentSize();
    playIcon_->setPosition(size.width * 0.5f, size.height * 0.5f);
    addChild(playIcon_, kMarkZ);
    const float own = playIcon_->getContentSize().width;
    const float scale = own > 0.0f ? 0.2f * size.width / own : 1.0f;
    playIcon_->setScale(scale);
    playIcon_->setVisible(false);
    playIcon_->runAction(dk::RepeatForever::create(dk::Sequence::create(
        dk::ScaleTo::create(kPulseTime, scale + 0.1f), dk::ScaleTo::create(kPulseTime, scale), nullptr)));
}

void XJMenuItemNode::addCompletedMark() {
    dk::Sprite* mark = dk::Sprite::createWithSpriteFrameName("rsl_trophy.png");
    if (!mark) return;
    const dk::Size& size = getContentSize();
    const float own = mark->getContentSize().width;
    if (own > 0.0f) mark->setScale(0.25f * size.width / own);
    // Placement 2 is bottom right and any other non-zero value top right. A later call replaces
    // the earlier mark.
    if (item_->completed && item_->completedPlacement != 0) {
        if (item_->completedPlacement == 2) {
            mark->setAnchorPoint(dk::Vec2(1.0f, 0.0f));
            mark->setPosition(size.width - 0.5f * margin_, 0.5f * margin_);
        } else {
            mark->setAnchorPoint(dk::Vec2(1.0f, 1.0f));
            mark->setPosition(size.width - 0.5f * margin_, size.height - 0.5f * margin_);
        }
    }
    if (completedMark_) completedMark_->removeFromParent(true);
    completedMark_ = mark;
    addChild(mark, kMarkZ);
}

void XJMenuItemNode::setShowPrice(bool show) {
    // Remembered before the build, which calls this again. After the build the badge is made once,
    // at the top right with a 0.4-margin inset, and later calls only toggle its visibility.
    showPrice_ = show;
    if (!initialized_) return;
    if (show && !priceBadge_) {
        priceBadge_ = GUICoins::create(item_->price, GUILabel::Options(), GUIUtilities::FONT_SIZE_115);
        if (!priceBadge_) return;
        const dk::Size& size = getContentSize();
        priceBadge_->setAnchorPoint(dk::Vec2(1.0f, 1.0f));
        priceBadge_->setPosition(size.width - 0.4f * margin_, size.height - 0.4f * margin_);
        addChild(priceBadge_);
    } else if (priceBadge_) {
        priceBadge_->setVisible(show);
    }
}
