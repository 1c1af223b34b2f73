/*
 * Binds a mesh's vertex and index buffers with its program state's attributes. create() allocates
 * and runs init(), which retains the state. When shareable VAOs are supported, init() records the
 * buffers, enabled attributes and pointers into one VAO once. bind() then only binds that VAO.
 * Without a VAO, bind() rebinds both buffers, enables attributes through the state cache and
 * reapplies the pointers on every call. unbind() follows whichever path was taken.
 */
#include "engine/renderer/VertexAttribBinding.h"

#include <new>

#include "engine/core/Configuration.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"

namespace dk {

const std::array<const char*, 11> VertexAttribBinding::attributeNames = {
    "a_position", "a_color",       "a_texCoord",   "a_texCoord1", "a_texCoord2", "a_texCoord3",
    "a_normal",   "a_blendWeight", "a_blendIndex", "a_tangent",   "a_binormal",
};

VertexAttribBinding* VertexAttribBinding::create(GLuint vertexBuffer, GLuint indexBuffer,
                                                 GLProgramState* programState) {
    // A null state is refused here because init() dereferences it.
    if (!programState) return nullptr;
    auto* binding = new (std::nothrow) VertexAttribBinding();
    if (!binding) return nullptr;
    if (!binding->init(vertexBuffer, indexBuffer, programState)) {
        delete binding;
        return nullptr;
    }
    // The binding comes back autoreleased, so a holder must retain it.
    binding->autorelease();
    return binding;
}

bool VertexAttribBinding::init(GLuint vertexBuffer, GLuint indexBuffer, GLProgramState* programState) {
    _vertexBuffer = vertexBuffer;
    _indexBuffer = indexBuffer;
    _programState.reset(programState);
    // Bit i of the mask stands for attribute location i.
    _vertexAttribsFlags = _programState->getVertexAttribMask();

    auto* config = Configuration::getInstance();
    if (config->supportsShareableVAO()) {
        config->getGLExtensions().genVertexArraysOES(1, &_handle);
        GLStateCache::bindVAO(_handle);
        glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
        // The attributes are enabled inside the VAO, not through the cache's mask of the default state.
        for (GLuint i = 0; i < 32; ++i)
            if (_vertexAttribsFlags & (1u << i)) glEnableVertexAttribArray(i);
        applyAttributes();
        // The element buffer is bound while the VAO is current, so it is recorded in the VAO. The
        // VAO is unbound before the buffers are zeroed so that zeroing them does not touch the
        // recording.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
        GLStateCache::bindVAO(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    return true;
}

VertexAttribBinding::~VertexAttribBinding() {
    if (_handle) {
        const auto& ext = Configuration::getInstance()->getGLExtensions();
        if (ext.deleteVertexArraysOES) ext.deleteVertexArraysOES(1, &_handle);
        GLStateCache::bindVAO(0);
    }
}

void VertexAttribBinding::applyAttributes() { _programState->applyAttributes(false); }

void VertexAttribBinding::bind() {
    if (_handle) {
        GLStateCache::bindVAO(_handle);
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    GLStateCache::enableVertexAttribs(_vertexAttribsFlags);
    applyAttributes();
}

void VertexAttribBinding::unbind() {
    if (_handle) {
        GLStateCache::bindVAO(0);
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

}  // namespace dk
