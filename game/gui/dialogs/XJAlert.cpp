/*
 * Builds a modal alert on XJDialog: initWithTitle lays out a light box with a title and an
 * optional message, addButton appends buttons right to left along the box's bottom, and show lifts
 * the message clear of the button row before the dialog appears. Each button's callback and text
 * are stored by index in callbacks_ and buttonTexts_; pressButton plays the alert sound, runs the
 * callback, then closes the dialog with that index. showAlert chains these calls in the needed
 * order: init, dismiss handler, Accept button, show.
 */
#include "game/gui/dialogs/XJAlert.h"

#include <new>

#include "engine/core/base/Log.h"
#include "engine/core/base/RefPtr.h"
#include "engine/scene/LayerColor.h"
#include "game/gui/GUILabel.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/support/GUIUtilities.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/support/XJTextKeys.h"
#include "game/match/support/XJUtilities.h"

namespace {

const dk::Color4B kBoxColor(221, 221, 221, 240);
// The message starts a little below the title's baseline.
constexpr float kMessageDrop = 3.6f;

}  // namespace

XJAlert* XJAlert::create() {
    auto alert = dk::RefPtr<XJAlert>::adopt(new (std::nothrow) XJAlert());
    if (!alert) return nullptr;
    XJAlert* made = alert.release();
    made->autorelease();
    return made;
}

void XJAlert::showAlert(const std::string& title, const std::string& message, std::function<void(int)> dismiss,
                        bool animated, dk::Node* parent) {
    // Held by a RefPtr for the length of the calls that follow.
    dk::RefPtr<XJAlert> alert(create());
    if (!alert) return;
    alert->initWithTitle(title, message);
    alert->onDismiss = std::move(dismiss);
    alert->addAcceptButton();
    alert->show(animated, parent);
}

bool XJAlert::initWithTitle(const std::string& title, const std::string& message) {
    title_ = title;
    message_ = message;
    if (!XJDialog::init()) return false;
    const bool withMessage = !message.empty();
    const dk::Size visible = VisibleRect::getRect().size;
    // With a message the box takes 85% of the visible size on each axis, without one 80%; e.g.
    // 1000×600 visible gives 850×510 or 800×480.
    const dk::Size boxSize = visible * (withMessage ? 0.85f : 0.8f);

    dk::Node* box = dk::Node::create();
    if (!box) return false;
    box->setContentSize(boxSize);
    box->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
    const dk::Size& own = getContentSize();
    box->setPosition(XJUtilities::subtractVisibleOrigin(dk::Vec2(own.width / 2.0f, own.height / 2.0f)));
    addChild(box);
    box_ = box;
    if (dk::LayerColor* back = dk::LayerColor::create(kBoxColor, boxSize.width, boxSize.height)) box->addChild(back);

    GUILabel::Options titleOptions;
    // The title wraps within 65% of the box width and 20% of its height, starting 20% in and 60%
    // up.
    titleOptions.dimensions = dk::Size(0.65f * boxSize.width, 0.2f * boxSize.height);
    titleOptions.shadow = false;
    titleOptions.color = dk::Color3B(0, 0, 0);
    titleLabel_ = GUILabel::create(title, titleOptions, 1.1f * GUIUtilities::FONT_SIZE_250);
    if (!titleLabel_) {
        dk::log("XJAlert: no label font; the alert shows no text");
        return false;
    }
    titleLabel_->setAnchorPoint(dk::Vec2(0.0f, 0.0f));
    titleLabel_->setPosition(0.2f * boxSize.width, 0.6f * boxSize.height);
    box->addChild(titleLabel_);

    if (withMessage) {
        GUILabel::Options messageOptions;
        messageOptions.dimensions = dk::Size(0.6f * boxSize.width, 0.6f * boxSize.height);
        messageOptions.hAlign = dk::TextHAlignment::LEFT;
        messageOptions.vAlign = dk::TextVAlignment::TOP;
        messageOptions.color = GUIUtilities::COLOR_GREY_141;
        messageOptions.shadow = false;
        messageLabel_ = GUILabel::create(message, messageOptions, GUIUtilities::FONT_SIZE_250);
        if (!messageLabel_) {
            dk::log("XJAlert: no label font; the alert shows no message");
            return false;
        }
        messageLabel_->setAnchorPoint(dk::Vec2(0.0f, 1.0f));
        // Top-left anchored just kMessageDrop below the title's bottom-left corner, both at 20% of
        // the box width.
        messageLabel_->setPosition(0.2f * boxSize.width, 0.6f * boxSize.height - kMessageDrop);
        box->addChild(messageLabel_);
    } else {
        titleLabel_->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
        titleLabel_->setPosition(boxSize.width / 2.0f, boxSize.height / 2.0f);
        // Centred in its box too, or a short title would sit off to the left of the centred box.
        titleLabel_->setHorizontalAlignment(dk::TextHAlignment::CENTER);
    }
    return true;
}

