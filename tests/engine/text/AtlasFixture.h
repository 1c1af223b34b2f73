#pragma once
// The offscreen GL context with a director for atlas tests, res/ as the search path, and the
// read-back of an atlas page: the page is drawn 1:1 into a frame buffer and read with glReadPixels.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/files/FileUtils.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/FontAtlasPool.h"
#include "engine/text/FontFreeType.h"
#include "tests/engine/text/FontTestSupport.h"
#include "tests/support/FixtureGLView.h"
#include "tests/support/GLFixture.h"
#include "tests/support/TestAppDelegate.h"

namespace dk::test {

// One atlas page as read back: per texel the glyph coverage (the alpha channel) and, on two-channel
// pages, the outline coverage (the luminance channel). Rows top first, as the atlas fills them.
struct PageImage {
    static constexpr int kSide = FontAtlas::CacheTextureWidth;
    std::vector<unsigned char> glyph;
    std::vector<unsigned char> outline;

    bool empty() const { return glyph.empty(); }
    int at(int x, int y) const { return glyph[std::size_t(y) * kSide + x]; }
    int outlineAt(int x, int y) const { return outline[std::size_t(y) * kSide + x]; }
};

inline GLuint compileShader(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_EQ(ok, GL_TRUE);
    return shader;
}

inline PageImage readPage(Texture2D* page) {
    PageImage image;
    if (!page || page->getGLName() == 0) {
        ADD_FAILURE() << "no page texture";
        return image;
    }
    const int side = PageImage::kSide;
    static const char* vertex =
        "attribute vec2 a_position;\n"
        "varying vec2 v_uv;\n"
        "void main() { v_uv = a_position * 0.5 + 0.5; gl_Position = vec4(a_position, 0.0, 1.0); }\n";
    static const char* fragment =
        "#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\nprecision mediump float;\n#endif\n"
        "varying vec2 v_uv;\n"
        "uniform sampler2D u_page;\n"
        "void main() { vec4 t = texture2D(u_page, v_uv); gl_FragColor = vec4(t.a, t.r, 0.0, 1.0); }\n";
    GLuint program = glCreateProgram();
    GLuint vs = compileShader(GL_VERTEX_SHADER, vertex);
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glBindAttribLocation(program, 0, "a_position");
    glLinkProgram(program);

    GLuint target = 0, fbo = 0;
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));

    // Texel centres land on pixel centres; nearest sampling makes that exact whatever the page's filter.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, page->getGLName());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glViewport(0, 0, side, side);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "u_page"), 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    static const GLfloat corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, corners);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    std::vector<unsigned char> rgba(std::size_t(side) * side * 4);
    glReadPixels(0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // Framebuffer row y shows texture row y, the page's row y from the top.
    image.glyph.resize(std::size_t(side) * side);
    image.outline.resize(std::size_t(side) * side);
    for (std::size_t i = 0; i < image.glyph.size(); ++i) {
        image.glyph[i] = rgba[i * 4];
        image.outline[i] = rgba[i * 4 + 1];
    }

    const GLint filter = page->isAntialiased() ? GL_LINEAR : GL_NEAREST;
    glBindTexture(GL_TEXTURE_2D, page->getGLName());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &target);
    glDeleteProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLStateCache::invalidate();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    return image;
}

// The page as a picture: glyph coverage dark on white, outline coverage (two-channel pages) in red.
inline bool writePagePng(const PageImage& page, const std::string& name) {
    const int side = PageImage::kSide;
    Frame frame;
    frame.width = side;
    frame.height = side;
    frame.pixels.assign(std::size_t(side) * side * 4, 255);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Frame rows run bottom-up; the page's top row goes to the top of the picture.
            unsigned char* p = &frame.pixels[(std::size_t(side - 1 - y) * side + x) * 4];
            const int glyph = page.at(x, y), outline = page.outlineAt(x, y);
            p[0] = static_cast<unsigned char>(255 - glyph);
            p[1] = static_cast<unsigned char>(std::max(0, 255 - glyph - outline));
            p[2] = p[1];
        }
    }
    return frame.writePng(name);
}

// A context, a director on it, and res/ as the search path. Tear-down ends whichever director is
// current then, which purges the atlas pool and closes the font library.
class AtlasTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (HasFatalFailure()) return;
        _app = std::make_unique<TestAppDelegate>();
        _view.reset(FixtureGLView::create(gl()));
        Director* director = Director::getInstance();
        ASSERT_NE(director, nullptr);
        director->setGLView(_view);
        director->setContentScaleFactor(1.0f);
        useResFolder();
    }

    void TearDown() override {
        if (_app) {
            Director* director = Director::getInstance();
            director->end();
            director->mainLoop();
        }
        _view = nullptr;
        AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
        _app.reset();
        GLTest::TearDown();
    }

    // The director's reset forgets the search paths with the file-access object.
    static void useResFolder() {
        FileUtils* files = FileUtils::getInstance();
        files->setSearchPaths({fonts::resDir()});
        files->clearPathCache();
    }

    static FontAtlas* atlasFor(const std::string& file, float size, int outline = 0, bool distanceField = false,
                               GlyphSet glyphs = GlyphSet::ON_DEMAND, const char* custom = nullptr) {
        TrueTypeConfig config;
        config.fontFilePath = file;
        config.fontSize = size;
        config.outlineSize = outline;
        config.distanceFieldEnabled = distanceField;
        config.glyphs = glyphs;
        config.customGlyphs = custom;
        return FontAtlasPool::getTrueTypeAtlas(config);
    }

    static LetterDefinition letter(FontAtlas* atlas, char32_t c) {
        LetterDefinition d;
        EXPECT_TRUE(atlas->getLetterDefinitions().count(c) == 1) << "no definition for U+" << std::hex << uint32_t(c);
        atlas->getLetterDefinition(c, d);
        return d;
    }

    std::unique_ptr<TestAppDelegate> _app;
    RefPtr<FixtureGLView> _view;
};

}  // namespace dk::test
