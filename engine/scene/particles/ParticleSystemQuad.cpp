/*
 * Draws each live particle as a square. The CPU arrays _quads and _indices are sized to the
 * capacity, and the index pattern is written once. setupBuffers copies both arrays into a vertex
 * and an index buffer, recording the attribute layout in a vertex array object when the driver
 * offers one. Each frame, updateParticleQuads writes corner positions and colours from the
 * particle arrays, postStep uploads the live prefix into the vertex buffer, and draw submits a
 * quad command that reads _quads. Joining a batch node frees the arrays and buffers; leaving one
 * rebuilds them in the order alloc, indices, buffers, texture coordinates.
 */
#include "engine/scene/particles/ParticleSystemQuad.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "engine/core/Configuration.h"
#include "engine/core/Director.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"

namespace dk {

namespace {

// A zeroed array, or null when it cannot be allocated.
template <class T>
std::unique_ptr<T[]> zeroedArray(std::size_t count) {
    // The trailing parentheses value-initialise the elements, so every byte starts at zero;
    // nothrow new yields null on failure instead of throwing.
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

// Degrees times this factor give radians, using pi over 180.
constexpr float kDegreesToRadians = 0.017453292f;

// The VAO path needs the configuration flag and all three OES entry points present; setupVBOandVAO
// calls them without checking again.
bool vertexArrayObjectsOffered() {
    Configuration* configuration = Configuration::getInstance();
    if (!configuration || !configuration->supportsShareableVAO()) return false;
    const GLExtensions& ext = configuration->getGLExtensions();
    return ext.genVertexArraysOES && ext.bindVertexArrayOES && ext.deleteVertexArraysOES;
}

// Null when there is no configuration instance.
const GLExtensions* extensions() {
    Configuration* configuration = Configuration::getInstance();
    return configuration ? &configuration->getGLExtensions() : nullptr;
}

// A colour channel as a vertex byte: truncated, never wrapped.
GLubyte channelByte(float value) { return static_cast<GLubyte>(std::clamp(value * 255.0f, 0.0f, 255.0f)); }

}  // namespace

// A failed init deletes the object and returns null; a successful one hands back an autoreleased
// system.
ParticleSystemQuad* ParticleSystemQuad::create(const std::string& filename) {
    auto* system = new (std::nothrow) ParticleSystemQuad();
    if (system && system->initWithFile(filename)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

// A batched system freed its arrays and buffers when it joined the batch, so only an unbatched one
// deletes its GL buffers here.
ParticleSystemQuad::~ParticleSystemQuad() {
    if (!_batchNode) {
        freeMemory();
        deleteBuffers();
    }
}

// snprintf truncates anything beyond 96 bytes and still ends the string.
std::string ParticleSystemQuad::getDescription() const {
    char text[96];
    std::snprintf(text, sizeof text, "<ParticleSystemQuad | Tag = %d, Total Particles = %d>", _tag,
                  static_cast<int>(_totalParticles));
    return text;
}

// The order matters: allocMemory sizes from _totalParticles, so the base init runs first. The
// indices are written before setupBuffers because glBufferData copies whatever the arrays hold at
// that moment.
bool ParticleSystemQuad::initWithTotalParticles(std::int32_t numberOfParticles) {
    if (!ParticleSystem::initWithTotalParticles(numberOfParticles)) return false;
    if (!allocMemory()) return false;
    initIndices();
    setupBuffers();
    setGLProgramState(GLProgramState::getOrCreateForProgramName("ShaderPositionTextureColor_noMVP"));
    return true;
}

// For example, a capacity of 100 gives 101 quads and 601 indices, and a negative capacity gives 1
// of each. If either allocation fails, both arrays are dropped and false is returned.
bool ParticleSystemQuad::allocMemory() {
    freeMemory();
    const std::size_t slots = _totalParticles > 0 ? static_cast<std::size_t>(_totalParticles) : 0;
    // One spare element keeps both pointers valid for an empty system.
    _quads = zeroedArray<V3F_C4B_T2F_Quad>(slots + 1);
    _indices = zeroedArray<GLushort>(slots * 6 + 1);
    if (!_quads || !_indices) {
        freeMemory();
        return false;
    }
    return true;
}

void ParticleSystemQuad::freeMemory() {
    _quads.reset();
    _indices.reset();
}

// Writes the index pattern for all _totalParticles quads; it does nothing when there is no array
// or no capacity.
void ParticleSystemQuad::initIndices() {
    if (_indices && _totalParticles > 0) fillQuadIndices(_indices.get(), 0, _totalParticles);
}

// The names are zeroed so that a second call does nothing and postStep sees no buffer. The VAO is
// unbound through the state cache so the cache does not keep a deleted name.
void ParticleSystemQuad::deleteBuffers() {
    if (_buffersVBO[0] || _buffersVBO[1]) glDeleteBuffers(2, _buffersVBO);
    _buffersVBO[0] = _buffersVBO[1] = 0;
    if (_vaoName) {
        const GLExtensions* ext = extensions();
        if (ext && ext->deleteVertexArraysOES) ext->deleteVertexArraysOES(1, &_vaoName);
        GLStateCache::bindVAO(0);
        _vaoName = 0;
    }
}

void ParticleSystemQuad::setupBuffers() {
    if (vertexArrayObjectsOffered()) {
        setupVBOandVAO();
    } else {
        setupVBO();
    }
}

// Deletes any earlier buffers first, so rebuilding after a capacity change does not leak GL names.
// The attribute layout is 0 for position, 1 for colour bytes normalised to 0 to 1, and 2 for
// texture coordinates.
void ParticleSystemQuad::setupVBOandVAO() {
    deleteBuffers();
    GLStateCache::bindVAO(0);
    const GLExtensions* ext = extensions();
    ext->genVertexArraysOES(1, &_vaoName);
    GLStateCache::bindVAO(_vaoName);

    // A negative capacity counts as zero, which gives zero-sized buffers.
    const GLsizeiptr count = std::max<std::int32_t>(_totalParticles, 0);
    glGenBuffers(2, _buffersVBO);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(V3F_C4B_T2F_Quad)) * count, _quads.get(),
                 GL_DYNAMIC_DRAW);

    // Only x and y of the position reach the program.
    constexpr GLsizei stride = sizeof(V3F_C4B_T2F);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, texCoord)));

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(GLushort)) * count * 6, _indices.get(),
                 GL_STATIC_DRAW);

    // The VAO is unbound before the element buffer, because unbinding the element buffer while the
    // VAO is bound would erase it from the VAO.
    GLStateCache::bindVAO(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// The fallback path only fills the two buffers; no attribute layout is recorded here.
void ParticleSystemQuad::setupVBO() {
    deleteBuffers();
    const GLsizeiptr count = std::max<std::int32_t>(_totalParticles, 0);
    glGenBuffers(2, _buffersVBO);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(V3F_C4B_T2F_Quad)) * count, _quads.get(),
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(GLushort)) * count * 6, _indices.get(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Converts the point rectangle to pixels with the content scale, then divides by the texture's
// pixel size. For example, with a scale of 2, a 32 by 32 point rectangle at the origin and a 64 by
// 64 pixel texture, left is 0, right is 64/64 = 1, upper is 0 and lower is 1. The v coordinate
// grows downwards, so the top corners get upper. Without a texture, the point size is the divisor.
void ParticleSystemQuad::initTexCoordsWithRect(const Rect& pointRect) {
    if (!_quads) return;
    const float scale = Director::getInstance()->getContentScaleFactor();
    const Rect rect(pointRect.origin.x * scale, pointRect.origin.y * scale, pointRect.size.width * scale,
                    pointRect.size.height * scale);
    float wide = pointRect.size.width;
    float high = pointRect.size.height;
    if (_texture) {
        wide = static_cast<float>(_texture->getPixelsWide());
        high = static_cast<float>(_texture->getPixelsHigh());
    }
    const float left = rect.origin.x / wide;
    const float right = left + rect.size.width / wide;
    const float upper = rect.origin.y / high;
    const float lower = upper + rect.size.height / high;
    for (std::int32_t i = 0; i < _totalParticles; ++i) {
        V3F_C4B_T2F_Quad& q = _quads[i];
        q.topLeft.texCoord = {left, upper};
        q.bottomLeft.texCoord = {left, lower};
        q.topRight.texCoord = {right, upper};
        q.bottomRight.texCoord = {right, lower};
    }
}

// Textures are compared by GL name, so a different object wrapping the same GL texture only
// updates the coordinates. A null texture leaves everything unchanged.
void ParticleSystemQuad::setTextureWithRect(Texture2D* texture, const Rect& rect) {
    if (!texture) return;
    // Another object for the same GL texture changes nothing but the coordinates.
    if (!_texture || texture->getGLName() != _texture->getGLName()) ParticleSystem::setTexture(texture);
    initTexCoordsWithRect(rect);
}

// Uses the whole texture, taking its content size as the rectangle.
void ParticleSystemQuad::setTexture(Texture2D* texture) {
    if (!texture) return;
    const Size size = texture->getContentSize();
    setTextureWithRect(texture, Rect(0.0f, 0.0f, size.width, size.height));
}

// Refills the coordinates after the quads have been reallocated, since fresh arrays start zeroed.
void ParticleSystemQuad::updateTexCoords() {
    if (!_texture) return;
    const Size size = _texture->getContentSize();
    initTexCoordsWithRect(Rect(0.0f, 0.0f, size.width, size.height));
}

// For RELATIVE, a particle emitted while the node was at (100,0) with the node now at (150,0) gets
// cx reduced by 50, so it stays put in the parent. FREE does the same in node space, using the
// world origin and the start position mapped through the inverse world transform. Batched quads
// add the node's position to every corner.
void ParticleSystemQuad::updateParticleQuads() {
    if (_particleCount <= 0 || !_quads) return;

    Vec2 currentPosition;
    if (_positionType == PositionType::FREE) {
        currentPosition = convertNodeToWorld(Vec2::ZERO);
    } else if (_positionType == PositionType::RELATIVE) {
        currentPosition = _position;
    }
    const Vec2 offset = _batchNode ? _position : Vec2::ZERO;

    const ParticleData& p = _particleData;
    Mat4 worldToNode;
    Vec3 current;
    if (_positionType == PositionType::FREE) {
        worldToNode = getWorldToNodeTransform();
        worldToNode.transformVector(currentPosition.x, currentPosition.y, 0.0f, 1.0f, &current);
    }

    for (std::int32_t i = 0; i < _particleCount; ++i) {
        float cx = p.posx[i];
        float cy = p.posy[i];
        if (_positionType == PositionType::FREE) {
            Vec3 start;
            worldToNode.transformVector(p.startPosX[i], p.startPosY[i], 0.0f, 1.0f, &start);
            cx -= current.x - start.x;
            cy -= current.y - start.y;
        } else if (_positionType == PositionType::RELATIVE) {
            cx -= currentPosition.x - p.startPosX[i];
            cy -= currentPosition.y - p.startPosY[i];
        }
        cx += offset.x;
        cy += offset.y;

        // h is half the size, so a size of 10 at rotation 0 puts bottomLeft at (cx-5, cy-5).
        // Because s is the sine of minus theta, a positive rotation turns the square clockwise.
        const float h = p.size[i] / 2.0f;
        const float theta = p.rotation[i] * kDegreesToRadians;
        const float c = std::cos(theta);
        const float s = std::sin(-theta);
        auto corner = [&](V3F_C4B_T2F& v, float x, float y) {
            v.position.x = x * c - y * s + cx;
            v.position.y = x * s + y * c + cy;
        };
        V3F_C4B_T2F_Quad& q = _quads[i];
        corner(q.bottomLeft, -h, -h);
        corner(q.bottomRight, h, -h);
        corner(q.topLeft, -h, h);
        corner(q.topRight, h, h);

        float r = p.colorR[i];
        float g = p.colorG[i];
        float b = p.colorB[i];
        const float a = p.colorA[i];
        // For example, r = 1 and a = 0.5 give 0.5, which packs to byte 127.
        if (_opacityModifyRGB) {
            r *= a;
            g *= a;
            b *= a;
        }
        const Color4B color(channelByte(r), channelByte(g), channelByte(b), channelByte(a));
        q.bottomLeft.color = color;
        q.bottomRight.color = color;
        q.topLeft.color = color;
        q.topRight.color = color;
    }
}

// The count is clamped to the range 0 to capacity, so a live count above the capacity never
// uploads past the arrays. There is no upload when the system is batched, because the buffer was
// deleted. For example, 30 live particles out of 100 upload only 30 quads.
void ParticleSystemQuad::postStep() {
    // Only the live particles' quads are drawn; the slots past them need not follow every frame.
    const GLsizeiptr count = std::clamp<std::int32_t>(_particleCount, 0, std::max<std::int32_t>(_totalParticles, 0));
    if (!_buffersVBO[0] || !_quads || count == 0) return;
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(V3F_C4B_T2F_Quad)) * count, _quads.get());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// The command reads _quads directly, so updateParticleQuads must have run for this frame's
// positions to show.
void ParticleSystemQuad::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    if (_particleCount <= 0 || !_quads) return;
    // The command reads the texture's GL name: without a texture there is nothing to draw with.
    if (!_texture) return;
    _quadCommand.init(_globalZOrder, _texture, getGLProgramState(), _blendFunc, _quads.get(), _particleCount, transform,
                      flags);
    renderer->addCommand(&_quadCommand);
}

