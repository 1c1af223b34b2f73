#include "tests/support/FixtureGLView.h"

#include <new>

#include "engine/core/StandInTrace.h"

namespace dk::test {

FixtureGLView::FixtureGLView(GLContext& context) : _context(context) {
    setFrameSize(float(context.width()), float(context.height()));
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
    if (_captureFrames) _lastFrame = _context.readFrame();
    _context.swapBuffers();
}

}  // namespace dk::test
