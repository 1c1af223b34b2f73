/*
 * Builds an air-conditioner node. initFan loads three frames, makes the plate and the blade
 * children of the body and keeps the blade. startFan then spins that blade forever. create only
 * runs Node's init, so initFan must succeed before startFan does anything.
 */
#include "game/presentation/fields/XJFan.h"

#include <new>

#include "engine/core/base/Log.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/RotateActions.h"
#include "engine/scene/sprites/Sprite.h"

XJFan* XJFan::create() {
    auto* fan = new (std::nothrow) XJFan();
    if (!fan) return nullptr;
    if (!fan->init()) {
        delete fan;
        return nullptr;
    }
    fan->autorelease();
    return fan;
}

bool XJFan::initFan(dk::Vec2 position, float turnTime) {
    // Stored before the frames load, so getTurnTime reports it even when initFan fails.
    turnTime_ = turnTime;
    dk::Sprite* plate = dk::Sprite::createWithSpriteFrameName("stf_ac00.png");
    dk::Sprite* body = dk::Sprite::createWithSpriteFrameName("stf_ac03.png");
    dk::Sprite* blade = dk::Sprite::createWithSpriteFrameName("stf_ac01.png");
    if (!plate || !body || !blade) {
        dk::log("XJFan: the air-conditioner frames are not loaded");
        return false;
    }
    const dk::Size size = body->getContentSize();
    // Plate and blade are placed in the body's coordinates, both at 62% of its height.
    plate->setPosition(0.6f * size.width, 0.62f * size.height);
    blade->setPosition(0.67f * size.width, 0.62f * size.height);
    // Both behind the unit's body, seen through its grille.
    body->addChild(plate, -2);
    body->addChild(blade, -1);
    addChild(body);
    setPosition(position);
    blade_ = blade;
    return true;
}

void XJFan::startFan() {
    // Does nothing before a successful initFan or when the turn time is zero or negative.
    if (!blade_ || turnTime_ <= 0.0f) return;
    blade_->runAction(dk::RepeatForever::create(dk::RotateBy::create(turnTime_, 360.0f)));
}
