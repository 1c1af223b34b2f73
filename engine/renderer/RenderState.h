#pragma once
// Render state blocks. Placeholder: the process-wide default block records the blend and depth
// state the engine last set, with one bit per state that differs from GL's default. Binding and
// restoring arrive with the full class.

#include <GLES2/gl2.h>

#include <cstdint>

#include "engine/core/Ref.h"

namespace dk {

class RenderState {
public:
    class StateBlock : public Ref {
    public:
        enum : std::uint32_t {
            RS_BLEND = 0x1,
            RS_BLEND_FUNC = 0x2,
            RS_CULL_FACE = 0x4,
            RS_DEPTH_TEST = 0x8,
            RS_DEPTH_WRITE = 0x10,
        };

        // Creates the default block once (director start-up) and drops it again (director reset).
        static void initialize();
        static void releaseDefault();
        static StateBlock* getDefault() { return s_defaultState; }

        void setBlend(bool enabled);
        void setBlendSrc(GLenum factor);
        void setBlendDst(GLenum factor);
        void setDepthTest(bool enabled);
        void setDepthWrite(bool enabled);

        bool isBlend() const { return _blendEnabled; }
        GLenum getBlendSrc() const { return _blendSrc; }
        GLenum getBlendDst() const { return _blendDst; }
        bool isDepthTest() const { return _depthTestEnabled; }
        bool isDepthWrite() const { return _depthWriteEnabled; }
        std::uint32_t getBits() const { return _bits; }

    private:
        void mark(std::uint32_t bit, bool differs);

        bool _blendEnabled = false;
        GLenum _blendSrc = GL_ONE;
        GLenum _blendDst = GL_ZERO;
        bool _depthTestEnabled = false;
        bool _depthWriteEnabled = false;
        std::uint32_t _bits = 0;

        static StateBlock* s_defaultState;
    };
};

}  // namespace dk
