/*
 * Implements the offscreen GL helpers. GLContext sets defaults for the driver and GLES version in
 * the environment, opens a hidden window with an ES 2.0 context and checks its drawable size. Each
 * helper after that records a GoogleTest failure instead of touching GL when there is no context.
 * Frames are read with glReadPixels into bottom-up RGBA8 rows, and Frame::writePng gives them to
 * libpng's simplified API. GLTest builds a new context in SetUp and destroys it in TearDown.
 */
#include "tests/support/GLFixture.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <ostream>

#include "tests/support/TestPaths.h"

namespace dk::test {

std::ostream& operator<<(std::ostream& os, const RGBA& c) {
    return os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

bool near(const RGBA& a, const RGBA& b, int tolerance) {
    // The comparison is done in int, so 255 - 0 cannot wrap; a tolerance of 0 asks for an exact
    // match.
    auto close = [tolerance](int x, int y) { return std::abs(x - y) <= tolerance; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b) && close(a.a, b.a);
}

RGBA Frame::at(int x, int y) const {
    // An out-of-range or empty read records a non-fatal failure and returns an all-zero pixel, so
    // the test carries on.
    if (x < 0 || y < 0 || x >= width || y >= height || empty()) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") outside the " << width << "x" << height << " frame";
        return {};
    }
    // Four bytes a pixel, with row y counted from the bottom: in a 1500-wide frame, (10, 2) starts
    // at byte (2 * 1500 + 10) * 4 = 12040.
    const std::uint8_t* p = pixels.data() + (std::size_t(y) * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

bool Frame::writePng(const std::string& name) const {
    if (empty()) {
        ADD_FAILURE() << "no pixels to write to " << name;
        return false;
    }
    png_image image;
    // libpng's simplified write API expects the struct to be zeroed, with only version and the
    // image fields set.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    const std::string path = outputPath(name);
    // A negative stride tells libpng the rows are stored bottom-up, as GL reads them.
    const png_int_32 stride = -png_int_32(width * 4);
    if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), stride, nullptr)) {
        ADD_FAILURE() << "cannot write " << path << ": " << image.message;
        return false;
    }
    return true;
}

GLContext::GLContext(int width, int height) : width_(width), height_(height) {
    // Mesa hands out an ES 3.x context when asked for 2.0; pin it so nothing newer slips into tests.
    setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
    // No display needed; a developer may still pick another driver (x11 under xvfb-run).
    setenv("SDL_VIDEODRIVER", "offscreen", 0);

    // Each later failure returns early through fail(); what was made by then (the subsystem, the
    // window) is released by the destructor, which checks each handle.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        fail("SDL video init failed");
        return;
    }
    videoUp_ = true;

    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    window_ = SDL_CreateWindow("dk-test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_) {
        fail("cannot create a " + std::to_string(width) + "x" + std::to_string(height) + " GL window");
        return;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        fail("cannot create an OpenGL ES 2.0 context");
        return;
    }
    if (SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)) != 0) {
        fail("cannot make the GL context current");
        return;
    }
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // Read-back and pixel() use width_ and height_, so a drawable of any other size fails the
    // context.
    if (w != width || h != height) {
        fail("drawable is " + std::to_string(w) + "x" + std::to_string(h));
        return;
    }
    glViewport(0, 0, width, height);
}

// Keeps the reason together with SDL's last error and prints it along with the driver in use. It
// then deletes any context so that valid() turns false; the window and the subsystem are left for
// the destructor.
bool GLContext::fail(const std::string& what) {
    error_ = what + ": " + SDL_GetError();
    std::cerr << "GLContext: " << error_
              << " (SDL_VIDEODRIVER=" << (std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "")
              << ")\n";
    if (context_) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
        context_ = nullptr;
    }
    return false;
}

GLContext::~GLContext() {
    if (context_) {
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    }
    if (window_) SDL_DestroyWindow(window_);
    if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GLContext::makeCurrent() const {
    if (!valid()) {
        ADD_FAILURE() << "no GL context: " << error_;
        return;
    }
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
}

void GLContext::swapBuffers() const {
    if (!valid()) {
        ADD_FAILURE() << "no GL context: " << error_;
        return;
    }
    SDL_GL_SwapWindow(window_);
}

void* GLContext::procAddress(const char* name) const {
    if (!valid()) {
        ADD_FAILURE() << "no GL context: " << error_;
        return nullptr;
    }
    // glvnd may hand out a dispatch stub even for a name nobody implements: check hasExtension first.
    return SDL_GL_GetProcAddress(name);
}

bool GLContext::hasExtension(const char* name) const {
    if (!valid()) {
        ADD_FAILURE() << "no GL context: " << error_;
        return false;
    }
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!list || !name || !*name) return false;
    const std::size_t n = std::strlen(name);
    // strstr alone would also match a name that is part of a longer extension, so a hit counts
    // only when the list's ends or spaces border it on both sides. Example: asking for
    // GL_OES_texture in a list holding GL_OES_texture_npot finds a hit but rejects it, because the
    // next character is '_'.
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        const bool startsWord = p == list || p[-1] == ' ';
        const bool endsWord = p[n] == '\0' || p[n] == ' ';
        if (startsWord && endsWord) return true;
    }
    return false;
}

Frame GLContext::readFrame() const {
    Frame f;
    readFrameInto(f);
    return f;
}

bool GLContext::readFrameInto(Frame& into) const {
    if (!valid()) {
        ADD_FAILURE() << "no GL context: " << error_;
        into.pixels.clear();
        return false;
    }
    into.width = width_;
    into.height = height_;
    // Same size as the last frame read into it: no new allocation, nothing cleared.
    into.pixels.resize(std::size_t(width_) * height_ * 4);
    // Byte alignment packs rows of any width with no padding to 4 bytes, which the buffer size
    // above relies on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, into.pixels.data());
    // On a GL error the pixels are cleared, so the caller sees an empty frame rather than partly
    // written data.
    if (GLenum err = glGetError(); err != GL_NO_ERROR) {
        ADD_FAILURE() << "glReadPixels failed with 0x" << std::hex << err;
        into.pixels.clear();
        return false;
    }
    return true;
}

RGBA GLContext::pixel(int x, int y) const {
    if (!valid()) {
        ADD_FAILURE() << "no GL context: " << error_;
        return {};
    }
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") outside the " << width_ << "x" << height_ << " frame";
        return {};
    }
    std::uint8_t p[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // One pixel of the current colour buffer, in GL window coordinates with the origin at the
    // bottom-left.
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

bool GLContext::writePng(const std::string& name) const { return readFrame().writePng(name); }

void GLTest::SetUp() {
    gl_ = std::make_unique<GLContext>(contextWidth(), contextHeight());
    ASSERT_TRUE(gl_->valid()) << "an offscreen OpenGL ES 2.0 context is required: " << gl_->error();
}

void GLTest::TearDown() { gl_.reset(); }

}  // namespace dk::test
