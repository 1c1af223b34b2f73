#pragma once
// Least stand-in for a sprite: a node that shows a sprite frame with a blend function. Textures,
// quads and drawing come with the real sprite.
#include <string>

#include "engine/core/math/BlendFunc.h"
#include "engine/scene/Node.h"

namespace dk {

class SpriteFrame;

class Sprite : public Node {
public:
    static Sprite* create();
    // The sprite of a loaded sheet frame; null for a name no sheet has. The stand-in has no
    // sheets, so it always answers null.
    static Sprite* createWithSpriteFrameName(const std::string& spriteFrameName);
    ~Sprite() override;

    // Retained; the previous frame is released.
    virtual void setSpriteFrame(SpriteFrame* frame);
    // The frame last shown, or null.
    virtual SpriteFrame* getSpriteFrame() const { return _spriteFrame; }
    virtual void setBlendFunc(const BlendFunc& blend) { _blendFunc = blend; }
    virtual const BlendFunc& getBlendFunc() const { return _blendFunc; }

protected:
    Sprite() = default;

private:
    SpriteFrame* _spriteFrame = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace dk
