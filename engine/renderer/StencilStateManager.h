#pragma once
// Clipping through the stencil buffer. Each clipping node nested inside another takes the next bit of
// the stencil buffer (a layer): its stencil is drawn into that bit only, and its content is drawn
// where that bit and every lower layer's bit are set, so it is clipped by every enclosing clip too.
// The owner runs the three steps as render commands around its own drawing: push before the stencil,
// use-for-content between the stencil and the content, pop after the content. GL thread only.

#include <GLES2/gl2.h>

namespace dk {

class StencilStateManager {
public:
    StencilStateManager();

    float getAlphaThreshold() const { return _alphaThreshold; }

    // Takes the next layer, clears its bit over the whole screen and sets GL up so that what is drawn
    // next sets the bit and draws no colour. A layer beyond the stencil buffer's bits is refused
    // (one log line): until the matching pop nothing draws at all, rather than clip with a wrong mask.
    void pushStencilLayer();
    // Switches from drawing the stencil to drawing the clipped content.
    void useStencilForContent();
    // Restores what push found and gives the layer back.
    void popStencilLayer();
    // One full-screen quad with the current stencil settings; both matrix stacks are left as found.
    void drawFullScreenQuadClearStencil();

    // The process-wide layer in use: -1 outside every clip.
    static GLint getCurrentLayer();

private:
    float _alphaThreshold = 1.0f;
    bool _inverted = false;

    GLboolean _currentStencilEnabled = GL_FALSE;
    GLuint _currentStencilWriteMask = ~0u;
    GLenum _currentStencilFunc = GL_ALWAYS;
    GLint _currentStencilRef = 0;
    GLuint _currentStencilValueMask = ~0u;
    GLenum _currentStencilFail = GL_KEEP;
    GLenum _currentStencilPassDepthFail = GL_KEEP;
    GLenum _currentStencilPassDepthPass = GL_KEEP;
    GLboolean _currentDepthWriteMask = GL_TRUE;

    GLint _maskLayerLe = 0;
    // This push was beyond the stencil bits; `_refusalLogged` keeps a nesting that stays too deep
    // frame after frame to one line.
    bool _refused = false;
    bool _refusalLogged = false;
};

}  // namespace dk