void XJAlert::addButton(const std::string& text, std::function<void()> callback) {
    // The answer is kept even when the button cannot be drawn, so the index still means the same.
    const int index = static_cast<int>(callbacks_.size());
    callbacks_.push_back(std::move(callback));
    buttonTexts_.push_back(text);
    GUIButton* button = box_ ? GUIButton::create(text, GUIButton::State::METAL, GUIUtilities::FONT_SIZE_200) : nullptr;
    if (!button) {
        dk::log("XJAlert: button %d cannot be drawn", index);
        return;
    }
    button->setAnchorPoint(dk::Vec2(1.0f, 0.0f));
    // Each new button's right edge sits kButtonGap left of the previous button's scaled left edge,
    // so buttons fill the bottom row right to left; the first sits kButtonGap in from the box's
    // bottom-right corner.
    if (GUIButton* previous = buttons_.back()) {
        const float left = previous->getPositionX() - previous->getContentSize().width * previous->getScaleX();
        button->setPosition(left - kButtonGap, kButtonGap);
    } else {
        button->setPosition(box_->getContentSize().width - kButtonGap, kButtonGap);
    }
    // The index, not the button, is captured, so a tap maps to the same callbacks_ slot even if an
    // earlier button was not drawn.
    button->setCallback([this, index] { pressButton(index); });
    buttons_.pushBack(button);
    box_->addChild(button);
}

void XJAlert::pressButton(int index) {
    if (index < 0 || index >= static_cast<int>(callbacks_.size())) return;
    // A tap that arrives after the alert was closed (the back key in the same frame, or during
    // the fade-out) must not act on an answer already given.
    if (isClosing()) return;
    // The callback may end the screen that holds the alert.
    dk::RefPtr<XJAlert> self(this);
    XJSoundManager::getInstance()->playAlertButtonSound();
    // A null callback, as the four add...Button helpers pass, still plays the sound and closes
    // with the index.
    if (auto callback = callbacks_[static_cast<std::size_t>(index)]) callback();
    close(true, index);
}

void XJAlert::addAcceptButton() { addButton(XJUtilities::localize(XJTextKeys::Accept, true), nullptr); }

void XJAlert::addRetryButton() { addButton(XJUtilities::localize(XJTextKeys::Retry, true), nullptr); }

void XJAlert::addExitButton() { addButton(XJUtilities::localize(XJTextKeys::Exit, true), nullptr); }

void XJAlert::addCancelButton() { addButton(XJUtilities::localize(XJTextKeys::Cancel, true), nullptr); }

void XJAlert::show(bool animated, dk::Node* parent) {
    float rowTop = kButtonGap;
    // rowTop is the top of the button row plus a gap; every button sits at y kButtonGap, so the
    // rightmost one's scaled height gives the row's top.
    if (GUIButton* first = buttons_.front())
        rowTop = first->getContentSize().height * first->getScaleY() + first->getPositionY() + kButtonGap;
    if (messageLabel_) {
        const float height = messageLabel_->getContentSize().height * messageLabel_->getScaleY();
        const float bottom = messageLabel_->getPositionY() - messageLabel_->getAnchorPoint().y * height;
        const float top = bottom + height;
        // Worked case: a message of height 100 anchored at its top at y 150 has its bottom at 50;
        // with a row top of 70 it is re-anchored at its bottom to y 70, so it rises by 20 and the
        // title rises by the same 20.
        if (bottom < rowTop) {
            messageLabel_->setAnchorPoint(dk::Vec2(0.0f, 0.0f));
            messageLabel_->setPositionY(rowTop);
            // The title keeps its distance to the message's top edge.
            titleLabel_->setPositionY(titleLabel_->getPositionY() + (rowTop + height - top));
        }
    }
    XJDialog::show(animated, parent);
}
