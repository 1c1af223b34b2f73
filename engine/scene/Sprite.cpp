/*
 * Creates sprites that are autoreleased only after a successful init, and holds one retained
 * sprite frame, which the destructor releases.
 */
#include "engine/scene/Sprite.h"

#include <new>

#include "engine/scene/SpriteFrame.h"

namespace dk {

Sprite* Sprite::create() {
    auto* sprite = new (std::nothrow) Sprite();
    if (!sprite) return nullptr;
    // A failed init deletes the object outright, since nothing has autoreleased it yet.
    if (!sprite->init()) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& spriteFrameName) {
    (void)spriteFrameName;
    return nullptr;
}

Sprite::~Sprite() {
    if (_spriteFrame) _spriteFrame->release();
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (frame == _spriteFrame) return;
    if (frame) frame->retain();
    if (_spriteFrame) _spriteFrame->release();
    _spriteFrame = frame;
}

}  // namespace dk
