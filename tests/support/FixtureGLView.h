#pragma once
// A dk::GLView over the offscreen test context: frame and design size from the context, buffer
// swaps counted and the frame read back just before each swap (a swap may discard the back buffer).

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
    const Frame& lastFrame() const { return _lastFrame; }
    void setCaptureFrames(bool capture) { _captureFrames = capture; }

private:
    explicit FixtureGLView(GLContext& context);

    GLContext& _context;
    int _swapCount = 0;
    bool _captureFrames = true;
    Frame _lastFrame;
};

}  // namespace dk::test
