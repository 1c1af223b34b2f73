#pragma once
// A dk::GLView over the offscreen test context: frame and design size from the context, buffer
// swaps counted, and the frame at the last swap kept for the test. Under the offscreen driver the
// window is a pbuffer, whose swap keeps what was drawn: the frame is read back only when a test asks
// for it, since reading every frame of a long run costs more than drawing it. Other drivers may
// discard the back buffer at a swap: there each frame is read just before it.

#include <string>

#include "engine/platform/GLView.h"
#include "tests/support/GLFixture.h"

namespace dk::test {

class FixtureGLView : public dk::GLView {
public:
    // Autoreleased, like every view the engine hands around.
    static FixtureGLView* create(GLContext& context);

    void end() override;
    bool isReady() override { return _context.valid(); }
    void swapBuffers() override;
    void setKeyboardVisible(bool) override {}

    int swapCount() const { return _swapCount; }
    // The frame as it was at the last swap; empty before the first.
    const Frame& lastFrame() const;
    void setCaptureFrames(bool capture) { _captureFrames = capture; }

private:
    explicit FixtureGLView(GLContext& context);

    GLContext& _context;
    int _swapCount = 0;
    bool _captureFrames = true;
    bool _swapKeepsFrame = false;
    // A swap happened that lastFrame() has not read yet (only when _swapKeepsFrame).
    mutable bool _frameUnread = false;
    mutable Frame _lastFrame;
};

// The frame of the view's last swap, read back only when the caller uses it: a step of a long run
// that ignores its frame costs no read-back.
class SwappedFrame {
public:
    explicit SwappedFrame(const FixtureGLView& view) : _view(view) {}
    operator const Frame&() const { return _view.lastFrame(); }
    const Frame& get() const { return _view.lastFrame(); }
    RGBA at(int x, int y) const { return get().at(x, y); }
    bool writePng(const std::string& name) const { return get().writePng(name); }
    bool empty() const { return get().empty(); }

private:
    const FixtureGLView& _view;
};

}  // namespace dk::test
