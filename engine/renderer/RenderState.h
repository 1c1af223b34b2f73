#pragma once
// Render states and their state blocks. A block records GL fixed-function states with one bit per
// state that differs from the block defaults. The process-wide default block mirrors what the engine
// last set in GL, so binding another block issues only the calls that change something.

#include <GLES2/gl2.h>

#include <cstdint>

#include "engine/core/base/Ref.h"
#include "engine/core/base/RefPtr.h"

namespace dk {

class Texture2D;

class RenderState : public Ref {
public:
    class StateBlock : public Ref {
    public:
        enum : std::int64_t {
            STATE_BLEND = 0x1,
            STATE_BLEND_FUNC = 0x2,
            STATE_CULL_FACE = 0x4,
            STATE_DEPTH_TEST = 0x8,
            STATE_DEPTH_WRITE = 0x10,
            STATE_DEPTH_FUNC = 0x20,
            STATE_CULL_FACE_SIDE = 0x40,
            STATE_FRONT_FACE = 0x800,
        };

        // Mirror of the GL state the engine last set; exists between initialize and releaseDefault.
        static StateBlock* defaultState;

        // A block with the defaults, autoreleased; null when allocation fails.
        static StateBlock* create();
        // Creates and retains the default block when there is none (director start-up and restart).
        static void initialize();
        // Releases the default block (director reset).
        static void releaseDefault();
        // Borrowed; null outside initialize .. releaseDefault.
        static StateBlock* getDefault() { return defaultState; }

        // Puts back the defaults of every state the default block has changed, except the states in
        // overrideBits, recording each in the default block.
        static void restore(std::int64_t overrideBits);

        // restore(this block's bits), then applyChanges.
        void bind();
        // Issues the GL calls for this block's states that differ from the default block and copies
        // them into it.
        void applyChanges();

        void setBlend(bool enabled);
        void setBlendSrc(GLenum factor);
        void setBlendDst(GLenum factor);
        void setCullFace(bool enabled);
        void setDepthTest(bool enabled);
        void setDepthWrite(bool enabled);
        void setDepthFunction(GLenum func);

        bool isBlend() const { return _blendEnabled; }
        GLenum getBlendSrc() const { return _blendSrc; }
        GLenum getBlendDst() const { return _blendDst; }
        bool isCullFace() const { return _cullFaceEnabled; }
        bool isDepthTest() const { return _depthTestEnabled; }
        bool isDepthWrite() const { return _depthWriteEnabled; }
        GLenum getDepthFunction() const { return _depthFunction; }
        GLenum getCullFaceSide() const { return _cullFaceSide; }
        GLenum getFrontFace() const { return _frontFace; }
        std::int64_t getBits() const { return _bits; }

    private:
        void mark(std::int64_t bit, bool differs);

        bool _cullFaceEnabled = false;
        bool _depthTestEnabled = true;
        bool _depthWriteEnabled = false;
        GLenum _depthFunction = GL_LESS;
        bool _blendEnabled = true;
        GLenum _blendSrc = GL_ONE;
        GLenum _blendDst = GL_ZERO;
        GLenum _cullFaceSide = GL_BACK;
        GLenum _frontFace = GL_CCW;
        std::int64_t _bits = 0;
    };

    // Binds the state's texture on unit 0 when it has one, restores what the default block changed
    // outside the hierarchy's states, then applies the blocks from the root down to `state`, so a
    // lower block's values win.
    static void bind(RenderState* state);

    // Retained; the getter's pointer is borrowed.
    void setStateBlock(StateBlock* block);
    StateBlock* getStateBlock() const { return _stateBlock; }
    // Not retained: a parent outlives its children (material, technique, pass).
    void setParent(RenderState* parent) { _parent = parent; }
    RenderState* getParent() const { return _parent; }
    // Retained.
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return _texture; }

    ~RenderState() override;

private:
    RefPtr<StateBlock> _stateBlock;
    RenderState* _parent = nullptr;  // not retained
    RefPtr<Texture2D> _texture;
};

}  // namespace dk
