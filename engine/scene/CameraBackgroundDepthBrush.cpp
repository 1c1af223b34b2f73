/*
 * Sets up and draws the quad that resets depth. init fetches the shared clear program and fills a
 * quad spanning clip space. drawBackground saves the GL depth state, then draws that quad with the
 * depth test forced to pass and depth writes on, so every covered fragment takes the brush's
 * depth. It then puts the saved depth state back. init must run before drawBackground, which the
 * factory ensures.
 */
#include "engine/scene/CameraBackgroundDepthBrush.h"

#include <GLES2/gl2.h>

#include "engine/core/math/Mat4.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"

namespace dk {

bool CameraBackgroundDepthBrush::init() {
    // The state may come back null; drawBackground then skips the draw but still restores state.
    _glProgramState.reset(GLProgramState::getOrCreateForProgramName("ShaderCameraClear"));

    // The whole clip square; the program puts it at the brush's depth.
    _quad.topLeft.position = Vec3(-1.0f, 1.0f, 0.0f);
    _quad.bottomLeft.position = Vec3(-1.0f, -1.0f, 0.0f);
    _quad.topRight.position = Vec3(1.0f, 1.0f, 0.0f);
    _quad.bottomRight.position = Vec3(1.0f, -1.0f, 0.0f);

    const Color4B colour(0, 0, 0, 1);
    _quad.topLeft.color = _quad.bottomLeft.color = _quad.topRight.color = _quad.bottomRight.color = colour;

    _quad.topLeft.texCoord = Tex2F{0.0f, 1.0f};
    _quad.bottomLeft.texCoord = Tex2F{0.0f, 0.0f};
    _quad.topRight.texCoord = Tex2F{1.0f, 1.0f};
    _quad.bottomRight.texCoord = Tex2F{1.0f, 0.0f};
    return true;
}

void CameraBackgroundDepthBrush::drawBackground(Camera* /*camera*/) {
    // Colour writes follow _clearColor, so with it false only depth is written; stencil writes are
    // switched off below.
    const GLboolean colourMask = _clearColor ? GL_TRUE : GL_FALSE;
    glColorMask(colourMask, colourMask, colourMask, colourMask);
    glStencilMask(0);

    const GLboolean oldDepthTest = glIsEnabled(GL_DEPTH_TEST);
    GLint oldDepthFunc = GL_LESS;
    glGetIntegerv(GL_DEPTH_FUNC, &oldDepthFunc);
    GLboolean oldDepthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &oldDepthMask);

    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    // ALWAYS lets the quad overwrite whatever depth is stored, whether nearer or farther.
    glDepthFunc(GL_ALWAYS);

    // Without its program there is nothing to draw with; the state is restored all the same.
    if (_glProgramState) {
        _glProgramState->setUniformFloat("depth", _depth);
        // Identity, because the quad's positions are already clip coordinates.
        _glProgramState->apply(Mat4::IDENTITY);

        // With no VAO and no array buffer bound, the attribute pointers below are client addresses
        // inside _quad.
        GLStateCache::bindVAO(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        GLStateCache::enableVertexAttribs(7);
        const auto* base = reinterpret_cast<const char*>(&_quad);
        constexpr GLsizei stride = sizeof(V3F_C4B_T2F);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                              base + offsetof(V3F_C4B_T2F, position));
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              base + offsetof(V3F_C4B_T2F, color));
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                              base + offsetof(V3F_C4B_T2F, texCoord));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        // Two triangles over the four vertices, sharing vertices 1 and 2. They are read from
        // client memory because no element buffer is bound.
        static const GLushort indices[] = {0, 1, 2, 3, 2, 1};
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, indices);
    }

    // Test and mask are turned back off only if they were off before; otherwise the values set
    // above already match what was saved.
    if (!oldDepthTest) glDisable(GL_DEPTH_TEST);
    glDepthFunc(GLenum(oldDepthFunc));
    if (!oldDepthMask) glDepthMask(GL_FALSE);

    glStencilMask(0xFFFFF);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

}  // namespace dk
