#pragma once
// Record of the GL state the engine last set, so repeated requests skip the GL call. Placeholder:
// the blend function only; programs, textures, VAOs and attributes arrive with the full cache.

#include <GLES2/gl2.h>

namespace dk::GLStateCache {

// GL_ONE, GL_ZERO switches blending off; any other pair switches it on.
void blendFunc(GLenum sfactor, GLenum dfactor);
// Binds the vertex array object when the GPU offers them; 0 unbinds.
void bindVAO(GLuint vaoId);
// Nothing to do: the programs read the projection from the director every draw.
void setProjectionMatrixDirty();
// Forgets every cached value (and resets the director's matrix stacks) so the next request reaches GL.
void invalidate();

}  // namespace dk::GLStateCache
