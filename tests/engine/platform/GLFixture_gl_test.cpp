/*
 * Checks the shared GL test fixture itself: the attributes of the ES 2.0 context it creates, the
 * orientation of its pixel read-back and PNG output, and its whole-name extension lookup and
 * function resolution. It also checks that a context that could not be created reports non-fatal
 * gtest failures instead of returning pixels. GLFixtureTest uses GLTest unchanged, so pixel,
 * readFrame and gl() come from the fixture. The failure test builds a GLContext directly after
 * setting SDL_VIDEODRIVER to a driver name that does not exist.
 */
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/GLFixture.h"
#include "tests/support/TestPaths.h"

using dk::test::GLContext;
using dk::test::RGBA;

namespace {

class GLFixtureTest : public dk::test::GLTest {};

// rfind with position 0 is a prefix test: the version string must begin with "OpenGL ES 2.0".
TEST_F(GLFixtureTest, ContextIsEs20WithTheGameAttributes) {
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    EXPECT_EQ(version.rfind("OpenGL ES 2.0", 0), 0u) << version;

    struct Bits {
        GLenum query;
        GLint expected;
    };
    // 8 bits per colour channel and alpha, a 24-bit depth buffer and an 8-bit stencil buffer,
    // followed by a 1500 x 750 viewport.
    const Bits table[] = {{GL_RED_BITS, 8},   {GL_GREEN_BITS, 8},  {GL_BLUE_BITS, 8},
                          {GL_ALPHA_BITS, 8}, {GL_DEPTH_BITS, 24}, {GL_STENCIL_BITS, 8}};
    for (const Bits& b : table) {
        GLint v = -1;
        glGetIntegerv(b.query, &v);
        EXPECT_EQ(v, b.expected) << "query 0x" << std::hex << b.query;
    }
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1500);
    EXPECT_EQ(viewport[3], 750);
}

// Clear to one colour, paint the bottom-left corner another through the scissor: the read-back must put
// GL's origin at the bottom-left, and the PNG must show the corner at the bottom-left too.
TEST_F(GLFixtureTest, ClearReadBackAndPng) {
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The scissor limits the second clear to the 300 x 150 corner at GL's origin.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 300, 150);
    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    const RGBA blue{0, 0, 255, 255};
    const RGBA orange{255, 128, 0, 255};
    // Orange allows a tolerance of 1 because a green of 0.5 may land on 127 or 128. (300,149) is
    // the first column past the corner and (299,150) the first row above it.
    EXPECT_TRUE(dk::test::near(pixel(0, 0), orange, 1)) << pixel(0, 0);
    EXPECT_TRUE(dk::test::near(pixel(299, 149), orange, 1)) << pixel(299, 149);
    EXPECT_EQ(pixel(300, 149), blue);
    EXPECT_EQ(pixel(299, 150), blue);
    EXPECT_EQ(pixel(1499, 749), blue);

    const dk::test::Frame frame = readFrame();
    // 1500 x 750 pixels at 4 bytes each is 4,500,000 bytes.
    ASSERT_EQ(frame.pixels.size(), 1500u * 750u * 4u);
    EXPECT_EQ(frame.at(1499, 749), blue);
    EXPECT_TRUE(dk::test::near(frame.at(10, 10), orange, 1));

    const std::string path = dk::test::outputPath("fixture_clear.png");
    // Removing any old file first means a nonzero size proves this run wrote it.
    std::filesystem::remove(path);
    ASSERT_TRUE(frame.writePng("fixture_clear.png"));
    EXPECT_GT(std::filesystem::file_size(path), 0u);
}

TEST_F(GLFixtureTest, ExtensionsMatchWholeNamesAndResolve) {
    ASSERT_TRUE(gl().hasExtension("GL_OES_vertex_array_object"));
    // Only exact whole names match: a prefix of a real name, the name without "GL_", and the empty
    // string are all rejected.
    EXPECT_FALSE(gl().hasExtension("GL_OES_vertex_array"));
    EXPECT_FALSE(gl().hasExtension("OES_vertex_array_object"));
    EXPECT_FALSE(gl().hasExtension(""));

    // proc resolves an entry point and casts it to the given function-pointer type.
    auto gen = gl().proc<PFNGLGENVERTEXARRAYSOESPROC>("glGenVertexArraysOES");
    auto bind = gl().proc<PFNGLBINDVERTEXARRAYOESPROC>("glBindVertexArrayOES");
    auto del = gl().proc<PFNGLDELETEVERTEXARRAYSOESPROC>("glDeleteVertexArraysOES");
    ASSERT_NE(gen, nullptr);
    ASSERT_NE(bind, nullptr);
    ASSERT_NE(del, nullptr);
    GLuint vao = 0;
    gen(1, &vao);
    EXPECT_NE(vao, 0u);
    bind(vao);
    GLint bound = 0;
    // Querying the binding confirms the resolved bind really took effect. Rebinding 0 before
    // deleting restores the default.
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING_OES, &bound);
    EXPECT_EQ(GLuint(bound), vao);
    bind(0);
    del(1, &vao);
    // The whole sequence must leave no pending GL error.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Without a usable video driver the helper says so and every read fails the test instead of
// returning made-up pixels.
TEST(GLFixtureFailure, NoContextFailsLoudly) {
    // The old value is copied before setenv can replace the string that getenv returned.
    const char* old = std::getenv("SDL_VIDEODRIVER");
    const std::string saved = old ? old : "";
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    {
        GLContext gl;
        EXPECT_FALSE(gl.valid());
        EXPECT_NE(gl.error(), "");
        // Each read must record a non-fatal failure whose message contains "no GL context".
        EXPECT_NONFATAL_FAILURE(gl.pixel(0, 0), "no GL context");
        EXPECT_NONFATAL_FAILURE(gl.readFrame(), "no GL context");
        EXPECT_NONFATAL_FAILURE(gl.procAddress("glBindVertexArrayOES"), "no GL context");
    }
    // Restores the old driver, or unsets the variable if it had none, so later tests get a working
    // context.
    if (old)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
