/*
 * Implements the test view. The constructor takes its size from the context and notes whether
 * SDL's current video driver is the offscreen one. swapBuffers counts each swap and, while
 * capturing, either reads the frame at once or only marks it unread. lastFrame does the deferred
 * read: it switches to this view's context and the default framebuffer, then restores both.
 */
#include "tests/support/FixtureGLView.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>

#include <cstring>
#include <new>

#include "engine/core/StandInTrace.h"

namespace dk::test {

FixtureGLView::FixtureGLView(GLContext& context) : _context(context) {
    setFrameSize(float(context.width()), float(context.height()));
    const char* driver = SDL_GetCurrentVideoDriver();
    // A null driver name counts as not offscreen, so each frame is then read at its swap.
    _swapKeepsFrame = driver && std::strcmp(driver, "offscreen") == 0;
}

FixtureGLView* FixtureGLView::create(GLContext& context) {
    auto* view = new (std::nothrow) FixtureGLView(context);
    if (view) view->autorelease();
    return view;
}

void FixtureGLView::end() {
    StandInTrace::record("GLView::end");
    release();
}

void FixtureGLView::swapBuffers() {
    ++_swapCount;
    // The read comes before _context.swapBuffers() below, since after the swap a driver may have
    // discarded the back buffer.
    if (_captureFrames) {
        if (_swapKeepsFrame)
            _frameUnread = true;
        else
            _context.readFrameInto(_lastFrame);
    }
    _context.swapBuffers();
}

const Frame& FixtureGLView::lastFrame() const {
    if (!_frameUnread) return _lastFrame;
    _frameUnread = false;
    // The test may have made another context current or bound a framebuffer object since the swap.
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_GLContext current = SDL_GL_GetCurrentContext();
    const bool other = window != _context.window();
    if (other) _context.makeCurrent();
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    if (framebuffer != 0) glBindFramebuffer(GL_FRAMEBUFFER, 0);
    _context.readFrameInto(_lastFrame);
    if (framebuffer != 0) glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
    if (other && window) SDL_GL_MakeCurrent(window, current);
    return _lastFrame;
}

}  // namespace dk::test
