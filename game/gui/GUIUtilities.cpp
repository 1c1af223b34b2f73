/*
 * Two stateless helpers: one hands a new scene to the director's replaceScene, the other scales,
 * centres and adds a sprite to a parent.
 */
#include "game/gui/GUIUtilities.h"

#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sprites/Sprite.h"

void GUIUtilities::transitionScene(dk::Scene* scene, bool) {
    auto* director = dk::Director::getInstance();
    if (!scene || scene == director->getRunningScene()) {
        return;
    }
    director->replaceScene(scene);
}

void GUIUtilities::addCoverSprite(dk::Sprite* sprite, dk::Node* parent) {
    if (!sprite || !parent) return;
    const dk::Size& area = parent->getContentSize();
    const dk::Size& own = sprite->getContentSize();
    if (own.width > 0.0f && own.height > 0.0f) {
        const float byHeight = area.height / own.height;
        const float byWidth = area.width / own.width;
        // Example: a 200×100 sprite on a 400×400 parent gives ratios 2 and 4, so the scale is 4
        // and the 800-point width is cropped.
        sprite->setScale(byWidth > byHeight ? byWidth : byHeight);
    }
    sprite->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
    sprite->setPosition(area.width / 2.0f, area.height / 2.0f);
    parent->addChild(sprite);
}
