/*
 * Builds the game's text buttons in three flavours and wires their touch handling. Each create
 * goes through make, which allocates, runs the matching init and autoreleases the button or
 * deletes it. Every init sets the content size before calling initBackground, because the
 * background is sized from the content size. initBackground also records the state and registers
 * the touch listener whose handlers drive setHighlighted and the click callback. setState later
 * swaps only the background, and setHighlighted lazily adds a second, pressed-look background
 * shown in place of the normal one.
 */
#include "game/gui/GUIButton.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerTouchOneByOne.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/widgets/Scale9Sprite.h"
#include "game/gui/XJScreenResourceNames.h"
#include "game/match/support/GUIUtilities.h"

template <class Init>
GUIButton* GUIButton::make(Init init) {
    auto* button = new (std::nothrow) GUIButton();
    if (button && init(button)) {
        button->autorelease();
        return button;
    }
    delete button;
    return nullptr;
}

GUIButton* GUIButton::create(const std::string& text, State state, float fontSize) {
    return make([&](GUIButton* b) { return b->init(text, state, fontSize); });
}

GUIButton* GUIButton::create(const std::string& text, const dk::Size& size) {
    return make([&](GUIButton* b) { return b->initWithSize(text, size); });
}

GUIButton* GUIButton::createVideoButton(const std::string& text, const dk::Size& size, bool withIcon, bool flat) {
    return make([&](GUIButton* b) { return b->initVideoButton(text, size, withIcon, flat); });
}

dk::Size GUIButton::sizeForLabel(const dk::Size& label) {
    // In double: 1.45 x 20 must stay 29, not become a hair more and round up.
    const double lh = label.height;
    // Example: a 100 x 20 label gives height ceil(20 + 29) = 49 and width ceil(max(171.5, 149)) =
    // 172.
    const double height = std::ceil(lh + 1.45 * lh);
    const double width = std::ceil(std::max(3.5 * height, height + double(label.width)));
    return dk::Size(float(width), float(height));
}

dk::ui::Scale9Sprite* GUIButton::createBackground(State state, const dk::Size& size) {
    // The state's integer value indexes the looks table, so the enum values 0 to 3 must line up
    // with its rows.
    const auto& look = XJScreenResourceNames::kButtonLooks[static_cast<std::size_t>(state)];
    auto* background = dk::ui::Scale9Sprite::createWithSpriteFrameName(
        std::string(look.frame), dk::Rect(look.x, look.y, look.width, look.height));
    if (!background) return nullptr;
    background->setAnchorPoint(dk::Vec2(0.0f, 0.0f));
    background->setContentSize(size);
    background->setPosition(0.0f, 0.0f);
    return background;
}

bool GUIButton::init(const std::string& text, State state, float fontSize) {
    if (!dk::Node::init()) return false;
    label_ = GUILabel::create(text, GUILabel::Options(), fontSize);
    if (!label_) return false;
    // The label has to exist before sizing, since the button's size is derived from its measured
    // content size.
    setContentSize(sizeForLabel(label_->getContentSize()));
    initBackground(state);
    const dk::Size& size = getContentSize();
    label_->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
    label_->setPosition(size.width / 2.0f, size.height / 2.0f);
    addChild(label_, 2);
    return true;
}

bool GUIButton::initWithSize(const std::string& text, const dk::Size& size) {
    if (!dk::Node::init()) return false;
    setContentSize(size);
    initBackground(State::NOTED);
    GUILabel::Options options;
    // The text box is 90% of the button on each side and the font is a fifth of its height: a 200
    // x 50 button gives a 180 x 45 box and font 10.
    options.dimensions = size * 0.9f;
    options.hAlign = dk::TextHAlignment::CENTER;
    options.vAlign = dk::TextVAlignment::CENTER;
    options.shadow = true;
    label_ = GUILabel::create(text, options, 0.2f * size.height);
    if (!label_) return false;
    label_->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
    label_->setPosition(size.width / 2.0f, size.height / 2.0f);
    addChild(label_, 2);
    return true;
}

