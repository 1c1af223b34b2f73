/*
 * Builds flat geometry on the CPU and draws it with OpenGL ES, keeping three vertex arrays:
 * triangles (segments and polygons), lines and points. Each shape call first has ensureCapacity
 * make room, then appends its vertices, advances that array's count and marks it dirty; clear only
 * resets the counts. Each frame, draw queues one custom command per non-empty array. Its callback
 * uploads the whole array when dirty, binds the vertex layout (kept in a vertex array object when
 * supported, otherwise described again each time) and issues one glDrawArrays. init must run
 * before any shape is drawn, because it allocates the arrays and the GL objects.
 */
#include "engine/scene/DrawNode.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "engine/core/Configuration.h"
#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"

namespace dk {

namespace {

// Every array holds V2F_C4B_T2F, so this one stride and the struct's field offsets describe the
// layout of all three arrays.
constexpr GLsizei kStride = sizeof(V2F_C4B_T2F);

// Turns v a quarter turn counter-clockwise: (1,0) becomes (0,1).
Vec2 perp(const Vec2& v) { return {-v.y, v.x}; }
float dot(const Vec2& a, const Vec2& b) { return a.x * b.x + a.y * b.y; }
Vec2 normalized(Vec2 v) {
    v.normalize();
    return v;
}
Tex2F tex(const Vec2& v) { return {v.x, v.y}; }

// The edge-vector attribute of the segment program is spelt "a_texcoord", which is not one of the
// names bound to fixed locations: the linker places it, so its location is asked, not assumed.
GLuint texCoordLocation(GLProgram* program) {
    // Tries the segment program's own name first, then the engine's standard texture-coordinate
    // name. With no program, or when neither name is found, the fixed location is used.
    if (program) {
        for (const char* name : {"a_texcoord", GLProgram::ATTRIBUTE_NAME_TEX_COORD}) {
            if (VertexAttrib* attribute = program->getAttribute(name)) return attribute->index;
        }
    }
    return GLProgram::VERTEX_ATTRIB_TEX_COORD;
}

// Position, colour and edge vector on the array buffer currently bound.
void describeAttributes(GLuint texCoord) {
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<const void*>(offsetof(V2F_C4B_T2F, vertices)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                          reinterpret_cast<const void*>(offsetof(V2F_C4B_T2F, colors)));
    glVertexAttribPointer(texCoord, 2, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<const void*>(offsetof(V2F_C4B_T2F, texCoords)));
}

// Returns null when no cache exists or the key is not cached; the draw callbacks then skip their
// draw.
GLProgram* cachedProgram(const char* key) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    return cache ? cache->getGLProgram(key) : nullptr;
}

}  // namespace

