#pragma once
// Stand-in for the home screen until the menus are built: a bare screen whose back key does
// nothing. Dialogs shown without a parent while it runs are placed for its layout.
#include "engine/scene/Scene.h"
#include "game/gui/GUIScene.h"

class XJMainMenuScene : public GUIScene {
public:
    // Null when init fails.
    static XJMainMenuScene* create();

    void handleBack() override {}

protected:
    XJMainMenuScene() = default;
};
