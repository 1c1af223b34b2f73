#pragma once
// Record of the GL state the engine last set, so repeated requests skip the GL call. Placeholder:
// the blend function, texture units, the vertex array object and the enabled attributes; programs
// arrive with the full cache.

#include <GLES2/gl2.h>

#include <cstdint>

namespace dk {
class Texture2D;
}

namespace dk::GLStateCache {

// GL_ONE, GL_ZERO switches blending off; any other pair switches it on.
void blendFunc(GLenum sfactor, GLenum dfactor);
// Binds the name on texture unit 0.
void bindTexture2D(GLuint textureId);
// Binds the texture's name on unit 0 and its alpha companion, when it has one, on unit 1; a null
// texture binds name 0.
void bindTexture2D(Texture2D* texture);
void bindTexture2DN(GLuint textureUnit, GLuint textureId);
// Binds the vertex array object when the GPU offers them; 0 unbinds.
void bindVAO(GLuint vaoId);
// Unbinds any vertex array object, then enables attribute i exactly when bit i of the mask is set.
void enableVertexAttribs(std::uint32_t flags);
// Nothing to do: the programs read the projection from the director every draw.
void setProjectionMatrixDirty();
// Forgets every cached value (and resets the director's matrix stacks) so the next request reaches GL.
void invalidate();

}  // namespace dk::GLStateCache
