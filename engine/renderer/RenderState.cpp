#include "engine/renderer/RenderState.h"

#include <new>

#include "engine/core/StandInTrace.h"

namespace dk {

RenderState::StateBlock* RenderState::StateBlock::s_defaultState = nullptr;

void RenderState::StateBlock::initialize() {
    if (!s_defaultState) s_defaultState = new (std::nothrow) StateBlock();
}

void RenderState::StateBlock::releaseDefault() {
    StandInTrace::record("RenderState::StateBlock::releaseDefault");
    if (s_defaultState) {
        StateBlock* block = s_defaultState;
        s_defaultState = nullptr;
        block->release();
    }
}

void RenderState::StateBlock::mark(std::uint32_t bit, bool differs) {
    if (differs)
        _bits |= bit;
    else
        _bits &= ~bit;
}

void RenderState::StateBlock::setBlend(bool enabled) {
    _blendEnabled = enabled;
    mark(RS_BLEND, enabled);
}

void RenderState::StateBlock::setBlendSrc(GLenum factor) {
    _blendSrc = factor;
    mark(RS_BLEND_FUNC, _blendSrc != GL_ONE || _blendDst != GL_ZERO);
}

void RenderState::StateBlock::setBlendDst(GLenum factor) {
    _blendDst = factor;
    mark(RS_BLEND_FUNC, _blendSrc != GL_ONE || _blendDst != GL_ZERO);
}

void RenderState::StateBlock::setDepthTest(bool enabled) {
    _depthTestEnabled = enabled;
    mark(RS_DEPTH_TEST, enabled);
}

void RenderState::StateBlock::setDepthWrite(bool enabled) {
    _depthWriteEnabled = enabled;
    mark(RS_DEPTH_WRITE, enabled);
}

}  // namespace dk