DrawNode* DrawNode::create(float defaultLineWidth) {
    // The nothrow allocation yields null on failure, and a failed init deletes the node, so
    // callers get either a ready, autoreleased node or null.
    auto* node = new (std::nothrow) DrawNode(defaultLineWidth);
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

DrawNode::DrawNode(float defaultLineWidth) : _lineWidth(defaultLineWidth), _defaultLineWidth(defaultLineWidth) {}

DrawNode::~DrawNode() {
    for (Buffer* buffer : {&_triangles, &_points, &_lines}) {
        buffer->data.reset();
        if (buffer->vbo) glDeleteBuffers(1, &buffer->vbo);
        buffer->vbo = 0;
    }
    // The delete function comes from the Configuration extensions. The cached array-object binding
    // is reset to 0 first, so none of the objects being deleted stays bound in the state cache.
    if (_usesVAO) {
        GLStateCache::bindVAO(0);
        const auto remove = Configuration::getInstance()->getGLExtensions().deleteVertexArraysOES;
        for (Buffer* buffer : {&_triangles, &_points, &_lines}) {
            if (buffer->vao && remove) remove(1, &buffer->vao);
            buffer->vao = 0;
        }
    }
}

bool DrawNode::init() {
    if (!Node::init()) return false;
    _blendFunc = BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    setGLProgramState(GLProgramState::getOrCreateForProgramName(GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR));

    // Each buffer starts empty with capacity 0, so ensureCapacity sizes it to exactly the initial
    // value, for example 0 + max(0, 512) = 512 triangle vertices.
    if (!ensureCapacity(_triangles, kInitialTriangleCapacity) || !ensureCapacity(_points, kInitialPointCapacity) ||
        !ensureCapacity(_lines, kInitialLineCapacity))
        return false;

    Configuration* configuration = Configuration::getInstance();
    _usesVAO = configuration && configuration->supportsShareableVAO();
    // Triangles and lines share the segment program's attribute layout. Points use the point-size
    // program, whose texture-coordinate location may differ.
    GLProgram* segments = cachedProgram(GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR);
    GLProgram* points = cachedProgram(GLProgram::SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE);
    setupBuffer(_triangles, segments);
    setupBuffer(_lines, segments);
    setupBuffer(_points, points);
    // Unbinding here stops later buffer or attribute calls from being recorded into the last array
    // object that was set up.
    if (_usesVAO) GLStateCache::bindVAO(0);

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Forces the first drawBuffer to upload, even though setupBuffer already sent the zeroed
    // arrays.
    _triangles.dirty = _points.dirty = _lines.dirty = true;
    return true;
}

// With VAO support, the array object is bound first so that the enables and pointers below are
// recorded in it. This needs capacity and data already set by ensureCapacity, because the whole
// capacity is uploaded.
void DrawNode::setupBuffer(Buffer& buffer, GLProgram* program) {
    if (_usesVAO) {
        Configuration::getInstance()->getGLExtensions().genVertexArraysOES(1, &buffer.vao);
        GLStateCache::bindVAO(buffer.vao);
    }
    glGenBuffers(1, &buffer.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, buffer.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kStride) * buffer.capacity, buffer.data.get(),
                 GL_STREAM_DRAW);
    if (_usesVAO) {
        // Recorded once in the array object; each draw then only binds it.
        const GLuint texCoord = texCoordLocation(program);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
        glEnableVertexAttribArray(texCoord);
        describeAttributes(texCoord);
    }
}

// A negative count is refused. Example: with capacity 512, count 510 and more = 18, needed is 528,
// so the array grows to 512 + max(512, 18) = 1024. With more = 2000 it grows to 512 + 2000 = 2512
// in a single step.
bool DrawNode::ensureCapacity(Buffer& buffer, long long more) {
    if (more < 0) return false;
    const long long needed = buffer.count + more;
    if (needed <= buffer.capacity) return true;
    const long long grown = buffer.capacity + std::max<long long>(buffer.capacity, more);
    // Keeps capacity times stride within int range, which both the int capacity and the byte size
    // given to glBufferData depend on.
    if (grown > INT_MAX / kStride) {
        log("DrawNode: %lld vertices are more than a draw node holds", needed);
        return false;
    }
    // Value-initialised: the whole capacity is uploaded, so the tail is kept defined.
    std::unique_ptr<V2F_C4B_T2F[]> data(new (std::nothrow) V2F_C4B_T2F[static_cast<std::size_t>(grown)]());
    if (!data) {
        log("DrawNode: out of memory for %lld vertices", grown);
        return false;
    }
    // Copies the whole old capacity; entries past count are the zeros left by the earlier
    // allocation.
    if (buffer.data) std::copy(buffer.data.get(), buffer.data.get() + buffer.capacity, data.get());
    buffer.data = std::move(data);
    buffer.capacity = static_cast<int>(grown);
    // The GPU buffer still has the old size, so the next draw must re-upload at the new size.
    buffer.dirty = true;
    return true;
}

