/*
 * Wraps a GL framebuffer name with the values it is cleared to, and registers every instance in a
 * set so clearAllFBOs can reach them all. The default instance wraps whatever framebuffer is bound
 * on its first request and is kept in a static until it is destroyed. applyFBO saves the current
 * binding and restoreFBO puts it back, so the two are called in pairs.
 */
#include "engine/renderer/FrameBuffer.h"

#include <new>
#include <set>

namespace dk::experimental {

namespace {
// A function-local static, so the set is built before the first constructor inserts into it.
std::set<FrameBuffer*>& liveFrameBuffers() {
    static std::set<FrameBuffer*> live;
    return live;
}
FrameBuffer* s_defaultFBO = nullptr;
}  // namespace

FrameBuffer::FrameBuffer() { liveFrameBuffers().insert(this); }

FrameBuffer::~FrameBuffer() {
    // The default one borrows the view's framebuffer; it is not ours to delete.
    if (!_isDefault && _fbo != 0) glDeleteFramebuffers(1, &_fbo);
    _fbo = 0;
    liveFrameBuffers().erase(this);
    // The next getOrCreateDefaultFBO call then builds a new default instance.
    if (s_defaultFBO == this) s_defaultFBO = nullptr;
}

FrameBuffer* FrameBuffer::getOrCreateDefaultFBO(GLView* view) {
    if (s_defaultFBO) return s_defaultFBO;
    if (!view) return nullptr;
    auto* fbo = new (std::nothrow) FrameBuffer();
    if (!fbo) return nullptr;
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    fbo->_fbo = GLuint(bound);
    fbo->_isDefault = true;
    fbo->autorelease();
    s_defaultFBO = fbo;
    return fbo;
}

void FrameBuffer::clearAllFBOs() {
    for (FrameBuffer* fbo : liveFrameBuffers()) fbo->clearFBO();
}

void FrameBuffer::applyFBO() {
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_previousFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glCheckFramebufferStatus(GL_FRAMEBUFFER);
}

void FrameBuffer::clearFBO() {
    applyFBO();
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glClearDepthf(_clearDepth);
    glClearStencil(_clearStencil);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    restoreFBO();
}

void FrameBuffer::restoreFBO() { glBindFramebuffer(GL_FRAMEBUFFER, GLuint(_previousFBO)); }

}  // namespace dk::experimental
