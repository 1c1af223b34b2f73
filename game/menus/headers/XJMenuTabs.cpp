/*
 * Makes one grey label per title and lays them out either centred or spread, then selects the
 * first tab if there is one. A title whose label fails is skipped, so the label indices can then
 * differ from the title order. touchBegan remembers the label under x. touchEnded reports only a
 * release inside that same label's span, plays the tab sound only when the index changes, and
 * calls onSelect either way. highlight blends a single label's colour.
 */
#include "game/menus/headers/XJMenuTabs.h"

#include <algorithm>
#include <new>

#include "engine/core/base/RefPtr.h"
#include "game/gui/GUILabel.h"
#include "game/gui/XJMenuSounds.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/support/GUIUtilities.h"

XJMenuTabs* XJMenuTabs::create(const dk::Size& size, const Options& options, float spacing) {
    auto tabs = dk::RefPtr<XJMenuTabs>::adopt(new (std::nothrow) XJMenuTabs(options, spacing));
    if (!tabs || !tabs->initWithSize(size)) return nullptr;
    XJMenuTabs* made = tabs.release();
    made->autorelease();
    return made;
}

XJMenuTabs::XJMenuTabs(const Options& options, float spacing)
    : titles_(options.titles), alignment_(options.alignment), spacing_(spacing) {}

bool XJMenuTabs::initWithSize(const dk::Size& size) {
    if (!dk::Node::init()) return false;
    setContentSize(size);
    GUILabel::Options style;
    style.color = GUIUtilities::COLOR_GREY_100;
    for (const std::string& title : titles_) {
        GUILabel* label = GUILabel::create(title, style, GUIUtilities::FONT_SIZE_SCREEN_085);
        if (!label) continue;
        label->setAnchorPoint(dk::Vec2(0.0f, 0.5f));
        addChild(label);
        labels_.push_back(label);
    }
    if (alignment_ == 1) {
        layoutCentred();
    } else {
        layoutSpread();
    }
    // selectedIndex stays -1 when no label was made.
    if (!labels_.empty()) selectedIndex = 0;
    return true;
}

void XJMenuTabs::layoutCentred() {
    const dk::Size& size = getContentSize();
    float total = 0.0f;
    for (GUILabel* label : labels_) total += label->getContentSize().width;
    // The gaps between neighbours are 2 × spacing each. Widths 100, 80 and 120 with spacing 10
    // give a total of 340; on a strip 1000 wide the labels start at 330, 450 and 550.
    if (!labels_.empty()) total += 2.0f * spacing_ * float(labels_.size() - 1);
    float x = size.width * 0.5f - total * 0.5f;
    for (GUILabel* label : labels_) {
        label->setPosition(x, size.height * 0.5f);
        x += 2.0f * spacing_ + label->getContentSize().width;
    }
}

// The first label starts 2 × spacing from the left and the last ends 2 × spacing from the right,
// and the inner labels share the space left between them in n − 1 equal gaps. Strip 1000, spacing
// 10 and widths 100, 80, 120 give positions 20, 450 and 860, with gaps of 330.
void XJMenuTabs::layoutSpread() {
    if (labels_.empty()) return;
    const dk::Size& size = getContentSize();
    const float y = size.height * 0.5f;
    GUILabel* first = labels_.front();
    first->setPosition(2.0f * spacing_, y);
    float left = first->getPositionX() + first->getContentSize().width;
    const std::size_t n = labels_.size();
    // With a single label, only the first one is placed.
    if (n < 2) return;
    GUILabel* last = labels_.back();
    last->setPosition(size.width - 2.0f * spacing_ - last->getContentSize().width, y);
    const float right = last->getPositionX();
    if (n < 3) return;
    float inner = 0.0f;
    for (std::size_t i = 1; i + 1 < n; ++i) inner += labels_[i]->getContentSize().width;
    const float gap = (right - left - inner) / float(n - 1);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        labels_[i]->setPosition(left + gap, y);
        left = labels_[i]->getPositionX() + labels_[i]->getContentSize().width;
    }
}

void XJMenuTabs::highlight(int index, float amount) {
    if (index < 0 || index >= int(labels_.size())) return;
    const dk::Color3B& grey = GUIUtilities::COLOR_GREY_100;
    const dk::Color3B& white = GUIUtilities::COLOR_WHITE;
    auto channel = [amount](std::uint8_t from, std::uint8_t to) {
        // Linear blend per channel, truncated: from 100 to 255 at amount 0.5 gives 177.
        return std::uint8_t(int(float(from) + (float(to) - float(from)) * amount));
    };
    labels_[std::size_t(index)]->setColor(
        dk::Color3B(channel(grey.r, white.r), channel(grey.g, white.g), channel(grey.b, white.b)));
}

GUILabel* XJMenuTabs::labelAt(float x) const {
    for (GUILabel* label : labels_) {
        // The left edge comes from the bounding box, so position and anchor count, and the span is
        // the unscaled content width.
        const float minX = label->getBoundingBox().getMinX();
        if (x >= minX && x <= minX + label->getContentSize().width) return label;
    }
    return nullptr;
}

void XJMenuTabs::touchBegan(const dk::Vec2& point) { touchedLabel_ = labelAt(point.x); }

void XJMenuTabs::touchEnded(const dk::Vec2& point) {
    GUILabel* touched = touchedLabel_;
    touchedLabel_ = nullptr;
    if (!touched) return;
    const float minX = touched->getBoundingBox().getMinX();
    // A release outside the label touched at the start selects nothing.
    if (point.x < minX || point.x > minX + touched->getContentSize().width) return;
    const int index = int(std::find(labels_.begin(), labels_.end(), touched) - labels_.begin());
    if (index != selectedIndex) {
        XJMenuSounds::get()->playMenuTabSound();
        selectedIndex = index;
    }
    // Called with the tapped label's index in labels_, also when it was already selected.
    if (auto select = onSelect) select(index);
}
