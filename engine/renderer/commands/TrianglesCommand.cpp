/*
 * Turns an issuer's vertex and index arrays into a command the renderer can merge. init trims the
 * indices to whole triangles, detects the quad pattern and recomputes the material id only when
 * the texture, the blend or the program state changed. The id hashes exactly those three values,
 * so commands with equal ids bind the same material. applyMaterial binds through the GL state
 * cache and then applies the program state with the command's model-view.
 */
#include "engine/renderer/commands/TrianglesCommand.h"

#include <xxhash.h>

#include <array>
#include <cstring>

#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"

namespace dk {

namespace {
// Writes the low bytes of value, least significant first: putLE(p, 0x0102, 2) stores 02 and then
// 01.
void putLE(unsigned char* out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Looked at index by index only for a few quads (a sprite's one); a quad command declares its own.
constexpr std::int32_t kCheckedQuadQuads = 4;
constexpr std::int32_t kCheckedQuadIndices = 6 * kCheckedQuadQuads;

// The pattern itself, compared in one block: every sprite's command is checked every frame.
constexpr std::array<unsigned short, kCheckedQuadIndices> makeQuadPattern() {
    std::array<unsigned short, kCheckedQuadIndices> pattern{};
    constexpr unsigned short kQuad[6] = {0, 1, 2, 3, 2, 1};
    for (std::int32_t k = 0; k < kCheckedQuadIndices; ++k)
        pattern[std::size_t(k)] = static_cast<unsigned short>(k / 6 * 4 + kQuad[k % 6]);
    return pattern;
}
constexpr std::array<unsigned short, kCheckedQuadIndices> kQuadPattern = makeQuadPattern();

bool followsQuadPattern(const TrianglesCommand::Triangles& t) {
    if (t.vertCount == 0 && t.indexCount == 0) return true;  // nothing to draw fits any pattern
    // Requires whole quads with exactly six indices each (8 vertices need 12 indices); anything
    // above four quads is not compared and reports false.
    if (!t.indices || t.vertCount <= 0 || t.vertCount % 4 != 0 || t.indexCount != t.vertCount / 4 * 6 ||
        t.indexCount > kCheckedQuadIndices)
        return false;
    // The bytes are compared, so the indices must match the pattern from the first quad on.
    return std::memcmp(t.indices, kQuadPattern.data(), std::size_t(t.indexCount) * sizeof(unsigned short)) == 0;
}
}  // namespace

std::uint32_t TrianglesCommand::computeMaterialId(GLuint textureID, BlendFunc blend, const GLProgramState* state) {
    unsigned char block[24] = {};
    putLE(block, textureID, 4);
    putLE(block + 4, blend.src, 4);
    putLE(block + 8, blend.dst, 4);
    // block[12..15] stay zero
    putLE(block + 16, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(state)), 8);
    return XXH32(block, sizeof block, 0);
}

void TrianglesCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, BlendFunc blendType,
                            const Triangles& triangles, const Mat4& mv, std::uint32_t flags) {
    RenderCommand::init(globalOrder, mv, flags);
    _triangles = triangles;
    // Trailing indices that do not make a whole triangle are ignored.
    if (_triangles.indexCount % 3 != 0) _triangles.indexCount -= _triangles.indexCount % 3;
    _quadPattern = followsQuadPattern(_triangles);
    _mv = mv;
    // An unchanged material keeps the previous id; a first init with the default values (name 0,
    // blend one/zero, null state) therefore keeps id 0 without hashing.
    if (_textureID == textureID && _blendType == blendType && _glProgramState == glProgramState) return;
    _textureID = textureID;
    _blendType = blendType;
    _glProgramState = glProgramState;
    _materialID = computeMaterialId(textureID, blendType, glProgramState);
}

void TrianglesCommand::init(float globalOrder, Texture2D* texture, GLProgramState* glProgramState, BlendFunc blendType,
                            const Triangles& triangles, const Mat4& mv, std::uint32_t flags) {
    init(globalOrder, texture ? texture->getGLName() : 0, glProgramState, blendType, triangles, mv, flags);
    // Set after the delegated init, which leaves the alpha name untouched.
    _alphaTextureID = texture ? texture->getAlphaTextureName() : 0;
}

void TrianglesCommand::applyMaterial() {
    GLStateCache::bindTexture2D(_textureID);
    // Unit 1 is bound only when there is an alpha texture; otherwise unit 1 is left as it was.
    if (_alphaTextureID != 0) GLStateCache::bindTexture2DN(1, _alphaTextureID);
    GLStateCache::blendFunc(_blendType.src, _blendType.dst);
    if (_glProgramState) _glProgramState->apply(_mv);
}

}  // namespace dk
