/*
 * Builds the coin badge, with a coin sprite, a right-aligned amount label and an optional suffix
 * label placed above the amount. init creates both children and sizes the coin from the text.
 * layout then derives the node's size and every position, and addSuffix reruns it after adding or
 * replacing the suffix.
 */
#include "game/gui/GUICoins.h"

#include <algorithm>
#include <new>

#include "engine/scene/sprites/Sprite.h"
#include "game/match/support/GUIUtilities.h"

GUICoins* GUICoins::create(int amount, const GUILabel::Options& options, float fontSize) {
    auto* badge = new (std::nothrow) GUICoins();
    if (badge && badge->init(amount, options, fontSize)) {
        badge->autorelease();
        return badge;
    }
    delete badge;
    return nullptr;
}

bool GUICoins::init(int amount, const GUILabel::Options& options, float fontSize) {
    if (!dk::Node::init()) return false;
    amount_ = GUILabel::create(std::to_string(amount), options, fontSize);
    icon_ = dk::Sprite::createWithSpriteFrameName("gui_coin.png");
    if (!amount_ || !icon_) return false;
    // The coin stands as tall as the lock of a level badge: 0.8 of the text.
    const float own = icon_->getContentSize().height;
    // Example: text 25 high and a 50 high coin frame give scale 0.4, which makes the coin 20 high.
    if (own > 0.0f) icon_->setScale(0.8f * amount_->getContentSize().height / own);
    icon_->setAnchorPoint(dk::Vec2(0.0f, 0.5f));
    amount_->setAnchorPoint(dk::Vec2(1.0f, 0.5f));
    addChild(icon_);
    addChild(amount_);
    layout();
    return true;
}

void GUICoins::layout() {
    const dk::Size text = amount_->getContentSize();
    const dk::Size iconSize = icon_->getContentSize();
    // The width is the scaled coin, plus a tenth of it as a gap, plus the text: a 50 wide frame at
    // scale 0.4 beside 40 wide text gives 22 + 40 = 62.
    const dk::Size size(iconSize.width * icon_->getScale() * 1.1f + text.width, text.height);
    setContentSize(size);
    amount_->setPosition(size.width, size.height / 2.0f);
    icon_->setPosition(0.0f, 0.45f * size.height);
    if (!suffix_) return;
    const float top = iconSize.height * icon_->getScaleY();
    // A suffix no wider than the amount starts at the amount's left edge, and a wider one ends at
    // its right edge; either way its bottom sits at the coin's scaled height.
    if (suffix_->getContentSize().width <= text.width) {
        suffix_->setAnchorPoint(dk::Vec2(0.0f, 0.0f));
        suffix_->setPosition(amount_->getPositionX() - text.width * amount_->getScaleX(), top);
    } else {
        suffix_->setAnchorPoint(dk::Vec2(1.0f, 0.0f));
        suffix_->setPosition(amount_->getPositionX(), top);
    }
}

void GUICoins::addSuffix(const std::string& text) {
    if (suffix_) suffix_->removeFromParent(true);
    const float size = std::max(0.5f * getContentSize().height, GUIUtilities::FONT_SIZE_085);
    suffix_ = GUILabel::create(text, GUILabel::Options(), size);
    if (!suffix_) return;
    suffix_->setPosition(amount_->getPositionX() - amount_->getContentSize().width * amount_->getScaleX(),
                         icon_->getContentSize().height * icon_->getScaleY());
    addChild(suffix_);
    layout();
}

void GUICoins::setEnabled(bool enabled) {
    amount_->setEnabled(enabled);
    if (suffix_) suffix_->setEnabled(enabled);
    GUIUtilities::setGreyScale(icon_, !enabled);
}

void GUICoins::setColor(const dk::Color3B& color) {
    if (amount_) amount_->setColor(color);
    if (suffix_) suffix_->setColor(color);
}
