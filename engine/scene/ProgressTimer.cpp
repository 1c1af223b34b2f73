/*
 * Builds and draws the vertices of a partially shown sprite. Changes to percentage or sprite call
 * updateProgress, which rebuilds through updateRadial or updateBar. Both work out alpha points and
 * pass them to setVertex, which maps each one through the sprite's quad into a position and a
 * texture coordinate. updateColor paints every vertex with one colour taken from the sprite. draw
 * queues a custom command whose callback, onDraw, submits the array as a triangle fan or strip.
 */
#include "engine/scene/ProgressTimer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <new>

#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/sprites/Sprite.h"

namespace dk {

namespace {

// The corners of the unit square packed two bits each (x high, y low), clockwise from the top right.
constexpr unsigned kCornerBits = 0x4B;
constexpr float kTwoPi = 6.2831855f;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

// Null for a null sprite or a failed allocation; otherwise the timer is autoreleased. The result
// of initWithSprite is not checked, and every path in it returns true.
ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    if (!sprite) {
        log("ProgressTimer::create: no sprite");
        return nullptr;
    }
    auto* timer = new (std::nothrow) ProgressTimer();
    if (!timer) return nullptr;
    timer->initWithSprite(sprite);
    timer->autorelease();
    return timer;
}

ProgressTimer::~ProgressTimer() { freeVertexData(); }

// Resets to a radial timer at 0% with a centred midpoint and full change rate. Old geometry is
// dropped, so nothing is drawn until a percentage change builds vertices.
bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (_percentage != 0.0f) {
        _percentage = 0.0f;
        updateProgress();
    }
    freeVertexData();
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _type = Type::RADIAL;
    setMidpoint(Vec2(0.5f, 0.5f));
    _barChangeRate = Vec2(1.0f, 1.0f);
    setSprite(sprite);
    setGLProgramState(GLProgramState::getOrCreateForProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR,
                                                                sprite ? sprite->getTexture() : nullptr));
    return true;
}

void ProgressTimer::setType(Type type) {
    if (type == _type) return;
    freeVertexData();
    _type = type;
}

void ProgressTimer::setPercentage(float percentage) {
    if (percentage == _percentage) return;
    _percentage = std::clamp(percentage, 0.0f, 100.0f);
    updateProgress();
}

void ProgressTimer::setSprite(Sprite* sprite) {
    if (sprite == _sprite) return;
    // The timer takes a reference to the new sprite and lets go of the old one. A null sprite
    // keeps the previous content size.
    _sprite.reset(sprite);
    if (_sprite) setContentSize(_sprite->getContentSize());
    // The geometry reads the sprite's quad, so a timer that already had vertices rebuilds it from
    // scratch.
    if (_vertexData) {
        freeVertexData();
        updateProgress();
    }
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) { _midpoint = Vec2(clamp01(midpoint.x), clamp01(midpoint.y)); }

void ProgressTimer::setAnchorPoint(const Vec2& anchor) { Node::setAnchorPoint(anchor); }

std::uint8_t ProgressTimer::getOpacity() const { return _sprite ? _sprite->getOpacity() : Node::getOpacity(); }

void ProgressTimer::setOpacity(std::uint8_t opacity) {
    if (!_sprite) return;
    _sprite->setOpacity(opacity);
    updateColor();
}

const Color3B& ProgressTimer::getColor() const { return _sprite ? _sprite->getColor() : Node::getColor(); }

void ProgressTimer::setColor(const Color3B& color) {
    if (!_sprite) return;
    _sprite->setColor(color);
    updateColor();
}

void ProgressTimer::updateColor() {
    if (!_sprite || !_vertexData) return;
    // The top-left vertex of the sprite's quad supplies a single colour for every vertex.
    const Color4B color = _sprite->getQuad().topLeft.color;
    for (int i = 0; i < _vertexCount; ++i) _vertexData[i].colors = color;
}

void ProgressTimer::freeVertexData() {
    _vertexData.reset();
    _vertexCount = 0;
}

// ---- geometry ----

void ProgressTimer::updateProgress() {
    switch (_type) {
        case Type::RADIAL:
            updateRadial();
            break;
        case Type::BAR:
            updateBar();
            break;
    }
}

Vec2 ProgressTimer::boundaryTexCoord(int index) {
    if (index < 0 || index > 3) return Vec2();
    // Takes two bits of the packed table for the corner: the higher bit is x and the lower bit is
    // y.
    return Vec2(float((kCornerBits >> (2 * index + 1)) & 1u), float((kCornerBits >> (2 * index)) & 1u));
}