bool GUIButton::initVideoButton(const std::string& text, const dk::Size& size, bool withIcon, bool flat) {
    if (!dk::Node::init()) return false;
    setContentSize(size);
    initBackground(State::NOTED);
    highlightEnabled_ = !flat;
    // Flat wins over the icon: a flat button hides its background, gets no icon and never
    // highlights.
    const bool icon = withIcon && !flat;
    if (flat) {
        if (background_) background_->setVisible(false);
    } else if (withIcon) {
        if (dk::Sprite* play = dk::Sprite::createWithSpriteFrameName("icon-playVideo.png")) {
            const float own = play->getContentSize().width;
            // Scales the icon to a fifth of the button width; the guard avoids dividing by a
            // zero-width frame.
            if (own > 0.0f) play->setScale(0.2f * size.width / own);
            play->setAnchorPoint(dk::Vec2(0.0f, 0.5f));
            play->setPosition(0.05f * size.width, 0.5f * size.height);
            addChild(play, 2);
        }
    }
    // The text leaves room for the icon when there is one.
    const float k = icon ? 0.65f : 0.95f;
    // Example with a 200 x 50 button and an icon: the icon is 40 wide from x 10, and the 130 x 30
    // label box is centred at x 120, right of the icon; without an icon, a 190 wide box sits at x
    // 100.
    const float p = icon ? 0.6f : 0.5f;
    GUILabel::Options options;
    options.dimensions = dk::Size(k * size.width, 0.6f * size.height);
    options.hAlign = dk::TextHAlignment::CENTER;
    options.vAlign = dk::TextVAlignment::CENTER;
    options.shadow = false;
    options.color = flat ? GUIUtilities::COLOR_GREY_141 : GUIUtilities::COLOR_WHITE;
    label_ = GUILabel::create(text, options, 0.4f * size.height);
    if (!label_) return false;
    label_->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
    label_->setPosition(p * size.width, 0.5f * size.height);
    addChild(label_, 2);
    return true;
}

void GUIButton::initBackground(State state) {
    state_ = state;
    background_ = createBackground(state, getContentSize());
    if (background_) addChild(background_, 1);

    auto* listener = dk::EventListenerTouchOneByOne::create();
    // With swallowing on, a touch this listener accepts is not offered to listeners below it.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](dk::Touch* touch, dk::Event*) {
        // Returning false refuses the touch, so a disabled, blocked or outside press gets no move
        // or end events here.
        if (state_ == State::DISABLED || !GUIUtilities::canTakeTouch(this) || !GUIUtilities::isTouchInside(this, touch))
            return false;
        setHighlighted(true);
        return true;
    };
    listener->onTouchMoved = [this](dk::Touch* touch, dk::Event*) {
        setHighlighted(GUIUtilities::isTouchInside(this, touch));
    };
    listener->onTouchEnded = [this](dk::Touch* touch, dk::Event*) {
        setHighlighted(false);
        if (callback_ && GUIUtilities::isTouchInside(this, touch)) {
            // The callback may replace itself or drop the button.
            auto callback = callback_;
            callback();
        }
    };
    listener->onTouchCancelled = [this](dk::Touch*, dk::Event*) { setHighlighted(false); };
    getEventDispatcher()->addListenerForNode(listener, this);
}

void GUIButton::setState(State state) {
    if (state == state_) return;
    if (background_) background_->removeFromParent(true);
    // The new look is created at the current content size, so the button keeps its size across
    // state changes.
    background_ = createBackground(state, getContentSize());
    if (background_) addChild(background_, 0);
    state_ = state;
}

void GUIButton::setHighlighted(bool on) {
    // Flat video buttons have highlighting off, so their look never changes on a press.
    if (!highlightEnabled_) return;
    if (on) {
        if (!highlightBackground_) {
            highlightBackground_ = createBackground(State::HIGHLIGHTED, getContentSize());
            // If the pressed frame is not loaded, the normal background simply stays visible.
            if (!highlightBackground_) return;
            addChild(highlightBackground_, 0);
        }
        if (background_) background_->setVisible(false);
        highlightBackground_->setVisible(true);
    } else if (highlightBackground_) {
        highlightBackground_->setVisible(false);
        if (background_) background_->setVisible(true);
    }
}

void GUIButton::setText(const std::string& text) {
    if (label_) label_->setString(text);
}
