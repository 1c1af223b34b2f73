/*
 * Each request is compared with a file-local record, and GL is called only when the request
 * differs; the record is then updated. invalidate resets the record, so the next request of each
 * kind reaches GL. Deleting a program or texture clears every record slot naming it, so a later
 * object given the same name is bound again. blendFunc also mirrors the change into the default
 * render-state block.
 */
#include "engine/renderer/GLStateCache.h"

#include "engine/core/Configuration.h"
#include "engine/core/Director.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Texture2D.h"

namespace dk::GLStateCache {

namespace {
// "None" is all bits set, so that the first request of any name (0 included) reaches GL.
constexpr GLuint kNone = GLuint(-1);

GLuint s_currentProgram = kNone;
GLuint s_boundTextures[kMaxTextureUnits] = {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
                                            kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone};
GLenum s_blendingSource = GLenum(-1);
GLenum s_blendingDest = GLenum(-1);
GLenum s_activeTexture = GLenum(-1);
// Starts at 0, not the all-bits value: GL's default vertex array is 0, so a first bindVAO(0) is
// skipped.
GLuint s_vao = 0;
// Bit i set means attribute array i was last enabled through enableVertexAttribs.
std::uint32_t s_attributeFlags = 0;
}  // namespace

void invalidate() {
    Director::getInstance()->resetMatrixStack();
    s_attributeFlags = 0;
    s_currentProgram = kNone;
    for (GLuint& slot : s_boundTextures) slot = kNone;
    s_blendingSource = GLenum(-1);
    s_blendingDest = GLenum(-1);
    s_vao = 0;
}

void useProgram(GLuint program) {
    if (program == s_currentProgram) return;
    s_currentProgram = program;
    glUseProgram(program);
}

void deleteProgram(GLuint program) {
    // Clearing the record makes the next useProgram reach GL even if GL hands the same name to a
    // new program.
    if (program == s_currentProgram) s_currentProgram = kNone;
    glDeleteProgram(program);
}

void blendFunc(GLenum sfactor, GLenum dfactor) {
    // The call is skipped only when both factors match the record.
    if (sfactor == s_blendingSource && dfactor == s_blendingDest) return;
    s_blendingSource = sfactor;
    s_blendingDest = dfactor;
    setBlending(sfactor, dfactor);
}

void setBlending(GLenum sfactor, GLenum dfactor) {
    auto* block = RenderState::StateBlock::getDefault();
    // This pair means blending off; the block then records blend off and keeps its earlier
    // factors.
    if (sfactor == GL_ONE && dfactor == GL_ZERO) {
        glDisable(GL_BLEND);
        if (block) block->setBlend(false);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(sfactor, dfactor);
        if (block) {
            block->setBlend(true);
            block->setBlendSrc(sfactor);
            block->setBlendDst(dfactor);
        }
    }
}

void bindTexture2DN(GLuint textureUnit, GLuint textureId) { bindTextureN(textureUnit, textureId, GL_TEXTURE_2D); }

void bindTextureN(GLuint textureUnit, GLuint textureId, GLuint textureType) {
    // Outside the table there is no slot to record into.
    if (textureUnit >= GLuint(kMaxTextureUnits)) return;
    if (s_boundTextures[textureUnit] == textureId) return;
    s_boundTextures[textureUnit] = textureId;
    // Unit 3 becomes GL_TEXTURE3.
    const GLenum unit = GL_TEXTURE0 + textureUnit;
    // glBindTexture acts on the active unit, so the unit is switched first; the switch stays in
    // place after the call returns.
    if (s_activeTexture != unit) {
        s_activeTexture = unit;
        glActiveTexture(unit);
    }
    glBindTexture(textureType, textureId);
}

void bindTexture2D(GLuint textureId) { bindTexture2DN(0, textureId); }

void bindTexture2D(Texture2D* texture) {
    if (!texture) return;
    bindTexture2DN(0, texture->getGLName());
    const GLuint alphaName = texture->getAlphaTextureName();
    // A texture without an alpha companion leaves unit 1 as it was.
    if (alphaName != 0) bindTexture2DN(1, alphaName);
}

void deleteTexture(GLuint textureId) {
    for (GLuint& slot : s_boundTextures) {
        // Every unit holding the name is cleared, not only the first one.
        if (slot == textureId) slot = kNone;
    }
    glDeleteTextures(1, &textureId);
}

void bindVAO(GLuint vaoId) {
    auto* conf = Configuration::getInstance();
    if (!conf || !conf->supportsShareableVAO()) return;
    if (s_vao == vaoId) return;
    const auto bind = conf->getGLExtensions().bindVertexArrayOES;
    // The record changes only after the extension function is found, so a missing function leaves
    // it as it was.
    if (!bind) return;
    s_vao = vaoId;
    bind(vaoId);
}

void enableVertexAttribs(std::uint32_t flags) {
    // Vertex attribute enables belong to the bound vertex array, so the default array is bound
    // before they change.
    bindVAO(0);
    // Only bits 0 to 15 reach GL. Example: going from 0b0101 to 0b0110 disables array 0, enables
    // array 1 and leaves array 2 on.
    for (int i = 0; i < kMaxVertexAttribs; ++i) {
        const std::uint32_t bit = 1u << i;
        const bool wanted = (flags & bit) != 0;
        const bool enabled = (s_attributeFlags & bit) != 0;
        if (wanted == enabled) continue;
        if (wanted)
            glEnableVertexAttribArray(GLuint(i));
        else
            glDisableVertexAttribArray(GLuint(i));
    }
    s_attributeFlags = flags;
}

void setProjectionMatrixDirty() {}

}  // namespace dk::GLStateCache
