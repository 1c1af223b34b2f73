/*
 * Builds the level ring from two pictures stacked at the origin, with the node taking the back
 * picture's size. When the arc program is cached, it goes on the front sprite, and setProgress
 * feeds that program an angle and a centre.
 */
#include "game/gui/GUILevel.h"

#include <new>

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteFrame.h"

namespace {
constexpr const char* kArcProgram = "pwarc";
}

GUILevel* GUILevel::create() {
    auto* level = new (std::nothrow) GUILevel();
    if (level && level->init()) {
        level->autorelease();
        return level;
    }
    delete level;
    return nullptr;
}

bool GUILevel::init() {
    if (!dk::Node::init()) return false;
    back_ = dk::Sprite::createWithSpriteFrameName("level_back.png");
    front_ = dk::Sprite::createWithSpriteFrameName("level_front.png");
    if (!back_ || !front_) return false;
    // The program is optional; without it the front keeps its default program and setProgress only
    // stores the value.
    if (dk::GLProgram* arc = dk::GLProgramCache::getInstance()->getGLProgram(kArcProgram)) front_->setGLProgram(arc);
    setContentSize(back_->getContentSize());
    for (dk::Sprite* sprite : {back_, front_}) {
        sprite->setAnchorPoint(dk::Vec2(0.0f, 0.0f));
        sprite->setPosition(0.0f, 0.0f);
        addChild(sprite);
    }
    setProgress(0.9f);
    return true;
}

void GUILevel::setProgress(float progress) {
    progress_ = progress;
    dk::GLProgram* arc = dk::GLProgramCache::getInstance()->getGLProgram(kArcProgram);
    dk::GLProgramState* state = front_->getGLProgramState();
    dk::Texture2D* texture = front_->getTexture();
    if (!arc || !state || front_->getGLProgram() != arc || !texture) return;
    if (texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) return;
    // The angle is the fraction of a full turn in radians: 0.9 gives about 5.65.
    state->setUniformFloat("arcAngle", progress * 6.283185307179586f);
    const dk::Rect rect = front_->getSpriteFrame()->getRectInPixels();
    // The frame centre becomes texture coordinates scaled by maxS and maxT: origin x 100, width
    // 64, a 512 wide texture and maxS 1 give about 0.258.
    const float s = (rect.origin.x + rect.size.width / 2.0f) / float(texture->getPixelsWide()) * texture->getMaxS();
    const float t = (rect.origin.y + rect.size.height / 2.0f) / float(texture->getPixelsHigh()) * texture->getMaxT();
    state->setUniformVec2("arcCenter", dk::Vec2(s, t));
}
