#pragma once
// Record of the GL state the engine last set: the current program, the blend function, the texture
// on each unit and the active unit, the bound vertex array object and the enabled attribute arrays.
// A request for the state already in place costs one comparison and no GL call. The record only
// knows what passed through it: after GL is called around it, `invalidate` before relying on it.
// GL thread only.

#include <GLES2/gl2.h>

#include <cstdint>

namespace dk {

class Texture2D;

namespace GLStateCache {

// Texture units the record covers; attribute arrays likewise.
constexpr int kMaxTextureUnits = 16;
constexpr int kMaxVertexAttribs = 16;

// Resets the director's matrix stacks, then forgets program, textures, blend function, VAO and the
// attribute mask (the active unit is kept: GL still has it).
void invalidate();

void useProgram(GLuint program);
// Always reaches GL; forgets the program when it is the current one.
void deleteProgram(GLuint program);

// GL_ONE, GL_ZERO switches blending off; any other pair switches it on with those factors.
void blendFunc(GLenum sfactor, GLenum dfactor);
// The uncached change behind blendFunc, mirrored into the default render-state block.
void setBlending(GLenum sfactor, GLenum dfactor);

void bindTexture2DN(GLuint textureUnit, GLuint textureId);
// One name per unit whatever the target: the slot table is shared with the 2D binds.
void bindTextureN(GLuint textureUnit, GLuint textureId, GLuint textureType);
void bindTexture2D(GLuint textureId);
// The texture on unit 0 and, when it has one, its alpha companion on unit 1.
void bindTexture2D(Texture2D* texture);
// Clears every unit holding the name, then deletes it in GL.
void deleteTexture(GLuint textureId);

// Only when the GPU shares vertex array objects; a no-op otherwise (the cached name stays 0).
void bindVAO(GLuint vaoId);
// Unbinds any VAO first, then enables or disables exactly the arrays whose bit changed.
void enableVertexAttribs(std::uint32_t flags);

// Nothing to do: programs read the projection from the director on every draw.
void setProjectionMatrixDirty();

}  // namespace GLStateCache
}  // namespace dk
