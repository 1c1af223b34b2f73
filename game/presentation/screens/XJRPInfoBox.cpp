/*
 * Builds one box's layers in init; their add order sets the drawing order. The rounded rectangle
 * comes first, then the optional colour, the optional frame and the value and caption labels,
 * while the cover sits above all of them at kCoverZ. A covered box starts invisible, and startAnim
 * later shows it and fades the cover away. valueText and valueFontSize are static so the same
 * formatting is available outside a box.
 */
#include "game/presentation/screens/XJRPInfoBox.h"

#include <new>

#include "engine/core/base/RefPtr.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/FadeActions.h"
#include "engine/scene/actions/RemoveSelf.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/actions/Show.h"
#include "engine/widgets/Scale9Sprite.h"
#include "game/gui/GUILabel.h"
#include "game/match/support/GUIUtilities.h"
#include "varko/utils/Text.h"

namespace {

constexpr int kCoverZ = 10;

// Zero insets make the whole image stretch to the box size. A null result means the frame is
// missing, and callers then skip it.
dk::ui::Scale9Sprite* frameSprite(const std::string& frame, const dk::Size& size) {
    dk::ui::Scale9Sprite* sprite = dk::ui::Scale9Sprite::createWithSpriteFrameName(frame);
    if (sprite == nullptr) return nullptr;
    sprite->setInsetLeft(0.0f);
    sprite->setInsetTop(0.0f);
    sprite->setInsetRight(0.0f);
    sprite->setInsetBottom(0.0f);
    sprite->setContentSize(size);
    sprite->setAnchorPoint(dk::Vec2(0.0f, 0.0f));
    sprite->setPosition(dk::Vec2(0.0f, 0.0f));
    return sprite;
}

}  // namespace

XJRPInfoBox* XJRPInfoBox::create(const Options& options) {
    auto box = dk::RefPtr<XJRPInfoBox>::adopt(new (std::nothrow) XJRPInfoBox());
    if (!box || !box->init(options)) return nullptr;
    XJRPInfoBox* made = box.release();
    made->autorelease();
    return made;
}

std::string XJRPInfoBox::valueText(int value, int format) {
    // For example 87 with format 2 gives "87%" with no grouping.
    if (format == 2) return std::to_string(value) + "%";
    return varko::formatNumber(value);
}

float XJRPInfoBox::valueFontSize(int format) {
    // Format 0 (the score) is drawn 10 points larger than the other formats.
    return format == 0 ? GUIUtilities::FONT_SIZE_300 + 10.0f : GUIUtilities::FONT_SIZE_300;
}

bool XJRPInfoBox::init(const Options& options) {
    if (!dk::Node::init()) return false;
    const dk::Size size = options.size;
    setContentSize(size);
    if (options.covered) {
        // cover_ holds its own reference besides being a child, so the fade in startAnim can keep
        // it alive.
        cover_ = dk::RefPtr<dk::LayerColor>(
            dk::LayerColor::create(dk::Color4B(255, 255, 255, 255), size.width, size.height));
        if (!cover_) return false;
        cover_->setPosition(dk::Vec2(0.0f, 0.0f));
        addChild(cover_.get(), kCoverZ);
    }
    if (dk::ui::Scale9Sprite* rect = frameSprite(kRectFrame, size)) addChild(rect);
    if (options.background.a != 0) {
        dk::LayerColor* background = dk::LayerColor::create(options.background, size.width, size.height);
        if (background != nullptr) {
            background->setPosition(dk::Vec2(0.0f, 0.0f));
            addChild(background);
        }
    }
    if (!options.frame.empty()) {
        if (dk::ui::Scale9Sprite* frame = frameSprite(options.frame, size)) addChild(frame);
    }
    // With no title, no label is made and both label pointers stay null.
    if (!options.title.empty()) {
        GUILabel::Options valueOptions;
        valueOptions.shadow = false;
        valueLabel_ =
            GUILabel::create(valueText(options.value, options.format), valueOptions, valueFontSize(options.format));
        if (valueLabel_ == nullptr) return false;
        valueLabel_->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
        valueLabel_->setPosition(dk::Vec2(size.width / 2.0f, 0.4f * size.height));
        addChild(valueLabel_);

        GUILabel::Options captionOptions;
        captionOptions.shadow = false;
        captionOptions.dimensions = dk::Size(0.9f * size.width, 0.3f * size.height);
        captionOptions.hAlign = dk::TextHAlignment::CENTER;
        captionLabel_ = GUILabel::create(options.title, captionOptions, GUIUtilities::FONT_SIZE_BASE);
        if (captionLabel_ == nullptr) return false;
        captionLabel_->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
        // The caption is centred above the value by 0.55 of the value label's height. For example
        // a 200-tall box with a 60-tall value puts the value at y = 80 and the caption at y = 113.
        captionLabel_->setPosition(
            dk::Vec2(size.width / 2.0f, valueLabel_->getPositionY() + 0.55f * valueLabel_->getContentSize().height));
        addChild(captionLabel_);
    }
    // Covered boxes stay hidden until the Show in startAnim.
    setVisible(!options.covered);
    return true;
}

void XJRPInfoBox::startAnim(float delay) {
    dk::FiniteTimeAction* uncover = nullptr;
    if (cover_) {
        // The lambda captures a RefPtr copy rather than this, so the cover survives its fade even
        // if the box is removed first.
        dk::RefPtr<dk::LayerColor> cover = cover_;
        uncover = dk::CallFunc::create([cover] {
            cover->runAction(
                dk::Sequence::create(dk::FadeOut::create(kCoverFade), dk::RemoveSelf::create(true), nullptr));
        });
    }
    // When there is no cover, uncover is null and ends the argument list early, so only the delay
    // and the Show run.
    runAction(dk::Sequence::create(dk::DelayTime::create(delay), dk::Show::create(), uncover, nullptr));
}
