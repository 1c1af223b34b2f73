/*
 * Builds triangles commands over caller-owned quads, pointing their indices into one static array
 * that holds the quad index pattern. init checks the quad count and grows the shared array when
 * this command needs more indices than it last recorded. It then hands the triangles to
 * TrianglesCommand::init. The texture overload also records the texture's alpha companion name.
 */
#include "engine/renderer/commands/QuadCommand.h"

#include <algorithm>
#include <new>

#include "engine/core/base/Log.h"
#include "engine/renderer/Texture2D.h"

namespace dk {

GLushort* QuadCommand::sharedIndices = nullptr;
std::int32_t QuadCommand::sharedIndexCapacity = -1;

QuadCommand::~QuadCommand() = default;

bool QuadCommand::growSharedIndices(std::int32_t count) {
    // Only the first growth is raised to at least 2048 indices.
    if (sharedIndexCapacity == -1) count = std::max(count, 2048);
    if (count > sharedIndexCapacity) {
        // The capacity is 1.25 times the request, capped at kMaxSharedIndices: for 60 quads (360
        // indices) the first call raises the request to 2048 and allocates 2560.
        const auto newCapacity = static_cast<std::int32_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(count * 1.25), kMaxSharedIndices));
        auto* grown = new (std::nothrow) GLushort[static_cast<std::size_t>(newCapacity)];
        if (!grown) {
            log("QuadCommand: cannot allocate %d shared indices", newCapacity);
            return false;
        }
        // The replaced array moves into this command instead of being deleted, so pointers already
        // handed out stay valid for as long as this command lives.
        if (sharedIndices) _ownedIndices.emplace_back(sharedIndices);
        sharedIndices = grown;
        sharedIndexCapacity = newCapacity;
        count = newCapacity;
    }
    // Each call refills every whole quad of the capacity, even when nothing grew: 2560 indices
    // hold 426 quads of the pattern.
    if (sharedIndexCapacity >= 6) fillQuadIndices(sharedIndices, 0, sharedIndexCapacity / 6);
    // Records the capacity after growth, or otherwise the request, so a later init needing no more
    // than this skips the growth.
    _indexSize = count;
    return true;
}

void QuadCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, BlendFunc blendType,
                       V3F_C4B_T2F_Quad* quads, std::int64_t quadCount, const Mat4& mv, std::uint32_t flags) {
    Triangles triangles;
    bool usable = quadCount >= 0 && quadCount <= kMaxQuads;
    if (!usable)
        log("QuadCommand: %lld quads exceed the limit of %lld; nothing drawn", static_cast<long long>(quadCount),
            static_cast<long long>(kMaxQuads));
    // Six indices per quad; a refused count gives zero indices.
    const auto indexCount = static_cast<std::int32_t>(usable ? quadCount * 6 : 0);
    if (usable && indexCount > _indexSize) usable = growSharedIndices(indexCount);
    if (usable) {
        // A quad is four consecutive vertices, so the quad array is read as a flat array of 4 x
        // quadCount vertices.
        triangles.verts = reinterpret_cast<V3F_C4B_T2F*>(quads);
        triangles.indices = sharedIndices;
        triangles.vertCount = static_cast<std::int32_t>(quadCount * 4);
        triangles.indexCount = indexCount;
    }
    TrianglesCommand::init(globalOrder, textureID, glProgramState, blendType, triangles, mv, flags);
    // The shared array holds the quad pattern from its first index on (a refused command holds nothing).
    _quadPattern = true;
}

void QuadCommand::init(float globalOrder, Texture2D* texture, GLProgramState* glProgramState, BlendFunc blendType,
                       V3F_C4B_T2F_Quad* quads, std::int64_t quadCount, const Mat4& mv, std::uint32_t flags) {
    init(globalOrder, texture ? texture->getGLName() : 0, glProgramState, blendType, quads, quadCount, mv, flags);
    _alphaTextureID = texture ? texture->getAlphaTextureName() : 0;
}

}  // namespace dk
