/*
 * Wraps one engine TrueType label in a node whose content size tracks that label. init builds the
 * inner label in the label font and applies the colour, a fixed text box and any maximum size. It
 * then anchors the inner label at the node's lower-left corner. updateSize, run after init and
 * after each setString, copies the label's size out. Colour, opacity and the disabled grey go to
 * the inner label, not to the node.
 */
#include "game/gui/GUILabel.h"

#include <cmath>
#include <new>

#include "engine/text/TrueTypeConfig.h"
#include "game/match/support/XJUtilities.h"

GUILabel* GUILabel::create(const std::string& text, const Options& options, float fontSize) {
    auto* label = new (std::nothrow) GUILabel();
    if (label && label->init(text, options, fontSize)) {
        label->setAnchorPoint(dk::Vec2(0.0f, 1.0f));
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

// The shadow falls one point right and a tenth of the font size down, rounded down: font 25 gives
// (1, -2).
dk::Size GUILabel::shadowOffset(float fontSize) { return dk::Size(1.0f, -std::floor(0.1f * fontSize)); }

bool GUILabel::init(const std::string& text, const Options& options, float fontSize) {
    if (!dk::Node::init()) return false;
    dk::TrueTypeConfig config;
    config.fontFilePath = XJUtilities::getLabelFontFile();
    // The font size is floored, so 17.8 becomes 17; the shadow offset still uses the size as
    // passed.
    config.fontSize = std::floor(fontSize);
    config.glyphs = dk::GlyphSet::ON_DEMAND;
    dk::Label* label = dk::Label::createWithFontConfig(config, text, dk::TextHAlignment::LEFT, 0);
    if (!label) return false;

    if (options.color != dk::Color3B(255, 255, 255)) label->setColor(options.color);
    if (options.dimensions.width > 0.0f || options.dimensions.height > 0.0f) {
        label->setOverflowMode(options.overflow);
        // Each call sets one axis and keeps the label's current value for the other.
        label->setAlignment(options.hAlign, label->getVerticalAlignment());
        label->setAlignment(label->getHorizontalAlignment(), options.vAlign);
        label->setDimensions(options.dimensions.width, options.dimensions.height);
    }
    const dk::Size natural = label->getContentSize();
    const dk::Size& most = options.maxSize;
    const bool tooWide = most.width > 0.0f && natural.width > most.width;
    const bool tooTall = most.height > 0.0f && natural.height > most.height;
    if (tooWide || tooTall) {
        label->setOverflowMode(dk::LabelOverflow::SHRINK);
        // An unset side of maxSize takes the natural size: text 300 x 40 with maxSize 200 x 0
        // becomes a 200 x 40 box that shrinks the text.
        if (most.width > 0.0f && most.height > 0.0f)
            label->setDimensions(most.width, most.height);
        else if (most.width > 0.0f)
            label->setDimensions(most.width, natural.height);
        else
            label->setDimensions(natural.width, most.height);
    }
    label->setAnchorPoint(dk::Vec2(0.0f, 0.0f));
    if (options.shadow) label->enableShadow(shadowColor(), shadowOffset(fontSize), 0);

    label_ = label;
    updateSize();
    addChild(label);
    return true;
}

void GUILabel::setString(const std::string& text) {
    if (!label_) return;
    label_->setString(text);
    updateSize();
}

std::string GUILabel::getString() const { return label_ ? label_->getString() : std::string(); }

void GUILabel::setHorizontalAlignment(dk::TextHAlignment alignment) {
    if (label_) label_->setAlignment(alignment, label_->getVerticalAlignment());
}

void GUILabel::setEnabled(bool enabled) {
    // Repeating the current state returns early, so disabling twice cannot overwrite the saved
    // colour with the grey.
    if (enabled == enabled_ || !label_) return;
    enabled_ = enabled;
    if (!enabled) {
        savedColor_ = label_->getColor();
        label_->setColor(dk::Color3B(222, 222, 222));
    } else {
        label_->setColor(savedColor_);
    }
}

void GUILabel::updateSize() {
    if (!label_) return;
    const dk::Size& size = label_->getContentSize();
    setContentSize(dk::Size(size.width * label_->getScaleX(), size.height));
    label_->setPosition(0.0f, 0.0f);
}

void GUILabel::setOpacity(std::uint8_t opacity) {
    if (label_) label_->setOpacity(opacity);
}

void GUILabel::setColor(const dk::Color3B& color) {
    if (label_) label_->setColor(color);
}
