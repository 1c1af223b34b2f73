#pragma once
// The flat 20-byte vertex of draw nodes and progress timers: position, colour, texture coordinates.
// The byte layout is what their vertex buffers and attribute pointers rely on.

#include <cstddef>

#include "engine/core/math/Color.h"
#include "engine/core/math/Vec2.h"
#include "engine/renderer/V3F_C4B_T2F.h"

namespace dk {

struct V2F_C4B_T2F {
    Vec2 vertices;
    Color4B colors;
    Tex2F texCoords;
};

static_assert(sizeof(V2F_C4B_T2F) == 20);
static_assert(offsetof(V2F_C4B_T2F, colors) == 8);
static_assert(offsetof(V2F_C4B_T2F, texCoords) == 12);

}  // namespace dk
