// The two fragment shaders of res/shaders compile and link with the position-texture-colour
// vertex stage that has no model-view matrix through the engine's program class, and draw what
// they promise.
//
#include "tests/assets/GameData.h"
#include "tests/support/TestPaths.h"

#include "engine/core/base/RefPtr.h"
#include "engine/renderer/BuiltinShaders.h"
#include "engine/renderer/GLProgram.h"

#include <GLES2/gl2.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdio>

using namespace gamedata;

namespace {

// Each test runs in its own hidden SDL window with an OpenGL ES 2.0 context and draws into a 256 x
// 64 RGBA texture attached to a framebuffer, so pixels are read back at a fixed size whatever the
// window got. The tests build a program from a fragment file with program(), draw four texels with
// draw(), and then sample one pixel per texel with quarter(). TearDown frees whatever SetUp
// managed to create.
class ShaderContext : public ::testing::Test {
protected:
    // 256 is divisible by 4, so each of the four texels stretches over exactly 64 columns.
    static constexpr int kW = 256, kH = 64;

    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // Context attributes only take effect if they are set before the window and context are
        // created.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        window_ = SDL_CreateWindow("shaders", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        context_ = SDL_GL_CreateContext(window_);
        ASSERT_NE(context_, nullptr) << SDL_GetError();
        // Draw into a texture of our own size, whatever the window got.
        glGenTextures(1, &target_);
        glBindTexture(GL_TEXTURE_2D, target_);
        // A null data pointer only allocates storage; draw() clears the target before each draw.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kW, kH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_, 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, kW, kH);
    }

