#pragma once
// Interface of textured nodes: a blend function and the texture they draw with.

#include "engine/scene/BlendProtocol.h"

namespace dk {

class Texture2D;

class TextureProtocol : public BlendProtocol {
public:
    virtual Texture2D* getTexture() const = 0;
    virtual void setTexture(Texture2D* texture) = 0;
};

}  // namespace dk
