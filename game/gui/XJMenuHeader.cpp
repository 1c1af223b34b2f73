/*
 * Builds a header of the given size on a translucent black band, then up to three labels chosen by
 * its Options: a back button at the left margin, a right button ending at the right margin and a
 * centred title. Taps route to backPressed and nextPressed, which call the configured functions
 * through local copies and then play a sound through XJMenuSounds; triggerBack follows the back
 * path for the back key. The header keeps its own Options copy.
 */
#include "game/gui/XJMenuHeader.h"

#include <new>
#include <utility>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/actions/Repeat.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/ScaleActions.h"
#include "engine/scene/actions/Sequence.h"
#include "game/gui/GUILabel.h"
#include "game/gui/XJMenuSounds.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/support/GUIUtilities.h"
#include "game/match/support/XJTextKeys.h"
#include "game/match/support/XJUtilities.h"

namespace {

constexpr float kPulseTime = 0.5f;
constexpr float kPulseScale = 1.1f;

// Scales up to 1.1 over half a second and back to 1 over another half, one second per beat; each
// call builds a fresh sequence.
dk::Sequence* pulse() {
    return dk::Sequence::create(dk::ScaleTo::create(kPulseTime, kPulseScale), dk::ScaleTo::create(kPulseTime, 1.0f),
                                nullptr);
}

}  // namespace

XJMenuHeader* XJMenuHeader::create(const dk::Size& size, const Options& options, float margin) {
    // The RefPtr holds the node while it is built; release hands it over before autorelease.
    auto header = dk::RefPtr<XJMenuHeader>::adopt(new (std::nothrow) XJMenuHeader(options));
    if (!header || !header->initWithSize(size, margin)) return nullptr;
    XJMenuHeader* made = header.release();
    made->autorelease();
    return made;
}

XJMenuHeader::XJMenuHeader(Options options) : options_(std::move(options)) {}

bool XJMenuHeader::initWithSize(const dk::Size& size, float margin) {
    if (!dk::Node::init()) return false;
    setContentSize(size);
    if (dk::LayerColor* band = dk::LayerColor::create(dk::Color4B(0, 0, 0, 150), size.width, size.height)) {
        addChild(band);
    }

    GUILabel::Options buttonStyle;
    buttonStyle.dimensions = dk::Size(0.0f, size.height);
    const float buttonFont = GUIUtilities::FONT_SIZE_165;

    // A non-empty backText shows the button even when showBack is false.
    if (options_.showBack || !options_.backText.empty()) {
        const std::string text =
            options_.backText.empty() ? XJUtilities::localize(XJTextKeys::Back, true) : options_.backText;
        backLabel_ = GUILabel::create("< " + text, buttonStyle, buttonFont);
        if (backLabel_) {
            backLabel_->setAnchorPoint(dk::Vec2(0.0f, 0.5f));
            backLabel_->setPosition(margin, size.height * 0.5f);
            addChild(backLabel_);
            // The tap area is the label width plus a margin on each side and the full band height,
            // wider than the text alone.
            GUIUtilities::addClickCallback(
                backLabel_, [this] { backPressed(); },
                dk::Size(2.0f * margin + backLabel_->getContentSize().width, size.height));
        }
    }

    if (options_.showNext || !options_.nextText.empty()) {
        std::string text =
            options_.nextText.empty() ? XJUtilities::localize(XJTextKeys::Next, true) : options_.nextText;
        if (options_.nextArrow) text += " >";
        GUILabel::Options style = buttonStyle;
        float font = buttonFont;
        if (options_.highlightNext) {
            style.color = GUIUtilities::COLOR_CREAM;
            font += 1.0f;
        }
        nextLabel_ = GUILabel::create(text, style, font);
        if (nextLabel_) {
            const float width = nextLabel_->getContentSize().width;
            nextLabel_->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
            // The centre sits half the width in from the right margin, so the label's right edge
            // lands exactly margin from the header's right edge.
            nextLabel_->setPosition(size.width - width * 0.5f - margin, size.height * 0.5f);
            addChild(nextLabel_);
            GUIUtilities::addClickCallback(
                nextLabel_, [this] { nextPressed(); }, dk::Size(2.0f * margin + width, size.height));
            // highlightNext wins over nextArrow: two one-second pulses instead of the endless one.
            if (options_.highlightNext) {
                nextLabel_->runAction(dk::Repeat::create(pulse(), 2));
            } else if (options_.nextArrow) {
                nextLabel_->runAction(dk::RepeatForever::create(pulse()));
            }
        }
    }

    if (!options_.title.empty() && !options_.highlightNext) {
        GUILabel::Options style;
        style.color = GUIUtilities::COLOR_CYAN;
        titleLabel_ = GUILabel::create(options_.title, style, GUIUtilities::FONT_SIZE_165);
        if (titleLabel_) {
            titleLabel_->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
            titleLabel_->setPosition(size.width * 0.5f, size.height * 0.5f);
            addChild(titleLabel_);
        }
    }
    return true;
}

// The actions run on copies: one may close the menu that holds this header.
void XJMenuHeader::backPressed() {
    if (auto onBack = options_.onBack) onBack(this);
    XJMenuSounds::get()->playBackSound();
}

void XJMenuHeader::nextPressed() {
    // The menu's page groups hear the tap before onNext, which may close the menu.
    if (auto pagesNext = onPagesNext) pagesNext();
    if (auto onNext = options_.onNext) onNext(this);
    XJMenuSounds::get()->playNextSound();
}

void XJMenuHeader::triggerBack() {
    // Unlike backPressed, no sound plays when onBack is empty.
    auto onBack = options_.onBack;
    if (!onBack) return;
    onBack(this);
    XJMenuSounds::get()->playBackSound();
}