    // Each handle is checked because SetUp can stop at a failed assertion partway, leaving later
    // handles at zero or null.
    void TearDown() override {
        if (fbo_) glDeleteFramebuffers(1, &fbo_);
        if (target_) glDeleteTextures(1, &target_);
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    // The fragment file linked with the built-in vertex stage that has no model-view matrix, by the
    // engine's program class (precision header, shared uniform block, fixed attribute locations).
    // Null when it does not compile or link; the GL info log goes to the engine's log.
    dk::RefPtr<dk::GLProgram> program(const std::string& file) {
        const std::string fragment = readFile(resDir() / "shaders" / file);
        // EXPECT rather than ASSERT because this function returns a value; an empty file still
        // goes on to the compile step, which is expected to give null.
        EXPECT_FALSE(fragment.empty()) << file;
        return dk::retained(
            dk::GLProgram::createWithSource(dk::shaders::positionTextureColorNoMVPVert, fragment.c_str()));
    }

    // Four texels stretched over the target, tinted by `tint`; returns the target's pixels.
    std::vector<unsigned char> draw(dk::GLProgram* program, const std::array<unsigned char, 16>& texels,
                                    std::array<float, 4> tint) {
        GLuint tex;
        glGenTextures(1, &tex);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex);
        // Nearest filtering keeps each quarter an exact texel colour, with no blending between
        // neighbours; clamping stops the edge columns from sampling the far side.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        // Cleared to transparent black with blending off, so the read-back pixels are exactly what
        // the shader wrote, alpha included.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_BLEND);
        const GLuint prog = program->getProgram();
        glUseProgram(prog);
        // An identity projection lets the -1..1 positions cover the whole viewport, so the quad
        // fills the target.
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        glUniformMatrix4fv(glGetUniformLocation(prog, "DK_PMatrix"), 1, GL_FALSE, identity);
        glUniform1i(glGetUniformLocation(prog, "DK_Texture0"), 0);
        const float pos[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        // u runs from 0 to 1 across the strip, so the target's x position picks the texel index.
        const float uv[] = {0, 0, 1, 0, 0, 1, 1, 1};
        const float col[] = {tint[0], tint[1], tint[2], tint[3], tint[0], tint[1], tint[2], tint[3],
                             tint[0], tint[1], tint[2], tint[3], tint[0], tint[1], tint[2], tint[3]};
        // Locations 0, 1 and 2 must match the program's fixed attribute locations for position,
        // colour and texture coordinate; swapping them would feed colours in as positions.
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, pos);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 0, col);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 0, uv);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        std::vector<unsigned char> pixels(size_t(kW) * kH * 4);
        // GL returns rows bottom-up, starting from the lower-left corner.
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glDeleteTextures(1, &tex);
        // Any GL error raised while drawing fails the calling test.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return pixels;
    }

    static const unsigned char* quarter(const std::vector<unsigned char>& px, int i) {
        // The middle row at the centre column of quarter i; for i = 1 that is x = 64 + 32 = 96, y
        // = 32, byte offset (32 * 256 + 96) * 4 = 33152.
        return &px[(size_t(kH / 2) * kW + size_t(i * kW / 4 + kW / 8)) * 4];
    }

    static void writePng(const std::vector<unsigned char>& px, const std::string& name) {
        FILE* f = std::fopen(dk::test::outputPath(name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, f);
        png_set_IHDR(png, info, kW, kH, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // Rows are written from the last one down, turning GL's bottom-up order into PNG's
        // top-down order.
        for (int y = kH - 1; y >= 0; --y) png_write_row(png, px.data() + size_t(y) * kW * 4);
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    GLuint target_ = 0, fbo_ = 0;
};

// Orange, green, blue and a half-transparent purple.
const std::array<unsigned char, 16> kTexels = {200, 100, 50, 255, 0, 255, 0, 255, 0, 0, 255, 255, 120, 40, 200, 128};

int luma(const unsigned char* t, float tint = 1.0f) {
    // Rec. 709 luma weights, scaled by the tint; the orange texel 200, 100, 50 gives 42.52 + 71.52
    // + 3.61 = 117.65, so 118.
    return int(std::lround(tint * (0.2126f * t[0] + 0.7152f * t[1] + 0.0722f * t[2])));
}

TEST_F(ShaderContext, GreyScaleDrawsLumaAndKeepsAlpha) {
    dk::RefPtr<dk::GLProgram> prog = program("greyScale.fsh");
    ASSERT_NE(prog, nullptr);
    auto px = draw(prog, kTexels, {1, 1, 1, 1});
    writePng(px, "shader_greyScale.png");
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const unsigned char* p = quarter(px, i);
        const unsigned char* t = &kTexels[size_t(i) * 4];
        EXPECT_NEAR(p[0], luma(t), 2);
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[1], p[2]);
        // The purple texel's alpha of 128 has to come through unchanged; with blending off,
        // nothing else alters it.
        EXPECT_NEAR(p[3], t[3], 1);
    }
    // The vertex colour tints before the grey is taken.
    auto dim = draw(prog, kTexels, {0.5f, 0.5f, 0.5f, 1});
    // Half tint on the orange texel expects lround(0.5 * 117.65) = 59.
    EXPECT_NEAR(quarter(dim, 0)[0], luma(&kTexels[0], 0.5f), 2);
}

TEST_F(ShaderContext, PwbgraSwapsRedAndBlue) {
    dk::RefPtr<dk::GLProgram> prog = program("pwbgra.fsh");
    ASSERT_NE(prog, nullptr);
    auto px = draw(prog, kTexels, {1, 1, 1, 1});
    writePng(px, "shader_pwbgra.png");
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const unsigned char* p = quarter(px, i);
        const unsigned char* t = &kTexels[size_t(i) * 4];
        EXPECT_NEAR(p[0], t[2], 1);
        EXPECT_NEAR(p[1], t[1], 1);
        EXPECT_NEAR(p[2], t[0], 1);
        EXPECT_NEAR(p[3], t[3], 1);
    }
    auto tinted = draw(prog, kTexels, {0.5f, 1, 1, 1});
    // The orange texel's blue is 50, so 25 means the 0.5 red tint scales the output's red channel,
    // after the swap, rather than the texel's red.
    EXPECT_NEAR(quarter(tinted, 0)[0], 25, 2);
}

TEST_F(ShaderContext, ABrokenFragmentStageIsReportedNotLinked) {
    // The compile path really checks: a stage that redeclares the built-in sampler fails.
    EXPECT_EQ(
        dk::GLProgram::createWithSource(dk::shaders::positionTextureColorNoMVPVert,
                                        "uniform sampler2D DK_Texture0;\nvoid main() { gl_FragColor = vec4(1.0); }\n"),
        nullptr);
}

}  // namespace
