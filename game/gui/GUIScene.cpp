/*
 * init creates the escape-key listener, keeps a pointer to it and registers it with the dispatcher
 * for this node; it starts disabled, onEnter enables it after the base class entry and onExit
 * disables it before the base exit. The listener reacts only to the escape key's release.
 */
#include "game/gui/GUIScene.h"

#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventKeyboard.h"
#include "engine/core/events/EventListenerKeyboard.h"
#include "game/gui/dialogs/XJDialog.h"

bool GUIScene::init() {
    if (!dk::Scene::init()) return false;
    auto* listener = dk::EventListenerKeyboard::create();
    if (!listener) return false;
    listener->onKeyReleased = [this](dk::EventKeyboard::KeyCode code, dk::Event*) {
        if (code != dk::EventKeyboard::KeyCode::KEY_ESCAPE) return;
        if (XJDialog* dialog = XJDialog::getTopDialog()) {
            dialog->close(true, -1);
        } else {
            handleBack();
        }
    };
    // Enabled while the scene is on screen.
    listener->setEnabled(false);
    keyboardListener_ = listener;
    getEventDispatcher()->addListenerForNode(listener, this);
    return true;
}

void GUIScene::onEnter() {
    dk::Scene::onEnter();
    if (keyboardListener_) keyboardListener_->setEnabled(true);
}

void GUIScene::onExit() {
    if (keyboardListener_) keyboardListener_->setEnabled(false);
    dk::Scene::onExit();
}
