#pragma once
// The real main menu on screen for checks of what opens over it: settings over the fixture's
// recording sound manager, the scene shown through the game's scene change, and everything put
// back when the holder goes.
#include <memory>

#include "engine/core/base/RefPtr.h"
#include "game/match/support/GUIUtilities.h"
#include "game/menus/XJMainMenuScene.h"
#include "game/services/ExternalService.h"
#include "game/services/state/XJSettings.h"
#include "tests/game/menus/MenuTestSupport.h"
#include "tests/game/presentation/DialogTestScreen.h"

namespace menutest {

class MainMenuOnScreen {
public:
    explicit MainMenuOnScreen(XJSoundManager* sounds)
        : savedSettings_(ExternalService::getInstance()->settings), settings(std::make_shared<XJSettings>(sounds)) {
        ExternalService::getInstance()->settings = settings;
        scene = dk::RefPtr<XJMainMenuScene>(XJMainMenuScene::create());
        if (scene) GUIUtilities::transitionScene(scene.get(), false);
    }
    ~MainMenuOnScreen() {
        dialogtest::closeEveryDialog();
        retireMenu(scene.get());
        ExternalService::getInstance()->settings = savedSettings_;
        ExternalService::getInstance()->invitationCallback = nullptr;
    }
    MainMenuOnScreen(const MainMenuOnScreen&) = delete;
    MainMenuOnScreen& operator=(const MainMenuOnScreen&) = delete;

private:
    std::shared_ptr<XJSettings> savedSettings_;

public:
    std::shared_ptr<XJSettings> settings;
    dk::RefPtr<XJMainMenuScene> scene;
};

}  // namespace menutest