Tex2F ProgressTimer::textureCoordFromAlphaPoint(Vec2 alpha) const {
    if (!_sprite) return Tex2F{};
    const V3F_C4B_T2F_Quad& quad = _sprite->getQuad();
    const Tex2F min = quad.bottomLeft.texCoord;
    const Tex2F max = quad.topRight.texCoord;
    // A rotated frame lies on its side in the texture: the sprite's x runs along the texture's v.
    if (_sprite->isTextureRectRotated()) std::swap(alpha.x, alpha.y);
    // Interpolates linearly per axis between the bottom-left and top-right texture coordinates.
    // For example, alpha (0.25, 1) lands a quarter of the way along u, at the top v.
    return Tex2F{min.u * (1.0f - alpha.x) + max.u * alpha.x, min.v * (1.0f - alpha.y) + max.v * alpha.y};
}

Vec2 ProgressTimer::vertexFromAlphaPoint(const Vec2& alpha) const {
    if (!_sprite) return Vec2();
    const V3F_C4B_T2F_Quad& quad = _sprite->getQuad();
    const Vec2 min(quad.bottomLeft.position.x, quad.bottomLeft.position.y);
    const Vec2 max(quad.topRight.position.x, quad.topRight.position.y);
    // The same mapping onto the quad's positions, so position and texture coordinate stay matched
    // at every alpha point.
    return Vec2(min.x * (1.0f - alpha.x) + max.x * alpha.x, min.y * (1.0f - alpha.y) + max.y * alpha.y);
}

void ProgressTimer::setVertex(int index, const Vec2& alpha) {
    // The index must be below _vertexCount; it is not checked.
    V2F_C4B_T2F& vertex = _vertexData[index];
    vertex.texCoords = textureCoordFromAlphaPoint(alpha);
    vertex.vertices = vertexFromAlphaPoint(alpha);
}

void ProgressTimer::updateRadial() {
    if (!_sprite) return;
    // Worked example with midpoint (0.5, 0.5) at 25%. The angle is 2π·0.75, so the top middle
    // (0.5, 1) turns to (1, 0.5). The ray crosses edge 1 (the right side) at t = 1, and the fan
    // becomes centre, top middle, top-right corner, (1, 0.5).
    const float alpha = _percentage / 100.0f;
    const float angle = kTwoPi * (1.0f - alpha);
    const Vec2 topMid(_midpoint.x, 1.0f);
    // Turning counter-clockwise by 2π(1 − α) sweeps clockwise from the top as α grows.
    const Vec2 percentagePt = topMid.rotateByAngle(_midpoint, angle);

    int index = 0;
    Vec2 hit = topMid;
    // At exactly 0 and 1 the ray points straight at the top middle, so no crossing is searched. At
    // 1, index 4 adds all four corners and the sweep point closes the fan back at the top middle.
    if (alpha == 0.0f) {
        index = 0;
    } else if (alpha == 1.0f) {
        index = 4;
    } else {
        // Edges clockwise from the top middle: 0 the right half of the top, 1 the right side, 2 the
        // bottom, 3 the left side, 4 the left half of the top. The nearest crossing of the ray wins;
        // on a tie (the ray through a corner) the earlier edge does.
        float minT = std::numeric_limits<float>::max();
        for (int i = 0; i <= 4; ++i) {
            Vec2 edgeA = boundaryTexCoord(i % 4);
            Vec2 edgeB = boundaryTexCoord((i + 3) % 4);
            // Edge 0 runs from the top-right corner toward the top-left one, shortened to end at
            // the top middle. Edge 4 below starts at the top middle.
            if (i == 0) edgeB = edgeA + (edgeB - edgeA) * (1.0f - _midpoint.x);
            if (i == 4) edgeA = edgeA + (edgeB - edgeA) * (1.0f - _midpoint.x);
            float s = 0.0f;
            float t = 0.0f;
            // s is the position along the edge and t is the position along the ray, in units of
            // the midpoint-to-sweep-point vector. Parallel lines give no crossing.
            if (!Vec2::isLineIntersect(edgeA, edgeB, _midpoint, percentagePt, &s, &t)) continue;
            // For the two half edges, the crossing must lie within the shortened segment.
            if ((i == 0 || i == 4) && (s < 0.0f || s > 1.0f)) continue;
            // t ≥ 0 keeps only crossings in front of the midpoint.
            if (t >= 0.0f && t < minT) {
                minT = t;
                index = i;
            }
        }
        hit = _midpoint + (percentagePt - _midpoint) * minT;
    }

    // Centre, top middle, the corners passed, the sweep point.
    const int count = index + 3;
    // With an unchanged vertex count, only the sweep point moves; the centre, top middle and
    // corners are kept from the last full build.
    const bool sameShape = _vertexData && _vertexCount == count;
    if (!sameShape) {
        freeVertexData();
        _vertexData.reset(new (std::nothrow) V2F_C4B_T2F[count]());
        // A failed allocation leaves no geometry, so draw queues nothing.
        if (!_vertexData) return;
        _vertexCount = count;
    }
    // setVertex leaves colours alone, so a fresh zeroed array gets its colour here.
    updateColor();
    if (!sameShape) {
        setVertex(0, _midpoint);
        setVertex(1, topMid);
        for (int i = 0; i < index; ++i) setVertex(i + 2, boundaryTexCoord(i));
    }
    setVertex(count - 1, hit);
}

