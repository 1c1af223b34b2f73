#pragma once
// The base of every screen of the game. Its back key (escape, which the platform also reports for
// a phone's back button) closes the topmost dialog with -1, or else asks the screen what to do.
// A screen off screen ignores the key.
#include "engine/scene/Scene.h"

namespace dk {
class EventListenerKeyboard;
}

class GUIScene : public dk::Scene {
public:
    ~GUIScene() override = default;

    // The scene's own init, then the keyboard listener. Derived scenes call it first from theirs.
    bool init() override;
    void onEnter() override;
    void onExit() override;

    // What the back key does on this screen when no dialog is open.
    virtual void handleBack() = 0;

    // True where the screen lays itself out from the visible origin rather than placing its layers
    // there, so a dialog shown on it must add that origin itself.
    virtual bool laysOutFromVisibleOrigin() const { return false; }

    dk::EventListenerKeyboard* getKeyboardListener() const { return keyboardListener_; }

protected:
    GUIScene() = default;

private:
    // Owned by the event dispatcher; null before init.
    dk::EventListenerKeyboard* keyboardListener_ = nullptr;
};