// With a null renderer nothing is queued. The three commands share the node's global Z and are
// queued in the order triangles, points, lines.
void DrawNode::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    if (!renderer) return;
    // The callbacks read the frame's transform from the node: bound once, they allocate nothing.
    _drawTransform = transform;
    _drawFlags = flags;
    if (_triangles.count > 0) {
        _customCommand.init(_globalZOrder, transform, flags);
        // The lambda captures only this and reads the stored transform, so the same callback
        // serves every frame.
        if (!_customCommand.func) _customCommand.func = [this] { onDraw(_drawTransform, _drawFlags); };
        renderer->addCommand(&_customCommand);
    }
    if (_points.count > 0) {
        _customCommandGLPoint.init(_globalZOrder, transform, flags);
        if (!_customCommandGLPoint.func)
            _customCommandGLPoint.func = [this] { onDrawGLPoint(_drawTransform, _drawFlags); };
        renderer->addCommand(&_customCommandGLPoint);
    }
    if (_lines.count > 0) {
        _customCommandGLLine.init(_globalZOrder, transform, flags);
        if (!_customCommandGLLine.func)
            _customCommandGLLine.func = [this] { onDrawGLLine(_drawTransform, _drawFlags); };
        renderer->addCommand(&_customCommandGLLine);
    }
}

void DrawNode::onDraw(const Mat4& transform, std::uint32_t /*flags*/) {
    GLProgramState* state = getGLProgramState();
    // Triangles use the node's program state, which applies the transform and its own uniforms.
    // Lines and points instead fetch their programs from the cache.
    if (!state || !state->getGLProgram()) return;
    state->apply(transform);
    drawBuffer(_triangles, state->getGLProgram(), GL_TRIANGLES);
}

void DrawNode::onDrawGLLine(const Mat4& transform, std::uint32_t /*flags*/) {
    GLProgram* program = cachedProgram(GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR);
    if (!program) return;
    program->use();
    program->setBuiltinUniforms(transform);
    drawBuffer(_lines, program, GL_LINES);
}

void DrawNode::onDrawGLPoint(const Mat4& transform, std::uint32_t /*flags*/) {
    GLProgram* program = cachedProgram(GLProgram::SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE);
    if (!program) return;
    program->use();
    program->setBuiltinUniforms(transform);
    drawBuffer(_points, program, GL_POINTS);
}

