/*
 * Implements the push, use-for-content and pop steps of stencil clipping. s_layer is shared by
 * every manager as the nesting counter, and each push takes the bit it names. Push saves the GL
 * stencil state and depth mask, then clears its bit with a full-screen quad. Use-for-content
 * restores depth writes and tests against this layer and every lower one. Pop restores the saved
 * stencil state. Each push needs exactly one matching pop, or s_layer drifts for every later clip.
 */
#include "engine/renderer/StencilStateManager.h"

#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"

namespace dk {

namespace {

// Layer L uses bit L; every manager shares the counter, so it is the nesting depth minus one.
GLint s_layer = -1;

// Mirrors the GL depth mask into the default state block, when there is one, so that block agrees
// with what glDepthMask has just set.
void setDefaultDepthWrite(bool enabled) {
    if (RenderState::StateBlock* block = RenderState::StateBlock::getDefault()) block->setDepthWrite(enabled);
}

}  // namespace

StencilStateManager::StencilStateManager() = default;

GLint StencilStateManager::getCurrentLayer() { return s_layer; }

void StencilStateManager::pushStencilLayer() {
    ++s_layer;

    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    // Example: with 8 stencil bits, layers 0 to 7 get a bit and layer 8 is refused. The 31 cap
    // keeps 1 << s_layer inside a positive GLint.
    _refused = s_layer >= stencilBits || s_layer >= 31;
    const GLint layerBit = _refused ? 0 : GLint(1) << s_layer;
    // This layer's bit and every bit below it. Example: layer 2 gives 4 | 3 = 7.
    _maskLayerLe = layerBit | (layerBit - 1);

    // Read before glEnable and glStencilMask below change this state, so that pop can put back
    // what was there before.
    _currentStencilEnabled = glIsEnabled(GL_STENCIL_TEST);
    GLint value = 0;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &value);
    _currentStencilWriteMask = GLuint(value);
    glGetIntegerv(GL_STENCIL_FUNC, &value);
    _currentStencilFunc = GLenum(value);
    glGetIntegerv(GL_STENCIL_REF, &_currentStencilRef);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &value);
    _currentStencilValueMask = GLuint(value);
    glGetIntegerv(GL_STENCIL_FAIL, &value);
    _currentStencilFail = GLenum(value);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &value);
    _currentStencilPassDepthFail = GLenum(value);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &value);
    _currentStencilPassDepthPass = GLenum(value);

    glEnable(GL_STENCIL_TEST);
    // Only this layer's bit can be written, so the clear and the stencil drawing leave the
    // enclosing layers' bits as they are.
    glStencilMask(GLuint(layerBit));

    glGetBooleanv(GL_DEPTH_WRITEMASK, &_currentDepthWriteMask);
    // The stencil shape writes no depth; useStencilForContent puts the saved mask back.
    glDepthMask(GL_FALSE);
    setDefaultDepthWrite(false);

    if (_refused) {
        // No bit is left for this layer: every fragment fails until the pop, stencil and content
        // alike, and no stencil bit can change.
        if (!_refusalLogged)
            log("StencilStateManager: stencil layer %d needs more than the %d stencil bits; clipping there draws "
                "nothing",
                s_layer, stencilBits);
        _refusalLogged = true;
        glStencilFunc(GL_NEVER, 0, 0);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        return;
    }
    // Reset so that a manager that fits again and later overflows logs once more.
    _refusalLogged = false;

    // Clear: every pixel fails, so the layer bit becomes 0 (1 when inverted) over the whole screen.
    glStencilFunc(GL_NEVER, layerBit, GLuint(layerBit));
    // Under GL_NEVER every fragment takes the fail op: GL_ZERO clears the bit, and GL_REPLACE
    // writes the reference, limited by the write mask to this bit.
    glStencilOp(_inverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
    drawFullScreenQuadClearStencil();

    // The stencil drawn next sets the bit wherever it covers, and draws no colour.
    glStencilFunc(GL_NEVER, layerBit, GLuint(layerBit));
    glStencilOp(_inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
}

void StencilStateManager::useStencilForContent() {
    glDepthMask(_currentDepthWriteMask);
    setDefaultDepthWrite(_currentDepthWriteMask != GL_FALSE);
    if (_refused) return;  // still nothing passes
    // Passes only where all bits in the mask are set. Example: at layer 1 the mask is 3, so both
    // bit 0 and bit 1 must be set.
    glStencilFunc(GL_EQUAL, _maskLayerLe, GLuint(_maskLayerLe));
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void StencilStateManager::popStencilLayer() {
    // Depth writes are not touched here; useStencilForContent restores them, so a pop without that
    // step leaves depth writes off.
    glStencilFunc(_currentStencilFunc, _currentStencilRef, _currentStencilValueMask);
    glStencilOp(_currentStencilFail, _currentStencilPassDepthFail, _currentStencilPassDepthPass);
    glStencilMask(_currentStencilWriteMask);
    if (!_currentStencilEnabled) glDisable(GL_STENCIL_TEST);
    _refused = false;
    // Push raises the counter even for a refused layer, so the decrement always balances it.
    --s_layer;
}

void StencilStateManager::drawFullScreenQuadClearStencil() {
    Director* director = Director::getInstance();
    // With identity matrices, the quad's corners at -1 and 1 span clip space, and so cover the
    // whole viewport.
    director->pushMatrix(MatrixStackType::ModelView);
    director->loadIdentityMatrix(MatrixStackType::ModelView);
    director->pushMatrix(MatrixStackType::Projection);
    director->loadIdentityMatrix(MatrixStackType::Projection);

    GLProgramCache* cache = GLProgramCache::getInstance();
    // Without the cache or the program, no quad is drawn and the bit is not cleared, but the
    // matrices are still popped below.
    if (GLProgram* program = cache ? cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR) : nullptr) {
        const GLint colorLocation = program->getUniformLocation("u_color");
        program->use();
        program->setBuiltinUniforms();
        const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        program->setUniformFloat4Array(colorLocation, white, 1);

        static const GLfloat vertices[] = {-1, -1, 1, -1, 1, 1, -1, 1};
        // With no array buffer bound, the attribute pointer below is read as a client-side
        // address.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        GLStateCache::enableVertexAttribs(GLProgram::VERTEX_ATTRIB_FLAG_POSITION);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, vertices);
        // Four vertices as a fan make two triangles covering the square.
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        if (Renderer* renderer = director->getRenderer()) {
            renderer->addDrawnBatches(1);
            renderer->addDrawnVertices(4);
        }
    }

    director->popMatrix(MatrixStackType::Projection);
    director->popMatrix(MatrixStackType::ModelView);
}

}  // namespace dk
