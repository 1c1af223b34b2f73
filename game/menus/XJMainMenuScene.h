#pragma once
// Stand-in for the home screen until the menus are built: the game's logo, and a click on it starts
// a local match on the first field of the catalogue; the end of the match comes back here. The back
// key does nothing. Dialogs shown without a parent while it runs are placed for its layout.
#include <memory>

#include "engine/scene/Scene.h"
#include "game/gui/GUIScene.h"

namespace dk {
class EventListenerCustom;
class Sprite;
}  // namespace dk

class XJGameController;

class XJMainMenuScene : public GUIScene {
public:
    // Null when init fails.
    static XJMainMenuScene* create();
    ~XJMainMenuScene() override;

    bool init() override;
    void handleBack() override {}

    // The logo the player clicks; null when the menu sheet has no logo.
    dk::Sprite* getLogo() const { return logo_; }
    // The match started from here; null before the first click.
    XJGameController* getMatch() const { return match_.get(); }

protected:
    XJMainMenuScene() = default;

private:
    void startMatch();

    dk::Sprite* logo_ = nullptr;  // child
    std::shared_ptr<XJGameController> match_;
    // Drops the match before the director tears the scenes down.
    dk::EventListenerCustom* resetListener_ = nullptr;
};