void DrawNode::drawBuffer(Buffer& buffer, GLProgram* program, GLenum mode) {
    // Only programs that declare u_alpha receive it: the displayed opacity of 0–255 is mapped to
    // 0–1, so 128 gives about 0.50.
    if (const Uniform* alpha = program->getUniform("u_alpha"))
        program->setUniformFloat(alpha->location, _displayedOpacity / 255.0f);
    GLStateCache::blendFunc(_blendFunc.src, _blendFunc.dst);

    // glBufferData re-sends the whole capacity, which also resizes the GPU buffer after
    // ensureCapacity has grown the array.
    if (buffer.dirty) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kStride) * buffer.capacity, buffer.data.get(),
                     GL_STREAM_DRAW);
        buffer.dirty = false;
    }
    if (_usesVAO) {
        GLStateCache::bindVAO(buffer.vao);
    } else {
        // Without array objects the attributes are enabled by bit mask, and the texture-coordinate
        // bit comes from its queried location; location 2, for example, gives 1u << 2 = 4.
        const GLuint texCoord = texCoordLocation(program);
        GLStateCache::enableVertexAttribs(GLProgram::VERTEX_ATTRIB_FLAG_POSITION | GLProgram::VERTEX_ATTRIB_FLAG_COLOR |
                                          (1u << texCoord));
        glBindBuffer(GL_ARRAY_BUFFER, buffer.vbo);
        describeAttributes(texCoord);
    }

    // glLineWidth is applied on every line draw, so a setLineWidth call takes effect at the next
    // frame.
    if (mode == GL_LINES) glLineWidth(_lineWidth);
    // Only count vertices are drawn; the tail of the capacity is uploaded but ignored.
    glDrawArrays(mode, 0, buffer.count);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (_usesVAO) GLStateCache::bindVAO(0);

    // Counts one batch and count vertices for statistics, and is skipped when there is no director
    // or renderer.
    if (Renderer* renderer = _director ? _director->getRenderer() : nullptr) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(buffer.count);
    }
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color) {
    if (!ensureCapacity(_lines, 2)) return;
    const Color4B c(color);
    V2F_C4B_T2F* out = _lines.data.get() + _lines.count;
    // Lines carry a zero edge vector, since the shared layout needs a value for that attribute.
    out[0] = {from, c, {0.0f, 0.0f}};
    out[1] = {to, c, {0.0f, 0.0f}};
    _lines.count += 2;
    _lines.dirty = true;
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    // 18 vertices make 6 triangles: two for each end cap and two for the body.
    if (!ensureCapacity(_triangles, 18)) return;
    const Vec2& a = from;
    const Vec2& b = to;
    // n is the unit normal of a→b, and t = perp(n) points from b back toward a. Example with
    // a=(0,0), b=(10,0) and radius 1: n=(0,1) and t=(-1,0), giving p0=(11,-1), p1=(11,1),
    // p2=(10,-1), p3=(10,1), p4=(0,-1), p5=(0,1), p6=(-1,-1) and p7=(-1,1), so each cap reaches
    // radius past its end.
    const Vec2 n = normalized(perp(b - a));
    const Vec2 t = perp(n);
    const Vec2 nw = n * radius;
    const Vec2 tw = t * radius;
    const Vec2 p0 = b - (nw + tw);
    const Vec2 p1 = b + (nw - tw);
    const Vec2 p2 = b - nw;
    const Vec2 p3 = b + nw;
    const Vec2 p4 = a - nw;
    const Vec2 p5 = a + nw;
    const Vec2 p6 = a - (nw - tw);
    const Vec2 p7 = a + (nw + tw);

    // The edge vectors reach length sqrt(2) at the cap corners, so the program rounds the ends.
    const Color4B c(color);
    const V2F_C4B_T2F vertices[18] = {
        {p0, c, tex(-(n + t))}, {p1, c, tex(n - t)}, {p2, c, tex(-n)},  // end cap at b
        {p3, c, tex(n)},        {p1, c, tex(n - t)}, {p2, c, tex(-n)},
        {p3, c, tex(n)},        {p4, c, tex(-n)},    {p2, c, tex(-n)},  // body
        {p3, c, tex(n)},        {p4, c, tex(-n)},    {p5, c, tex(n)},
        {p6, c, tex(t - n)},    {p4, c, tex(-n)},    {p5, c, tex(n)},  // end cap at a
        {p6, c, tex(t - n)},    {p7, c, tex(n + t)}, {p5, c, tex(n)},
    };
    std::memcpy(_triangles.data.get() + _triangles.count, vertices, sizeof vertices);
    _triangles.count += 18;
    _triangles.dirty = true;
}

