/*
 * Reads stencil or depth contents by drawing a white full-window quad over a black colour buffer
 * with one test enabled, then checking that every pixel turned white. The constructor links the
 * one program every probe shares. Each public check sets up its test, then coversEverything draws
 * the quad and reads the frame back through the context.
 */
#include "tests/support/StencilProbe.h"

namespace dk::test {

namespace {
GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}
}  // namespace

StencilProbe::StencilProbe() {
    // Clip-space z of 0 lands at window depth 0.5 under the default depth range, and that is the
    // value the depth check compares against.
    GLuint vs = compile(GL_VERTEX_SHADER, "attribute vec2 p;\nvoid main() { gl_Position = vec4(p, 0.0, 1.0); }\n");
    GLuint fs = compile(GL_FRAGMENT_SHADER,
                        "precision mediump float;\nvoid main() { gl_FragColor = vec4(1.0, 1.0, 1.0, 1.0); }\n");
    _program = glCreateProgram();
    glAttachShader(_program, vs);
    glAttachShader(_program, fs);
    glBindAttribLocation(_program, 0, "p");
    glLinkProgram(_program);
    glDeleteShader(vs);
    glDeleteShader(fs);
}

StencilProbe::~StencilProbe() { glDeleteProgram(_program); }

bool StencilProbe::holdsEverywhere(const GLContext& context, GLint value) {
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, value, 0xFF);
    // Keeping the stencil value on every outcome means probing never alters the stencil buffer.
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    return coversEverything(context);
}

bool StencilProbe::depthAboveHalfEverywhere(const GLContext& context) {
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // With depth writes off, the probe leaves the depth buffer as it found it.
    glDepthMask(GL_FALSE);
    const bool covered = coversEverything(context);
    glDisable(GL_DEPTH_TEST);
    return covered;
}

bool StencilProbe::coversEverything(const GLContext& context) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(_program);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    static const GLfloat corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, corners);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(0);
    glDisable(GL_STENCIL_TEST);
    glUseProgram(0);

    const Frame frame = context.readFrame();
    if (frame.empty()) return false;
    // Only the first byte of each four-byte pixel is checked. A fragment that passed the test
    // writes 255 there, and one that failed leaves the cleared 0.
    for (std::size_t i = 0; i < frame.pixels.size(); i += 4)
        if (frame.pixels[i] != 255) return false;
    return true;
}

}  // namespace dk::test
