/*
 * Wraps a badge node in a node of the badge's scaled size, centres the badge and a number label
 * whose font is 0.3 of that width, and, when showsPrefix allows, adds a prefix label at 0.1 of the
 * width. create runs init and autoreleases the node, deleting it if init fails.
 */
#include "game/gui/GUILevelText.h"

#include <new>
#include <string>

#include "game/gui/GUILabel.h"
#include "game/match/support/GUIUtilities.h"

GUILevelText* GUILevelText::create(dk::Node* badge, int level, bool dark) {
    if (!badge) return nullptr;
    auto* text = new (std::nothrow) GUILevelText();
    if (text && text->init(badge, level, dark)) {
        text->autorelease();
        return text;
    }
    delete text;
    return nullptr;
}

// Same as width >= 9 × FONT_SIZE_085: the prefix font, a tenth of the width, must reach nine
// tenths of that preset.
bool GUILevelText::showsPrefix(float width) { return 0.1f * width >= 0.9f * GUIUtilities::FONT_SIZE_085; }

bool GUILevelText::init(dk::Node* badge, int level, bool dark) {
    if (!dk::Node::init()) return false;
    const dk::Size own = badge->getContentSize();
    const dk::Size size(own.width * badge->getScaleX(), own.height * badge->getScaleY());
    setContentSize(size);
    badge_ = badge;
    badge->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
    badge->setPosition(size.width / 2.0f, size.height / 2.0f);
    addChild(badge);

    GUILabel::Options options;
    if (dark) {
        options.shadow = false;
        options.color = GUIUtilities::COLOR_GREY_56;
    }
    number_ = GUILabel::create(std::to_string(level), options, 0.3f * size.width);
    if (!number_) return false;
    number_->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
    number_->setPosition(size.width / 2.0f, size.height / 2.0f);
    addChild(number_);

    if (showsPrefix(size.width)) {
        prefix_ = GUILabel::create("LVL", options, 0.1f * size.width);
        if (prefix_) {
            const dk::Size digits = number_->getContentSize();
            prefix_->setAnchorPoint(dk::Vec2(0.0f, 0.0f));
            // Bottom-left corner at the digits' left edge, 0.35 of their height above their
            // centre.
            prefix_->setPosition(number_->getPositionX() - digits.width / 2.0f,
                                 number_->getPositionY() + 0.35f * digits.height);
            addChild(prefix_);
        }
    }
    return true;
}
