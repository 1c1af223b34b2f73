/*
 * Stacks centred on and off sprites in a node sized to the on picture and keeps isOn_ matching the
 * visible one. A click flips the state, updates the pictures and calls onChange with the new
 * value; setOn uses the same show step without it. init fails unless both frames load.
 */
#include "game/gui/GUISwitch.h"

#include <new>

#include "engine/scene/sprites/Sprite.h"
#include "game/match/support/GUIUtilities.h"

GUISwitch* GUISwitch::create() {
    auto* control = new (std::nothrow) GUISwitch();
    if (control && control->init()) {
        control->autorelease();
        return control;
    }
    delete control;
    return nullptr;
}

bool GUISwitch::init() {
    if (!dk::Node::init()) return false;
    onSprite_ = dk::Sprite::createWithSpriteFrameName("gui_switch_on.png");
    offSprite_ = dk::Sprite::createWithSpriteFrameName("gui_switch_off.png");
    if (!onSprite_ || !offSprite_) return false;
    const dk::Size size = onSprite_->getContentSize();
    setContentSize(size);
    for (dk::Sprite* sprite : {onSprite_, offSprite_}) {
        sprite->setPosition(size.width / 2.0f, size.height / 2.0f);
        addChild(sprite);
    }
    show(true);
    isOn_ = true;
    GUIUtilities::addClickCallback(
        this,
        [this] {
            // State and pictures change before onChange runs, so an owner reading isOn() inside it
            // sees the new value.
            const bool on = !isOn_;
            show(on);
            isOn_ = on;
            if (onChange) {
                // The owner may replace its function while it runs.
                auto tell = onChange;
                tell(on);
            }
        },
        dk::Size(0.0f, 0.0f));
    return true;
}

void GUISwitch::setOn(bool on) {
    show(on);
    isOn_ = on;
}

void GUISwitch::show(bool on) {
    onSprite_->setVisible(on);
    offSprite_->setVisible(!on);
}
