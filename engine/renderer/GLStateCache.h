#pragma once
// Record of the GL state the engine last set, so repeated requests skip the GL call. Placeholder:
// the blend function and the enabled-attribute mask are cached; programs, textures and VAOs go
// straight to GL until the full cache arrives.

#include <GLES2/gl2.h>

#include <cstdint>

namespace dk::GLStateCache {

// GL_ONE, GL_ZERO switches blending off; any other pair switches it on.
void blendFunc(GLenum sfactor, GLenum dfactor);
void useProgram(GLuint program);
void bindTexture2D(GLuint textureId);
void bindTexture2DN(GLuint textureUnit, GLuint textureId);
// Binds the vertex array object when the context offers them; 0 unbinds.
void bindVAO(GLuint vaoId);
// Bit i enables vertex attribute array i (position 1, colour 2, texture coordinates 4); binds VAO 0 first.
void enableVertexAttribs(std::uint32_t flags);
// Nothing to do: the programs read the projection from the director every draw.
void setProjectionMatrixDirty();
// Forgets every cached value (and resets the director's matrix stacks) so the next request reaches GL.
void invalidate();

}  // namespace dk::GLStateCache