// The system grows only past the allocated capacity, and the particle data is resized first; if
// that fails, nothing changes. Capacity and counts are updated only when both new arrays exist. A
// smaller or equal total keeps the arrays and just lowers _totalParticles. In both cases the rate
// is recomputed and the system is reset.
void ParticleSystemQuad::setTotalParticles(std::int32_t total) {
    if (total > _allocatedParticles) {
        if (!_particleData.resize(total)) return;
        const auto slots = static_cast<std::size_t>(total);
        auto quads = zeroedArray<V3F_C4B_T2F_Quad>(slots);
        auto indices = zeroedArray<GLushort>(slots * 6);
        const bool allocated = quads && indices;
        if (quads) _quads = std::move(quads);
        if (indices) _indices = std::move(indices);
        if (!allocated) return;
        _allocatedParticles = total;
        _totalParticles = total;
        if (_batchNode) {
            // A batched system numbers its atlas slots 0 to total minus 1.
            for (std::int32_t i = 0; i < total; ++i) _particleData.atlasIndex[i] = static_cast<std::uint32_t>(i);
        }
        initIndices();
        // The GL buffers are rebuilt because their sizes come from the new capacity.
        setupBuffers();
        updateTexCoords();
    } else {
        _totalParticles = total;
    }
    _emissionRate = emissionRateFor(_totalParticles, _life);
    resetSystem();
}

// The base stores the new pointer first. Moving from one batch to another frees and allocates
// nothing; only joining from unbatched or leaving to unbatched changes the memory.
void ParticleSystemQuad::setBatchNode(ParticleBatchNode* batchNode) {
    if (_batchNode == batchNode) return;
    ParticleBatchNode* oldBatch = _batchNode;
    ParticleSystem::setBatchNode(batchNode);
    if (batchNode && !oldBatch) {
        // The batch draws the particles from now on; the own quads and buffers go.
        freeMemory();
        deleteBuffers();
    } else if (!batchNode) {
        // On leaving the batch, the steps run in the same order as initWithTotalParticles, and
        // texture coordinates are restored after allocMemory has zeroed the quads.
        if (!allocMemory()) return;
        initIndices();
        setupBuffers();
        updateTexCoords();
    }
}

}  // namespace dk
