#pragma once
// Reads the stencil and depth buffers the only way GL ES 2.0 allows: a full-window quad drawn with the
// stencil or depth test, whose pixels show where the test passed.

#include <GLES2/gl2.h>

#include "tests/support/GLFixture.h"

namespace dk::test {

class StencilProbe {
public:
    StencilProbe();
    ~StencilProbe();
    StencilProbe(const StencilProbe&) = delete;
    StencilProbe& operator=(const StencilProbe&) = delete;

    // True when every pixel of the window's stencil buffer holds `value`. Leaves the colour buffer
    // overwritten, the stencil test off and program 0 current, all behind the GL state cache's back:
    // callers that draw through the engine afterwards invalidate the cache.
    bool holdsEverywhere(const GLContext& context, GLint value);

    // True when every pixel of the depth buffer holds more than 0.5 (the quad, drawn at window depth
    // 0.5 with GL_LESS, covers the whole window). Same side effects, with the depth test left off.
    bool depthAboveHalfEverywhere(const GLContext& context);

private:
    // Draws the white full-window quad over black and tells whether it covered every pixel.
    bool coversEverything(const GLContext& context);

    GLuint _program = 0;
};

}  // namespace dk::test
