#pragma once
// Stand-in for the batch node: only what a batched sprite calls. It keeps no atlas and draws
// nothing; the real batch node keeps its sprites' quads in a texture atlas and draws them at once.
#include "engine/scene/Node.h"

namespace dk {

class Sprite;
class TextureAtlas;

class SpriteBatchNode : public Node {
public:
    TextureAtlas* getTextureAtlas() const { return nullptr; }
    void appendChild(Sprite* /*sprite*/) {}
    void removeSpriteFromAtlas(Sprite* /*sprite*/) {}
    void reorderBatch(bool reorder) { _reorderChildDirty = reorder; }
};

}  // namespace dk
