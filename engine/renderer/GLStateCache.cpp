#include "engine/renderer/GLStateCache.h"

#include "engine/core/Configuration.h"
#include "engine/core/Director.h"
#include "engine/core/StandInTrace.h"
#include "engine/renderer/RenderState.h"

namespace dk::GLStateCache {

namespace {
GLenum s_blendingSource = GLenum(-1);
GLenum s_blendingDest = GLenum(-1);
std::uint32_t s_attributeFlags = 0;

void setBlending(GLenum sfactor, GLenum dfactor) {
    auto* block = RenderState::StateBlock::getDefault();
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
}  // namespace

void blendFunc(GLenum sfactor, GLenum dfactor) {
    if (sfactor == s_blendingSource && dfactor == s_blendingDest) return;
    s_blendingSource = sfactor;
    s_blendingDest = dfactor;
    setBlending(sfactor, dfactor);
}

void useProgram(GLuint program) { glUseProgram(program); }

void bindTexture2D(GLuint textureId) { bindTexture2DN(0, textureId); }

void bindTexture2DN(GLuint textureUnit, GLuint textureId) {
    glActiveTexture(GL_TEXTURE0 + textureUnit);
    glBindTexture(GL_TEXTURE_2D, textureId);
}

void bindVAO(GLuint vaoId) {
    Configuration* conf = Configuration::getInstance();
    if (!conf || !conf->supportsShareableVAO()) return;
    conf->getGLExtensions().bindVertexArrayOES(vaoId);
}

void enableVertexAttribs(std::uint32_t flags) {
    bindVAO(0);
    for (GLuint i = 0; i < 16; ++i) {
        const std::uint32_t bit = 1u << i;
        if ((flags & bit) == (s_attributeFlags & bit)) continue;
        if (flags & bit)
            glEnableVertexAttribArray(i);
        else
            glDisableVertexAttribArray(i);
    }
    s_attributeFlags = flags;
}

void setProjectionMatrixDirty() {}

void invalidate() {
    StandInTrace::record("GLStateCache::invalidate");
    Director::getInstance()->resetMatrixStack();
    s_blendingSource = GLenum(-1);
    s_blendingDest = GLenum(-1);
    s_attributeFlags = 0;
}

}  // namespace dk::GLStateCache
