#include "game/presentation/XJImgLoaderScene.h"

#include <new>

#include "engine/core/Director.h"
#include "engine/core/base/RefPtr.h"
#include "engine/scene/LayerColor.h"

XJImgLoaderScene* XJImgLoaderScene::create() {
    auto scene = dk::RefPtr<XJImgLoaderScene>::adopt(new (std::nothrow) XJImgLoaderScene());
    if (!scene || !scene->init()) return nullptr;
    XJImgLoaderScene* made = scene.release();
    made->autorelease();
    return made;
}

bool XJImgLoaderScene::init() {
    if (!dk::Scene::init()) return false;
    dk::Director* director = dk::Director::getInstance();
    setContentSize(director->getVisibleSize());
    setAnchorPoint(dk::Vec2(0.0f, 0.0f));
    setPosition(director->getVisibleOrigin());
    const dk::Size& size = getContentSize();
    dk::LayerColor* black = dk::LayerColor::create(dk::Color4B(0, 0, 0, 255), size.width, size.height);
    if (!black) return false;
    addChild(black);
    return true;
}
