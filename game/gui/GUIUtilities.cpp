#include "game/gui/GUIUtilities.h"

#include "engine/core/Director.h"
#include "engine/scene/Scene.h"

void GUIUtilities::transitionScene(dk::Scene* scene, bool) {
    auto* director = dk::Director::getInstance();
    if (!scene || scene == director->getRunningScene()) {
        return;
    }
    director->replaceScene(scene);
}
