/*
 * Creates the black interim scene: init sizes the scene to the visible area, then fills that size
 * with an opaque black colour layer.
 */
#include "game/presentation/XJImgLoaderScene.h"

#include <new>

#include "engine/core/base/RefPtr.h"
#include "engine/scene/LayerColor.h"
#include "game/match/support/XJUtilities.h"

XJImgLoaderScene* XJImgLoaderScene::create() {
    // The adopted reference frees the scene by itself when init fails. release hands it to
    // autorelease only on success.
    auto scene = dk::RefPtr<XJImgLoaderScene>::adopt(new (std::nothrow) XJImgLoaderScene());
    if (!scene || !scene->init()) return nullptr;
    XJImgLoaderScene* made = scene.release();
    made->autorelease();
    return made;
}

bool XJImgLoaderScene::init() {
    if (!dk::Scene::init()) return false;
    XJUtilities::coverVisibleArea(this);
    const dk::Size& size = getContentSize();
    dk::LayerColor* black = dk::LayerColor::create(dk::Color4B(0, 0, 0, 255), size.width, size.height);
    if (!black) return false;
    addChild(black);
    return true;
}
