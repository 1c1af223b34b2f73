#include "engine/renderer/GLStateCache.h"

#include "engine/core/Configuration.h"
#include "engine/core/Director.h"
#include "engine/core/StandInTrace.h"
#include "engine/renderer/RenderState.h"

namespace dk::GLStateCache {

namespace {
GLenum s_blendingSource = GLenum(-1);
GLenum s_blendingDest = GLenum(-1);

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

void bindVAO(GLuint vaoId) {
    Configuration* configuration = Configuration::getInstance();
    if (!configuration || !configuration->supportsShareableVAO()) return;
    const GLExtensions& ext = configuration->getGLExtensions();
    if (ext.bindVertexArrayOES) ext.bindVertexArrayOES(vaoId);
}

void setProjectionMatrixDirty() {}

void invalidate() {
    StandInTrace::record("GLStateCache::invalidate");
    Director::getInstance()->resetMatrixStack();
    s_blendingSource = GLenum(-1);
    s_blendingDest = GLenum(-1);
}

}  // namespace dk::GLStateCache
