#pragma once
// Stand-in for the texture atlas: only what a batched sprite calls.
#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/renderer/V3F_C4B_T2F.h"

namespace dk {

class Texture2D;

class TextureAtlas : public Ref {
public:
    Texture2D* getTexture() const { return nullptr; }
    void updateQuad(V3F_C4B_T2F_Quad* /*quad*/, std::int64_t /*index*/) {}
};

}  // namespace dk
