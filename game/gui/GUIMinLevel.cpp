/*
 * Lays out a lock picture to the left of a level label: the label is right-anchored at the node's
 * right edge, and the lock, when its frame loads, is scaled to 80% of the text height and
 * left-anchored at x 0. Without the lock frame the node holds the label alone, sized to the text.
 */
#include "game/gui/GUIMinLevel.h"

#include <new>
#include <string>

#include "engine/scene/sprites/Sprite.h"

GUIMinLevel* GUIMinLevel::create(int level, const GUILabel::Options& options, float fontSize) {
    auto* badge = new (std::nothrow) GUIMinLevel();
    if (badge && badge->init(level, options, fontSize)) {
        badge->autorelease();
        return badge;
    }
    delete badge;
    return nullptr;
}

bool GUIMinLevel::init(int level, const GUILabel::Options& options, float fontSize) {
    if (!dk::Node::init()) return false;
    label_ = GUILabel::create("PWLevel " + std::to_string(level), options, fontSize);
    if (!label_) return false;
    const dk::Size text = label_->getContentSize();
    float lockWidth = 0.0f;
    lock_ = dk::Sprite::createWithSpriteFrameName("gui_lock.png");
    if (lock_) {
        const dk::Size own = lock_->getContentSize();
        if (own.height > 0.0f) lock_->setScale(0.8f * text.height / own.height);
        lock_->setAnchorPoint(dk::Vec2(0.0f, 0.5f));
        lockWidth = own.width * lock_->getScale();
        addChild(lock_);
    }
    label_->setAnchorPoint(dk::Vec2(1.0f, 0.5f));
    addChild(label_);
    // Width is the text plus 1.1 × the lock width, leaving a tenth of the lock as a gap; e.g. text
    // 100 and lock 20 give 122.
    const dk::Size size(text.width + lockWidth * 1.1f, text.height);
    setContentSize(size);
    label_->setPosition(size.width, size.height / 2.0f);
    if (lock_) lock_->setPosition(0.0f, 0.45f * size.height);
    return true;
}
