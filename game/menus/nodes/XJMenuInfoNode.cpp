/*
 * Builds the info panel as a translucent band and refreshes it for each shown entry: setItem picks
 * the button's mode from the group's info mode, then rebuilds the title and description labels
 * when their texts change. The button is created on the first mode that needs one and stays a
 * child afterwards, only hidden for modes 0 and 2. Its tap calls whatever onButton holds at that
 * moment.
 */
#include "game/menus/nodes/XJMenuInfoNode.h"

#include <new>

#include "engine/core/base/RefPtr.h"
#include "engine/scene/LayerColor.h"
#include "game/gui/GUIButton.h"
#include "game/gui/GUILabel.h"
#include "game/match/support/GUIUtilities.h"
#include "game/match/support/XJTextKeys.h"
#include "game/match/support/XJUtilities.h"
#include "game/menus/model/XJMenuItem.h"
#include "game/menus/nodes/XJMenuItemNode.h"

XJMenuInfoNode* XJMenuInfoNode::create(const dk::Size& size, float margin) {
    auto node = dk::RefPtr<XJMenuInfoNode>::adopt(new (std::nothrow) XJMenuInfoNode(margin));
    // If initialisation fails, the RefPtr drops the node and null is returned.
    if (!node || !node->initWithSize(size)) return nullptr;
    XJMenuInfoNode* made = node.release();
    made->autorelease();
    return made;
}

bool XJMenuInfoNode::initWithSize(const dk::Size& size) {
    if (!dk::Node::init()) return false;
    setContentSize(size);
    // Black at alpha 150 of 255, behind the texts.
    if (dk::LayerColor* band = dk::LayerColor::create(dk::Color4B(0, 0, 0, 150), size.width, size.height)) {
        band->setPosition(0.0f, 0.0f);
        addChild(band);
    }
    return true;
}

void XJMenuInfoNode::setItem(XJMenuItemNode* itemNode, int groupInfoMode, bool isCurrent) {
    // The entry is stored even when null, and a null entry keeps the previous texts. Modes other
    // than 0 to 3 leave the button as it was.
    itemNode_ = itemNode;
    if (groupInfoMode == 3) {
        setButton(InfoButtonMode::PLAY);
    } else if (groupInfoMode == 1) {
        setButton(isCurrent ? InfoButtonMode::USING : InfoButtonMode::USE);
    } else if ((groupInfoMode == 0 || groupInfoMode == 2) && button_) {
        button_->setVisible(false);
    }
    if (!itemNode) return;
    setTitle(itemNode->getItem()->title);
    setDescription(itemNode->getItem()->description);
}

void XJMenuInfoNode::setButton(InfoButtonMode mode) {
    const dk::Size& size = getContentSize();
    if (!button_) {
        // Sized once, by its first text.
        button_ = GUIButton::create(XJUtilities::localize(XJTextKeys::Buy, true), GUIButton::State::METAL,
                                    GUIUtilities::FONT_SIZE_200);
        if (!button_) return;
        // The callback copies onButton when tapped, so onButton can be set or changed after the
        // button exists.
        button_->setCallback([this] {
            if (auto action = onButton) action();
        });
        button_->setAnchorPoint(dk::Vec2(1.0f, 0.5f));
        // The button's right edge sits one margin in from the panel's right, vertically centred.
        button_->setPosition(size.width - margin_, size.height * 0.5f);
        addChild(button_);
    }
    button_->setVisible(true);
    switch (mode) {
        case InfoButtonMode::USE:
            button_->setText(XJUtilities::localize(XJTextKeys::button_use, true));
            button_->setState(GUIButton::State::NOTED);
            break;
        case InfoButtonMode::USING:
            button_->setText(XJUtilities::localize(XJTextKeys::button_using, true));
            button_->setState(GUIButton::State::DISABLED);
            break;
        case InfoButtonMode::PLAY:
            button_->setText(XJUtilities::localize(XJTextKeys::Play, true));
            button_->setState(GUIButton::State::NOTED);
            break;
    }
}

void XJMenuInfoNode::setTitle(const std::string& text) {
    // Unchanged text keeps the label; any other text replaces it.
    if (titleLabel_ && titleLabel_->getString() == text) return;
    if (titleLabel_) titleLabel_->removeFromParent(true);
    titleLabel_ = nullptr;
    const dk::Size& size = getContentSize();
    GUILabel::Options options;
    options.maxSize = dk::Size(0.0f, 0.5f * size.height);
    options.color = GUIUtilities::COLOR_CYAN;
    // The title may take up to half the panel's height and sits in its upper part.
    titleLabel_ = GUILabel::create(text, options, GUIUtilities::FONT_SIZE_125 + 5.0f);
    if (!titleLabel_) return;
    titleLabel_->setAnchorPoint(dk::Vec2(0.0f, 0.5f));
    titleLabel_->setPosition(0.5f * margin_, 0.75f * size.height);
    addChild(titleLabel_);
}

void XJMenuInfoNode::setDescription(const std::string& text) {
    // Unchanged text keeps the label; any other text replaces it.
    if (descriptionLabel_ && descriptionLabel_->getString() == text) return;
    if (descriptionLabel_) descriptionLabel_->removeFromParent(true);
    descriptionLabel_ = nullptr;
    const dk::Size& size = getContentSize();
    float extra = 0.0f;
    if (button_) {
        // Room kept clear for the button. Since its right edge sits one margin in, this is 1.5
        // margins plus its width, and it counts even while the button is hidden. Width 600, margin
        // 20 and a 120-wide button leave 430 for the text.
        extra = 0.5f * margin_ + (size.width - button_->getPositionX()) + button_->getContentSize().width;
    }
    GUILabel::Options options;
    options.dimensions = dk::Size(size.width - margin_ - extra, 0.6f * size.height);
    descriptionLabel_ = GUILabel::create(text, options, GUIUtilities::FONT_SIZE_125);
    if (!descriptionLabel_) return;
    descriptionLabel_->setAnchorPoint(dk::Vec2(0.0f, 0.5f));
    descriptionLabel_->setPosition(0.5f * margin_, 0.3f * size.height);
    addChild(descriptionLabel_);
}
