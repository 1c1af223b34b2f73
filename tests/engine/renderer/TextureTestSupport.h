#pragma once
// What the texture tests share: a director over the offscreen context (the textures read its content
// scale, the cache its scheduler, both the GPU's description) and a full-screen textured quad drawn
// with a program of the test's own.

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Director.h"
#include "engine/core/StandInTrace.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"
#include "engine/renderer/GLStateCache.h"
#include "tests/support/FixtureGLView.h"
#include "tests/support/GLFixture.h"
#include "tests/support/TestAppDelegate.h"

namespace dk::test {

class DirectorGLTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (HasFatalFailure()) return;
        StandInTrace::take();
        _app = std::make_unique<TestAppDelegate>();
        _director = Director::getInstance();
        ASSERT_NE(_director, nullptr);
        _view = retained(FixtureGLView::create(gl()));
        _director->setGLView(_view);  // describes the GPU
        // Texture names of an earlier context may be remembered as bound.
        GLStateCache::invalidate();
    }

    void TearDown() override {
        if (_director) {
            _director->end();
            _director->mainLoop();
            _director = nullptr;
        }
        _view = nullptr;
        AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
        _app.reset();
        StandInTrace::take();
        GLTest::TearDown();
    }

    std::unique_ptr<TestAppDelegate> _app;
    Director* _director = nullptr;
    RefPtr<FixtureGLView> _view;
};

// Draws a texture over the whole viewport, its top row at the top, without blending. Program and
// texture go through the GL state cache so that it stays true for the engine.
class FullScreenQuad {
public:
    FullScreenQuad() {
        static const char* kVertex =
            "attribute vec2 a_position;\n"
            "attribute vec2 a_texCoord;\n"
            "varying vec2 v_texCoord;\n"
            "void main() { gl_Position = vec4(a_position, 0.0, 1.0); v_texCoord = a_texCoord; }\n";
        static const char* kFragment =
            "precision mediump float;\n"
            "varying vec2 v_texCoord;\n"
            "uniform sampler2D u_texture;\n"
            "void main() { gl_FragColor = texture2D(u_texture, v_texCoord); }\n";
        _program = glCreateProgram();
        for (auto [type, source] : {std::pair{GLenum(GL_VERTEX_SHADER), kVertex}, {GL_FRAGMENT_SHADER, kFragment}}) {
            const GLuint shader = glCreateShader(type);
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            GLint ok = 0;
            glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
            EXPECT_EQ(ok, GL_TRUE) << "shader did not compile";
            glAttachShader(_program, shader);
            glDeleteShader(shader);
        }
        glBindAttribLocation(_program, 0, "a_position");
        glBindAttribLocation(_program, 1, "a_texCoord");
        glLinkProgram(_program);
        GLint linked = 0;
        glGetProgramiv(_program, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE) << "program did not link";
    }
    ~FullScreenQuad() { GLStateCache::deleteProgram(_program); }
    FullScreenQuad(const FullScreenQuad&) = delete;
    FullScreenQuad& operator=(const FullScreenQuad&) = delete;

    void draw(GLuint texture) const {
        static const GLfloat kVertices[] = {
            -1, 1,  0, 0,  // top left: texture row 0
            -1, -1, 0, 1, 1, 1, 1, 0, 1, -1, 1, 1,
        };
        glDisable(GL_BLEND);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        GLStateCache::useProgram(_program);
        GLStateCache::bindTexture2D(texture);
        glUniform1i(glGetUniformLocation(_program, "u_texture"), 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), kVertices);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), kVertices + 2);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisableVertexAttribArray(0);
        glDisableVertexAttribArray(1);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

private:
    GLuint _program = 0;
};

}  // namespace dk::test
