#pragma once
// GL framebuffer wrapper with the values it is cleared to. The engine makes one: the default frame
// buffer, which borrows the framebuffer the view had bound when it reached the director.

#include <GLES2/gl2.h>

#include <cstdint>

#include "engine/core/base/Ref.h"
#include "engine/core/math/Color.h"

namespace dk {
class GLView;
}

namespace dk::experimental {

class FrameBuffer : public Ref {
public:
    // The default frame buffer, made on the first call with a view; null while there is no view.
    static FrameBuffer* getOrCreateDefaultFBO(GLView* view);
    // Clears every live frame buffer to its clear values and restores the binding.
    static void clearAllFBOs();

    ~FrameBuffer() override;

    void applyFBO();
    void clearFBO();
    void restoreFBO();

    // The GL name, owned by this object. GL thread only, like every member.
    GLuint getFBO() const { return _fbo; }
    bool isDefaultFBO() const { return _isDefault; }
    const Color4F& getClearColor() const { return _clearColor; }
    float getClearDepth() const { return _clearDepth; }
    std::int8_t getClearStencil() const { return _clearStencil; }

private:
    FrameBuffer();

    GLuint _fbo = 0;
    GLint _previousFBO = 0;
    Color4F _clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    float _clearDepth = 1.0f;
    std::int8_t _clearStencil = 0;
    bool _isDefault = false;
};

}  // namespace dk::experimental
