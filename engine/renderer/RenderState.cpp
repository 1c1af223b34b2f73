/*
 * Tracks render state as blocks of values plus a bit mask of which values differ from this code's
 * defaults. The default block stands for what GL currently has. restore returns every marked state
 * not in overrideBits to its default, and applyChanges sends a block's marked values that differ
 * from the default block's, then marks them there. RenderState::bind walks a state's parent chain,
 * collects every block's bits, restores the rest, and applies the blocks from the root down, so a
 * child's value wins. With no default block, neither restore nor applyChanges does anything.
 */
#include "engine/renderer/RenderState.h"

#include <new>
#include <vector>

#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"

namespace dk {

RenderState::StateBlock* RenderState::StateBlock::defaultState = nullptr;

// The block is returned autoreleased; null when it cannot be allocated.
RenderState::StateBlock* RenderState::StateBlock::create() {
    auto* block = new (std::nothrow) StateBlock();
    if (block) block->autorelease();
    return block;
}

void RenderState::StateBlock::initialize() {
    if (defaultState) return;
    // Does nothing when the default already exists; the default is not autoreleased, and
    // releaseDefault drops its one reference.
    defaultState = new (std::nothrow) StateBlock();
}

void RenderState::StateBlock::releaseDefault() {
    if (!defaultState) return;
    StateBlock* block = defaultState;
    // The pointer is cleared first, so a second call returns at once.
    defaultState = nullptr;
    block->release();
}

void RenderState::StateBlock::restore(std::int64_t overrideBits) {
    StateBlock* d = defaultState;
    if (!d) return;
    // Returns when nothing is marked or every marked bit is overridden. Example: with BLEND and
    // DEPTH_TEST marked and DEPTH_TEST overridden, only blending is restored.
    if ((d->_bits & ~overrideBits) == 0) return;
    // Each test reads the bits as they are now: the blend-function reset goes through the state
    // cache, which may record blend off in this block again.
    auto pending = [&](std::int64_t bit) { return (d->_bits & bit) && !(overrideBits & bit); };
    // The branches write the values this code treats as defaults: blending on, GL_ONE/GL_ZERO,
    // culling off, back faces, counter-clockwise front faces, depth test on, depth writes off,
    // GL_LESS.
    if (pending(STATE_BLEND)) {
        glEnable(GL_BLEND);
        d->_blendEnabled = true;
        d->_bits &= ~STATE_BLEND;
    }
    if (pending(STATE_BLEND_FUNC)) {
        GLStateCache::blendFunc(GL_ONE, GL_ZERO);
        d->_blendSrc = GL_ONE;
        d->_blendDst = GL_ZERO;
        d->_bits &= ~STATE_BLEND_FUNC;
    }
    if (pending(STATE_CULL_FACE)) {
        glDisable(GL_CULL_FACE);
        d->_cullFaceEnabled = false;
        d->_bits &= ~STATE_CULL_FACE;
    }
    if (pending(STATE_CULL_FACE_SIDE)) {
        glCullFace(GL_BACK);
        d->_cullFaceSide = GL_BACK;
        d->_bits &= ~STATE_CULL_FACE_SIDE;
    }
    if (pending(STATE_FRONT_FACE)) {
        glFrontFace(GL_CCW);
        d->_frontFace = GL_CCW;
        d->_bits &= ~STATE_FRONT_FACE;
    }
    if (pending(STATE_DEPTH_TEST)) {
        glEnable(GL_DEPTH_TEST);
        d->_depthTestEnabled = true;
        d->_bits &= ~STATE_DEPTH_TEST;
    }
    if (pending(STATE_DEPTH_WRITE)) {
        glDepthMask(GL_FALSE);
        d->_depthWriteEnabled = false;
        d->_bits &= ~STATE_DEPTH_WRITE;
    }
    if (pending(STATE_DEPTH_FUNC)) {
        glDepthFunc(GL_LESS);
        d->_depthFunction = GL_LESS;
        d->_bits &= ~STATE_DEPTH_FUNC;
    }
}

void RenderState::StateBlock::bind() {
    // Used alone, the block restores every state except its own, then applies its own.
    restore(_bits);
    applyChanges();
}

void RenderState::StateBlock::applyChanges() {
    StateBlock* d = defaultState;
    // The default block applied to itself would change nothing.
    if (!d || d == this) return;
    // A state is sent only when this block marks it and its value differs from the default block's
    // record, which stands for GL's current value.
    if ((_bits & STATE_BLEND) && _blendEnabled != d->_blendEnabled) {
        if (_blendEnabled)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        d->_blendEnabled = _blendEnabled;
    }
    if ((_bits & STATE_BLEND_FUNC) && (_blendSrc != d->_blendSrc || _blendDst != d->_blendDst)) {
        GLStateCache::blendFunc(_blendSrc, _blendDst);
        d->_blendSrc = _blendSrc;
        d->_blendDst = _blendDst;
    }
    if ((_bits & STATE_CULL_FACE) && _cullFaceEnabled != d->_cullFaceEnabled) {
        if (_cullFaceEnabled)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        d->_cullFaceEnabled = _cullFaceEnabled;
    }
    if ((_bits & STATE_CULL_FACE_SIDE) && _cullFaceSide != d->_cullFaceSide) {
        glCullFace(_cullFaceSide);
        d->_cullFaceSide = _cullFaceSide;
    }
    if ((_bits & STATE_FRONT_FACE) && _frontFace != d->_frontFace) {
        glFrontFace(_frontFace);
        d->_frontFace = _frontFace;
    }
    if ((_bits & STATE_DEPTH_TEST) && _depthTestEnabled != d->_depthTestEnabled) {
        if (_depthTestEnabled)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        d->_depthTestEnabled = _depthTestEnabled;
    }
    if ((_bits & STATE_DEPTH_WRITE) && _depthWriteEnabled != d->_depthWriteEnabled) {
        glDepthMask(_depthWriteEnabled ? GL_TRUE : GL_FALSE);
        d->_depthWriteEnabled = _depthWriteEnabled;
    }
    if ((_bits & STATE_DEPTH_FUNC) && _depthFunction != d->_depthFunction) {
        glDepthFunc(_depthFunction);
        d->_depthFunction = _depthFunction;
    }
    // Merging the bits marks these states as changed in the default block, so a later restore
    // returns them to their defaults unless they are overridden.
    d->_bits |= _bits;
}

// A set bit means the value differs from the default.
void RenderState::StateBlock::mark(std::int64_t bit, bool differs) {
    if (differs)
        _bits |= bit;
    else
        _bits &= ~bit;
}

void RenderState::StateBlock::setBlend(bool enabled) {
    _blendEnabled = enabled;
    // Marked when blending is off, since the default counts blending on.
    mark(STATE_BLEND, !enabled);
}

void RenderState::StateBlock::setBlendSrc(GLenum factor) {
    _blendSrc = factor;
    // Marked unless the pair is exactly GL_ONE/GL_ZERO; setting only the source back to GL_ONE
    // while the destination is still nonzero leaves it marked.
    mark(STATE_BLEND_FUNC, _blendSrc != GL_ONE || _blendDst != GL_ZERO);
}

void RenderState::StateBlock::setBlendDst(GLenum factor) {
    _blendDst = factor;
    mark(STATE_BLEND_FUNC, _blendSrc != GL_ONE || _blendDst != GL_ZERO);
}

void RenderState::StateBlock::setCullFace(bool enabled) {
    _cullFaceEnabled = enabled;
    // Marked when culling is on; the default is off.
    mark(STATE_CULL_FACE, enabled);
}

void RenderState::StateBlock::setDepthTest(bool enabled) {
    _depthTestEnabled = enabled;
    // Marked when the depth test is off; the default is on.
    mark(STATE_DEPTH_TEST, !enabled);
}

void RenderState::StateBlock::setDepthWrite(bool enabled) {
    _depthWriteEnabled = enabled;
    // Marked when depth writes are on; the default is off.
    mark(STATE_DEPTH_WRITE, enabled);
}

void RenderState::StateBlock::setDepthFunction(GLenum func) {
    _depthFunction = func;
    mark(STATE_DEPTH_FUNC, func != GL_LESS);
}

RenderState::~RenderState() = default;

void RenderState::setTexture(Texture2D* texture) {
    // The same pointer is skipped, so its reference count is not touched.
    if (texture == _texture) return;
    _texture.reset(texture);
}

void RenderState::setStateBlock(StateBlock* block) {
    if (block == _stateBlock) return;
    _stateBlock.reset(block);
}

void RenderState::bind(RenderState* state) {
    if (!state) return;
    // Binds only the texture's own name on unit 0, through the GL-name overload, so any alpha
    // companion is not bound here.
    if (state->_texture) GLStateCache::bindTexture2D(state->_texture->getGLName());
    std::int64_t overrideBits = 0;
    std::vector<RenderState*> chain;  // state first, root last
    for (RenderState* r = state; r; r = r->_parent) {
        if (r->_stateBlock) overrideBits |= r->_stateBlock->getBits();
        chain.push_back(r);
    }
    // Restore first, so states that no block in the chain sets go back to their defaults. Applying
    // from the root down lets a child override its parent: if the root turns the depth test off
    // and the child turns it on, GL ends with it on.
    StateBlock::restore(overrideBits);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if ((*it)->_stateBlock) (*it)->_stateBlock->applyChanges();
}

}  // namespace dk
