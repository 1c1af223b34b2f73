/*
 * Builds the versus screen's header node: a translucent black band filling the given size, a back
 * button at its left edge, a right button at its right edge and a title in the centre. create
 * allocates the node and runs init. It returns an autoreleased node, or null when allocation or
 * any step of init fails. Each button forwards its taps to the matching callback from the options.
 */
#include "game/presentation/screens/XJVersusHeaderStandIn.h"

#include <new>

#include "engine/core/base/RefPtr.h"
#include "engine/scene/LayerColor.h"
#include "game/gui/GUIButton.h"
#include "game/gui/GUILabel.h"
#include "game/gui/GUIUtilities.h"

XJVersusHeaderStandIn* XJVersusHeaderStandIn::create(const dk::Size& size, const Options& options, float height) {
    // The RefPtr owns the node until init succeeds, so a failed init frees it; release then hands
    // the reference to the autorelease pool.
    auto header = dk::RefPtr<XJVersusHeaderStandIn>::adopt(new (std::nothrow) XJVersusHeaderStandIn());
    if (!header || !header->init(size, options, height)) return nullptr;
    XJVersusHeaderStandIn* made = header.release();
    made->autorelease();
    return made;
}

bool XJVersusHeaderStandIn::init(const dk::Size& size, const Options& options, float height) {
    if (!dk::Node::init()) return false;
    setContentSize(size);
    dk::LayerColor* band = dk::LayerColor::create(dk::Color4B(0, 0, 0, 150), size.width, size.height);
    if (band == nullptr) return false;
    addChild(band);

    // Buttons sized round their texts, the font following the bar's height.
    const float middle = size.height / 2.0f;
    // height is the button bar's height inside the band. The margin centres that bar vertically
    // and also insets the buttons from the sides: a band 100 high with a bar 60 high gives a
    // margin of 20.
    const float margin = (size.height - height) / 2.0f;
    // The font is 55% of the bar height, passed through roundPreset: 0.55 * 60 = 33 before
    // rounding.
    const float fontSize = GUIUtilities::roundPreset(0.55 * height);
    backButton_ = GUIButton::create("< " + options.backText, GUIButton::State::NOTED, fontSize);
    rightButton_ = GUIButton::create(options.rightText, GUIButton::State::NOTED, fontSize);
    title_ = GUILabel::create(options.title, GUILabel::Options(), GUIUtilities::FONT_SIZE_165 + 5.0f);
    if (backButton_ == nullptr || rightButton_ == nullptr || title_ == nullptr) return false;
    backButton_->setAnchorPoint(dk::Vec2(0.0f, 0.5f));
    backButton_->setPosition(dk::Vec2(margin, middle));
    // The callback is copied into the lambda, so the button no longer depends on the options after
    // init; an empty callback makes the tap do nothing.
    const std::function<void()> back = options.backCallback;
    backButton_->setCallback([back] {
        if (back) back();
    });
    addChild(backButton_, 1);
    rightButton_->setAnchorPoint(dk::Vec2(1.0f, 0.5f));
    rightButton_->setPosition(dk::Vec2(size.width - margin, middle));
    const std::function<void()> right = options.rightCallback;
    rightButton_->setCallback([right] {
        if (right) right();
    });
    addChild(rightButton_, 1);
    title_->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
    title_->setPosition(dk::Vec2(size.width / 2.0f, middle));
    addChild(title_, 1);
    return true;
}
