#include "game/menus/XJMainMenuScene.h"

#include <new>

#include "engine/core/base/RefPtr.h"

XJMainMenuScene* XJMainMenuScene::create() {
    auto scene = dk::RefPtr<XJMainMenuScene>::adopt(new (std::nothrow) XJMainMenuScene());
    if (!scene || !scene->init()) return nullptr;
    XJMainMenuScene* made = scene.release();
    made->autorelease();
    return made;
}