void ProgressTimer::updateBar() {
    if (!_sprite) return;
    const float alpha = _percentage / 100.0f;
    const Vec2 rate = _barChangeRate;
    // Per axis, the half-extent is (1 − rate + rate·alpha)/2. With rate (1, 0) at 50% this gives
    // (0.25, 0.5), so x grows with the percentage while y stays full.
    const Vec2 offset((1.0f - rate.x + rate.x * alpha) * 0.5f, (1.0f - rate.y + rate.y * alpha) * 0.5f);
    Vec2 min = _midpoint - offset;
    Vec2 max = _midpoint + offset;
    // Whatever sticks out on one side is moved to the other.
    auto fit = [](float& lo, float& hi) {
        if (lo < 0.0f) {
            hi += -lo;
            lo = 0.0f;
        }
        if (hi > 1.0f) {
            lo -= hi - 1.0f;
            hi = 1.0f;
        }
    };
    fit(min.x, max.x);
    fit(min.y, max.y);

    if (!_vertexData || _vertexCount != 4) {
        freeVertexData();
        _vertexData.reset(new (std::nothrow) V2F_C4B_T2F[4]());
        if (!_vertexData) return;
        _vertexCount = 4;
    }
    // Strip order is top-left, bottom-left, top-right, bottom-right, which makes two triangles
    // covering the rectangle.
    setVertex(0, Vec2(min.x, max.y));
    setVertex(1, Vec2(min.x, min.y));
    setVertex(2, Vec2(max.x, max.y));
    setVertex(3, Vec2(max.x, min.y));
    updateColor();
}

// ---- drawing ----

void ProgressTimer::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    // Before the first build, or without a sprite, nothing is queued.
    if (!_vertexData || !_sprite) return;
    _customCommand.init(_globalZOrder, transform, flags);
    // The callback reads the frame's transform from the node: bound once, it allocates nothing.
    _drawTransform = transform;
    _drawFlags = flags;
    // The callback is created once; each later frame only refreshes the stored transform and
    // flags.
    if (!_customCommand.func) _customCommand.func = [this] { onDraw(_drawTransform, _drawFlags); };
    renderer->addCommand(&_customCommand);
}

void ProgressTimer::onDraw(const Mat4& transform, std::uint32_t /*flags*/) {
    GLProgram* program = getGLProgram();
    if (!program || !_sprite || !_vertexData) return;
    // The fan matches the radial layout, with the centre first; the strip matches the bar's zigzag
    // order.
    GLenum mode = 0;
    switch (_type) {
        case Type::RADIAL:
            mode = GL_TRIANGLE_FAN;
            break;
        case Type::BAR:
            mode = GL_TRIANGLE_STRIP;
            break;
        default:
            return;
    }
    program->use();
    program->setBuiltinUniforms(transform);
    // The timer draws with the sprite's blend function and texture, so it blends like the sprite
    // it shows.
    const BlendFunc& blend = _sprite->getBlendFunc();
    GLStateCache::blendFunc(blend.src, blend.dst);
    GLStateCache::enableVertexAttribs(GLProgram::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    GLStateCache::bindTexture2D(_sprite->getTexture());

    // The vertices live in this timer's own array, not in a buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    const auto* base = reinterpret_cast<const GLubyte*>(_vertexData.get());
    // One interleaved vertex per stride; the offsets pick out position, texture coordinate and
    // colour. Colour bytes are normalised to the range 0 to 1.
    constexpr GLsizei stride = sizeof(V2F_C4B_T2F);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(V2F_C4B_T2F, vertices));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(V2F_C4B_T2F, texCoords));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(V2F_C4B_T2F, colors));
    glDrawArrays(mode, 0, _vertexCount);

    // Each timer counts as one batch of _vertexCount vertices in the renderer's statistics.
    if (Renderer* renderer = _director->getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(_vertexCount);
    }
}

}  // namespace dk
