#pragma once
// Offscreen OpenGL ES 2.0 context for tests that draw: an SDL window (hidden, offscreen driver by
// default) with the context attributes the game asks for, pixel read-back and PNG output.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace dk::test {

struct RGBA {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const RGBA&) const = default;
};
std::ostream& operator<<(std::ostream& os, const RGBA& c);

// True when every channel of a and b differs by at most tolerance.
bool near(const RGBA& a, const RGBA& b, int tolerance);

// A frame read back from GL: rows bottom-up as glReadPixels gives them, RGBA8.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    bool empty() const { return pixels.empty(); }
    // (x, y) in GL window coordinates: origin at the bottom-left.
    RGBA at(int x, int y) const;
    // Writes the frame top row first to dk::test::outputPath(name); false on any failure.
    bool writePng(const std::string& name) const;
};

class GLContext {
public:
    static constexpr int kDefaultWidth = 1500;
    static constexpr int kDefaultHeight = 750;

    // Opens a window and makes its ES 2.0 context current. On failure the reason is written to
    // stderr and kept in error(); valid() is then false and every GL helper fails the running test.
    explicit GLContext(int width = kDefaultWidth, int height = kDefaultHeight);
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    bool valid() const { return context_ != nullptr; }
    const std::string& error() const { return error_; }
    int width() const { return width_; }
    int height() const { return height_; }
    SDL_Window* window() const { return window_; }

    void makeCurrent() const;
    void swapBuffers() const;

    // Extension entry point through SDL_GL_GetProcAddress; null when the context does not offer it.
    void* procAddress(const char* name) const;
    template <class Fn>
    Fn proc(const char* name) const {
        return reinterpret_cast<Fn>(procAddress(name));
    }
    // Whole-name test against the context's GL_EXTENSIONS list.
    bool hasExtension(const char* name) const;

    // The current colour buffer (read before a swap). Empty when there is no context.
    Frame readFrame() const;
    // The same into a frame kept by the caller, reusing its pixel buffer; false (pixels empty) on
    // failure.
    bool readFrameInto(Frame& into) const;
    RGBA pixel(int x, int y) const;
    // readFrame() written as a PNG into the build's test-output folder.
    bool writePng(const std::string& name) const;

private:
    bool fail(const std::string& what);

    int width_;
    int height_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool videoUp_ = false;
    std::string error_;
};

// GoogleTest fixture: a fresh context per test. A test cannot start without one: SetUp fails it
// fatally with the reason, so the body never runs against a missing context.
class GLTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The size of the context SetUp opens; a fixture overrides it for another window.
    virtual int contextWidth() const { return GLContext::kDefaultWidth; }
    virtual int contextHeight() const { return GLContext::kDefaultHeight; }

    GLContext& gl() { return *gl_; }
    RGBA pixel(int x, int y) const { return gl_->pixel(x, y); }
    Frame readFrame() const { return gl_->readFrame(); }
    bool writePng(const std::string& name) const { return gl_->writePng(name); }

    std::unique_ptr<GLContext> gl_;
};

}  // namespace dk::test
