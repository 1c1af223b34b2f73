#pragma once
// Flat geometry built at run time: thick segments with round ends, filled polygons with optional
// outlines, rectangles, circles and thin GL lines. Shapes pile up in CPU arrays until `clear`; each
// frame the node queues one command per non-empty kind (triangles, points, lines), which uploads
// that kind's buffer only when it changed and draws it in one call.

#include <GLES2/gl2.h>

#include <cstdint>

#include "engine/core/math/BlendFunc.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Mat4.h"
#include "engine/core/math/Vec2.h"
#include "engine/renderer/V2F_C4B_T2F.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/scene/Node.h"

namespace dk {

class GLProgram;

class DrawNode : public Node {
public:
    static constexpr int kInitialTriangleCapacity = 512;
    static constexpr int kInitialPointCapacity = 64;
    static constexpr int kInitialLineCapacity = 256;

    // Callers pass 2; null when allocation or init fails.
    static DrawNode* create(float defaultLineWidth = 2.0f);

    ~DrawNode() override;
    bool init() override;

    // Two line vertices, drawn with the current line width.
    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
    // A band 2 * radius wide with rounded ends: 18 triangle vertices.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    // A fan of count - 2 fill triangles, plus two outline triangles per edge when both the border
    // width and the border alpha are above 0. Fewer than 2 points draw nothing.
    void drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    // Coordinates in points of the node's space, as for every shape here.
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // One point per segment of an ellipse (angle in radians), filled, no border.
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                         float scaleY, const Color4F& color);
    // Forgets every shape and puts the line width back to the one given at creation.
    void clear();

    // In points.
    void setLineWidth(float width) { _lineWidth = width; }
    float getLineWidth() const { return _lineWidth; }

    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    using Node::draw;

    virtual void onDraw(const Mat4& transform, std::uint32_t flags);
    virtual void onDrawGLLine(const Mat4& transform, std::uint32_t flags);
    virtual void onDrawGLPoint(const Mat4& transform, std::uint32_t flags);

    // Vertex counts and capacities, and the CPU arrays (what the next upload sends).
    int getTriangleCount() const { return _triangles.count; }
    int getTriangleCapacity() const { return _triangles.capacity; }
    const V2F_C4B_T2F* getTriangleVertices() const { return _triangles.data.get(); }
    int getLineCount() const { return _lines.count; }
    int getLineCapacity() const { return _lines.capacity; }
    const V2F_C4B_T2F* getLineVertices() const { return _lines.data.get(); }
    int getPointCount() const { return _points.count; }
    int getPointCapacity() const { return _points.capacity; }

protected:
    explicit DrawNode(float defaultLineWidth);

    // One kind of geometry: its GL objects, its CPU array and whether the GPU copy is stale.
    struct Buffer {
        GLuint vao = 0;
        GLuint vbo = 0;
        int capacity = 0;
        int count = 0;
        std::unique_ptr<V2F_C4B_T2F[]> data;
        bool dirty = false;
    };

    // Room for `more` vertices, growing by max(capacity, more). False (with a log line, nothing
    // changed) when the vertices cannot be counted or the array cannot grow.
    bool ensureCapacity(Buffer& buffer, long long more);
    void setupBuffer(Buffer& buffer, GLProgram* program);
    // Uploads when dirty, binds the layout, draws, and counts the draw.
    void drawBuffer(Buffer& buffer, GLProgram* program, GLenum mode);

    Buffer _triangles;
    Buffer _points;
    Buffer _lines;
    BlendFunc _blendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    CustomCommand _customCommand;
    CustomCommand _customCommandGLPoint;
    CustomCommand _customCommandGLLine;
    // The model-view and flags of the last draw, for the commands' callbacks.
    Mat4 _drawTransform;
    std::uint32_t _drawFlags = 0;
    bool _usesVAO = false;
    float _lineWidth;
    float _defaultLineWidth;
};

}  // namespace dk
