/*
 * Builds an image button from nodes the caller supplies; the constructor adopts them as children,
 * centred in a node sized like the normal one. The touch listener swaps the two nodes through
 * showPressed while a press is inside. It runs the public callback when a press ends inside, and
 * enabled_ only gates the start of a press.
 */
#include "game/gui/GUIImageButton.h"

#include <algorithm>
#include <new>

#include "engine/core/Director.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerTouchOneByOne.h"
#include "game/match/support/GUIUtilities.h"

GUIImageButton* GUIImageButton::create(dk::Node* normal, dk::Node* pressed) {
    // The constructor reads the normal node's size, so a null node is refused before construction.
    if (!normal) return nullptr;
    auto* button = new (std::nothrow) GUIImageButton(normal, pressed);
    if (!button) return nullptr;
    button->autorelease();
    return button;
}

GUIImageButton::GUIImageButton(dk::Node* normal, dk::Node* pressed) : normalNode_(normal), pressedNode_(pressed) {
    const dk::Size size = normal->getContentSize();
    setContentSize(size);
    normal->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
    normal->setPosition(size.width / 2.0f, size.height / 2.0f);
    addChild(normal);
    if (pressed) {
        // The pressed node copies the normal node's anchor and position so that the two overlap
        // exactly.
        pressed->setAnchorPoint(normal->getAnchorPoint());
        pressed->setPosition(normal->getPosition());
        addChild(pressed);
        pressed->setVisible(false);
    }

    auto* listener = dk::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](dk::Touch* touch, dk::Event*) {
        if (!enabled_ || !GUIUtilities::canTakeTouch(this) || !GUIUtilities::isTouchInside(this, touch)) return false;
        showPressed(true);
        return true;
    };
    listener->onTouchMoved = [this](dk::Touch* touch, dk::Event*) {
        showPressed(GUIUtilities::isTouchInside(this, touch));
    };
    listener->onTouchEnded = [this](dk::Touch* touch, dk::Event*) {
        showPressed(false);
        if (callback && GUIUtilities::isTouchInside(this, touch)) {
            // The callback may replace itself or drop the button.
            auto run = callback;
            run();
        }
    };
    listener->onTouchCancelled = [this](dk::Touch*, dk::Event*) { showPressed(false); };
    getEventDispatcher()->addListenerForNode(listener, this);
}

void GUIImageButton::showPressed(bool pressed) {
    // Without a pressed node, the normal node stays shown the whole time.
    if (!pressedNode_) return;
    pressedNode_->setVisible(pressed);
    normalNode_->setVisible(!pressed);
}

void GUIImageButton::fitIconSize() {
    const float height = getContentSize().height;
    if (height <= 0.0f) return;
    const float winHeight = dk::Director::getInstance()->getWinSize().height;
    // Example: a 320-point-high window at density scale 1 wants min(32, 40) = 32, so a 64-high
    // button is scaled by 0.5.
    const float wanted = std::min(0.1f * winHeight, 40.0f * GUIUtilities::getDensityScale());
    setScale(wanted / height);
}
