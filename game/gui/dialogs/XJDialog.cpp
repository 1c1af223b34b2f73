#include "game/gui/dialogs/XJDialog.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerTouchOneByOne.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/actions/FadeActions.h"
#include "engine/scene/actions/RemoveSelf.h"
#include "engine/scene/actions/ScaleActions.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/easing/EaseActions.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/gui/GUIImageButton.h"
#include "game/gui/GUIScene.h"
#include "game/match/support/GUIUtilities.h"
#include "game/match/support/XJUtilities.h"

std::vector<XJDialog*>& XJDialog::stack() {
    static std::vector<XJDialog*> dialogs;
    return dialogs;
}

void XJDialog::removeFromStack(XJDialog* dialog, bool all) {
    auto& dialogs = stack();
    if (all) {
        dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), dialog), dialogs.end());
        return;
    }
    auto it = std::find(dialogs.begin(), dialogs.end(), dialog);
    if (it != dialogs.end()) dialogs.erase(it);
}

XJDialog::~XJDialog() {
    // The stack does not own its dialogs: one destroyed with its scene while still open would
    // otherwise be handed to the next back key.
    removeFromStack(this, true);
}

XJDialog* XJDialog::getTopDialog() { return stack().empty() ? nullptr : stack().back(); }

bool XJDialog::init() {
    if (!dk::Layer::init()) return false;
    setAnchorPoint(dk::Vec2(0.0f, 0.0f));
    setPosition(dk::Vec2(0.0f, 0.0f));
    // Fading the dialog fades everything in it.
    setOpacityCascading(true);
    setColorCascading(true);

    dimLayer_ = dk::LayerColor::create(dk::Color4B(0, 0, 0, 200));
    if (dimLayer_) {
        addChild(dimLayer_);
    } else {
        dk::log("XJDialog: no dim layer");
    }

    auto* listener = dk::EventListenerTouchOneByOne::create();
    if (!listener) return false;
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](dk::Touch* touch, dk::Event*) {
        if (!getParent() || !XJUtilities::isVisibleInTree(this)) return false;
        touchOutside_ = !box_ || !XJUtilities::isPointInside(box_, box_->convertTouchToNodeSpace(touch));
        // Claimed either way: nothing below a dialog takes touches.
        return true;
    };
    listener->onTouchEnded = [this](dk::Touch* touch, dk::Event*) {
        if (!touchOutside_) return;
        if (box_ && XJUtilities::isPointInside(box_, box_->convertTouchToNodeSpace(touch))) return;
        close(true, -1);
    };
    getEventDispatcher()->addListenerForNode(listener, this);
    return true;
}

void XJDialog::show(bool animated, dk::Node* parent) {
    removeFromStack(this, false);
    stack().push_back(this);
    getEventDispatcher()->dispatchCustom(kShownEvent, this);
    if (!parent) {
        dk::Scene* running = dk::Director::getInstance()->getRunningScene();
        if (!running) {
            // Still open, so the back key or its owner can answer it; nothing shows it.
            dk::log("XJDialog::show: no parent and no running scene");
            closing_ = false;
            return;
        }
        // Screens that place their layers at the visible origin already need nothing added.
        auto* screen = dynamic_cast<GUIScene*>(running);
        if (screen && screen->laysOutFromVisibleOrigin()) setPosition(XJUtilities::addVisibleOrigin(getPosition()));
        parent = running;
    }
    closing_ = false;
    // A removal still pending from an earlier close must not take the dialog away again.
    stopAllActions();

    if (getParent() != parent) {
        // Keeps this dialog alive while it changes parents.
        dk::RefPtr<XJDialog> self(this);
        if (getParent()) removeFromParent(false);
        parent->addChild(this, kZOrder);
    }
    // Whatever the subclass put in the box fades with the dialog.
    GUIUtilities::setCascadeOpacityRecursive(this);

    if (!animated) return;
    setOpacity(0);
    runAction(dk::FadeIn::create(kAnimationTime));
    if (box_) {
        const float sx = box_->getScaleX();
        const float sy = box_->getScaleY();
        box_->setScale(0.0f);
        box_->runAction(dk::EaseOut::create(dk::ScaleTo::create(kAnimationTime, sx, sy), kEaseRate));
    }
}

void XJDialog::close(bool animated, int result) {
    if (closing_) return;
    closing_ = true;
    removeFromStack(this, false);

    if (!animated) {
        // May free this dialog: nothing after it.
        removeFromParent(true);
        return;
    }
    // The dismiss callback may let go of the parent and with it of this dialog.
    dk::RefPtr<XJDialog> self(this);
    if (box_) {
        box_->stopAllActions();
        box_->runAction(dk::EaseOut::create(dk::ScaleTo::create(kAnimationTime, 0.0f), kEaseRate));
    }
    stopAllActions();
    runAction(dk::Sequence::create(dk::FadeOut::create(kAnimationTime), dk::RemoveSelf::create(true)));
    if (onDismiss) {
        auto dismiss = onDismiss;
        dismiss(result);
    }
}

void XJDialog::addCloseIcon() {
    if (!box_) return;
    dk::Sprite* icon = dk::Sprite::createWithSpriteFrameName("close.png");
    GUIImageButton* button = GUIImageButton::create(icon, nullptr);
    if (!button) {
        dk::log("XJDialog::addCloseIcon: the sheet frame close.png is not loaded");
        return;
    }
    button->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
    button->setPosition(0.0f, box_->getContentSize().height);
    const float height = button->getContentSize().height;
    if (height > 0.0f) button->setScale(dk::Director::getInstance()->getWinSize().height / 10.0f / height);
    button->callback = [this] { close(true, -1); };
    // Above whatever content the box gets later.
    box_->addChild(button, 1);
}
