#pragma once
// The vertex every textured 2D drawer writes (24 bytes: position, colour, texture coordinates), its
// quad and the six-index pattern that splits a quad into two triangles. The byte layout is what the
// vertex buffers and attribute pointers rely on.

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>

#include "engine/core/math/Color.h"
#include "engine/core/math/Vec3.h"

namespace dk {

struct Tex2F {
    float u = 0.0f;
    float v = 0.0f;
};

struct V3F_C4B_T2F {
    Vec3 position;
    Color4B color;
    Tex2F texCoord;
};

// "Top" is the larger y.
struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F topLeft;
    V3F_C4B_T2F bottomLeft;
    V3F_C4B_T2F topRight;
    V3F_C4B_T2F bottomRight;
};

static_assert(sizeof(V3F_C4B_T2F) == 24);
static_assert(offsetof(V3F_C4B_T2F, color) == 12);
static_assert(offsetof(V3F_C4B_T2F, texCoord) == 16);
static_assert(sizeof(V3F_C4B_T2F_Quad) == 96);

// Writes the indices of quad slots first .. first + count - 1 into out (6 per slot, starting at
// out[6 * first]): 4i, 4i+1, 4i+2, 4i+3, 4i+2, 4i+1.
inline void fillQuadIndices(GLushort* out, std::int64_t first, std::int64_t count) {
    for (std::int64_t i = first; i < first + count; ++i) {
        const auto base = static_cast<GLushort>(i * 4);
        GLushort* slot = out + i * 6;
        slot[0] = base;
        slot[1] = static_cast<GLushort>(base + 1);
        slot[2] = static_cast<GLushort>(base + 2);
        slot[3] = static_cast<GLushort>(base + 3);
        slot[4] = static_cast<GLushort>(base + 2);
        slot[5] = static_cast<GLushort>(base + 1);
    }
}

}  // namespace dk
