#pragma once
// Binds the vertex attributes of a mesh drawn through a material pass: either one vertex array
// object that recorded the layout, or the mesh's two buffers with the program state's attribute
// values applied on every bind.

#include <GLES2/gl2.h>

#include <array>
#include <cstdint>

#include "engine/core/base/Ref.h"
#include "engine/core/base/RefPtr.h"

namespace dk {

class GLProgramState;

class VertexAttribBinding : public Ref {
public:
    // Shader attribute name of each vertex attribute kind, in kind order (position, colour, texture
    // coordinates 0-3, normal, blend weight, blend index, tangent, binormal).
    static const std::array<const char*, 11> attributeNames;

    // A binding for the mesh buffers with the attribute values of the program state (retained).
    // Where the GPU offers vertex array objects the layout is recorded in one now. Null for a null
    // state or a failed allocation.
    static VertexAttribBinding* create(GLuint vertexBuffer, GLuint indexBuffer, GLProgramState* programState);

    ~VertexAttribBinding() override;
    VertexAttribBinding(const VertexAttribBinding&) = delete;
    VertexAttribBinding& operator=(const VertexAttribBinding&) = delete;

    void bind();
    void unbind();

    GLuint getVAO() const { return _handle; }
    std::uint32_t getVertexAttribsFlags() const { return _vertexAttribsFlags; }

private:
    VertexAttribBinding() = default;
    bool init(GLuint vertexBuffer, GLuint indexBuffer, GLProgramState* programState);
    void applyAttributes();

    GLuint _handle = 0;
    GLuint _vertexBuffer = 0;
    GLuint _indexBuffer = 0;
    RefPtr<GLProgramState> _programState;
    std::uint32_t _vertexAttribsFlags = 0;
};

}  // namespace dk
