#pragma once
// GL shader program. Placeholder: compiles and links two stages with the fixed attribute locations
// and feeds the projection and model-view uniforms; the uniform cache, the full built-in set and the
// program's records of attributes and uniforms arrive with the full class.

#include <GLES2/gl2.h>

#include "engine/core/Ref.h"
#include "engine/core/math/Mat4.h"

namespace dk {

class GLProgram : public Ref {
public:
    enum {
        VERTEX_ATTRIB_POSITION = 0,
        VERTEX_ATTRIB_COLOR = 1,
        VERTEX_ATTRIB_TEX_COORD = 2,
    };

    // Autoreleased program built from the two stages, or null when a stage does not compile.
    static GLProgram* createWithSource(const char* vertexSource, const char* fragmentSource);

    ~GLProgram() override;

    bool initWithSource(const char* vertexSource, const char* fragmentSource);
    bool link();
    void use();
    // Projection from the director's stack, the given model-view and their product.
    void setBuiltinUniforms(const Mat4& modelView);
    GLint getUniformLocation(const char* name) const;
    GLuint getProgram() const { return _program; }

private:
    GLuint _program = 0;
    GLuint _vertShader = 0;
    GLuint _fragShader = 0;
};

}  // namespace dk