void DrawNode::drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    // Exactly 2 points give no fill triangles, only an outline band when a border is requested.
    if (!verts || count < 2) return;
    const bool outline = borderColor.a > 0.0f && borderWidth > 0.0f;
    // The fill is a fan of count - 2 triangles, and the outline adds two triangles (6 vertices)
    // per edge, so the total is 3(count - 2) + 6·count = 3(3·count - 2). A bordered square
    // therefore needs 6 + 24 = 30 vertices.
    const long long needed = outline ? 3LL * (3LL * count - 2) : 3LL * (count - 2);

    struct Extrude {
        Vec2 offset;
        Vec2 normal;
    };
    std::unique_ptr<Extrude[]> extrude;
    if (outline) {
        // Allocated before ensureCapacity, so a failure here leaves the triangle array untouched.
        extrude.reset(new (std::nothrow) Extrude[static_cast<std::size_t>(count)]);
        if (!extrude) {
            log("DrawNode: out of memory for the outline of %d points", count);
            return;
        }
    }
    if (!ensureCapacity(_triangles, needed)) return;

    V2F_C4B_T2F* out = _triangles.data.get() + _triangles.count;
    const Color4B fill(fillColor);
    // The fan starts at verts[0]; for a square it produces triangles (0,1,2) and (0,2,3).
    for (int i = 0; i < count - 2; ++i) {
        *out++ = {verts[0], fill, {0.0f, 0.0f}};
        *out++ = {verts[i + 1], fill, {0.0f, 0.0f}};
        *out++ = {verts[i + 2], fill, {0.0f, 0.0f}};
    }

    if (outline) {
        for (int i = 0; i < count; ++i) {
            // Neighbours wrap around, so the first point's previous neighbour is the last point.
            const Vec2& previous = verts[(i - 1 + count) % count];
            const Vec2& next = verts[(i + 1) % count];
            const Vec2 e1 = normalized(perp(verts[i] - previous));
            const Vec2 e2 = normalized(perp(next - verts[i]));
            // The miter offset is (e1 + e2) / (1 + e1·e2). On a straight run e1 = e2 and the
            // offset is e1. At a right angle e1·e2 = 0 and the offset is e1 + e2, of length
            // sqrt(2), which keeps both edges borderWidth from the band's sides.
            extrude[i] = {(e1 + e2) * (1.0f / (dot(e1, e2) + 1.0f)), e2};
        }
        const Color4B border(borderColor);
        // Each edge i→j becomes a quad reaching borderWidth to either side along the corner
        // offsets, split into two triangles, with edge vectors ±e0 across the band.
        for (int i = 0; i < count; ++i) {
            const int j = (i + 1) % count;
            const Vec2 e0 = extrude[i].normal;
            const Vec2 inner0 = verts[i] - extrude[i].offset * borderWidth;
            const Vec2 inner1 = verts[j] - extrude[j].offset * borderWidth;
            const Vec2 outer0 = verts[i] + extrude[i].offset * borderWidth;
            const Vec2 outer1 = verts[j] + extrude[j].offset * borderWidth;
            *out++ = {inner0, border, tex(-e0)};
            *out++ = {inner1, border, tex(-e0)};
            *out++ = {outer1, border, tex(e0)};
            *out++ = {inner0, border, tex(-e0)};
            *out++ = {outer0, border, tex(e0)};
            *out++ = {outer1, border, tex(e0)};
        }
    }

    // needed matches exactly the number of vertices the loops above wrote.
    _triangles.count += static_cast<int>(needed);
    _triangles.dirty = true;
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    // The corners run in order around the rectangle, so the fan yields two triangles; the
    // zero-alpha border means no outline is drawn.
    const Vec2 corners[4] = {origin, {destination.x, origin.y}, destination, {origin.x, destination.y}};
    drawPolygon(corners, 4, color, 0.0f, Color4F(0.0f, 0.0f, 0.0f, 0.0f));
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                               float scaleY, const Color4F& color) {
    if (segments < 2 || segments > static_cast<unsigned int>(INT_MAX)) return;
    std::unique_ptr<Vec2[]> points(new (std::nothrow) Vec2[segments]);
    if (!points) return;
    // 2π divided by segments. With 4 segments and angle 0, the points sit at 0, π/2, π and 3π/2,
    // scaled by radius and then by scaleX and scaleY.
    const float coef = 6.2831855f / static_cast<float>(segments);
    for (unsigned int i = 0; i < segments; ++i) {
        const float rads = coef * static_cast<float>(i) + angle;
        points[i] = {center.x + scaleX * (radius * std::cos(rads)), center.y + scaleY * (radius * std::sin(rads))};
    }
    drawPolygon(points.get(), static_cast<int>(segments), color, 0.0f, Color4F(0.0f, 0.0f, 0.0f, 0.0f));
}

// The counts drop to zero but the arrays keep their capacity, so later shapes reuse the memory.
void DrawNode::clear() {
    _triangles.count = _points.count = _lines.count = 0;
    _triangles.dirty = _points.dirty = _lines.dirty = true;
    _lineWidth = _defaultLineWidth;
}

}  // namespace dk
