// A texture atlas drawn for real through a batch command: the VAO + mapped-buffer path and the plain
// buffer path must put the same pixels on screen.
#include "engine/renderer/TextureAtlas.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Configuration.h"
#include "engine/renderer/BatchCommand.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLStateCache.h"
#include "tests/support/GLFixture.h"

namespace dk {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// Positions in window pixels, colour passed through.
const char* const kVertexShader = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform vec2 u_size;
varying vec4 v_color;
void main() {
    v_color = a_color;
    gl_Position = vec4(a_position.xy / u_size * 2.0 - 1.0, 0.0, 1.0);
}
)";
const char* const kFragmentShader = R"(
precision mediump float;
varying vec4 v_color;
void main() { gl_FragColor = v_color; }
)";

GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_EQ(ok, GL_TRUE);
    return shader;
}

// The drawing program; the engine's program object does not compile shaders yet, so the test makes
// this one current itself and the command's program only has to be there.
GLuint makeProgram() {
    GLuint program = glCreateProgram();
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_color");
    glBindAttribLocation(program, 2, "a_texCoord");
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    EXPECT_EQ(ok, GL_TRUE);
    glDeleteShader(vs);
    glDeleteShader(fs);
    glUseProgram(program);
    glUniform2f(glGetUniformLocation(program, "u_size"), float(kWidth), float(kHeight));
    return program;
}

V3F_C4B_T2F vertex(float x, float y, Color4B c) {
    V3F_C4B_T2F v;
    v.position = Vec3(x, y, 0.0f);
    v.color = c;
    return v;
}

// The quad (x, y, w, h) with a colour per corner.
V3F_C4B_T2F_Quad quad(float x, float y, float w, float h, Color4B tl, Color4B bl, Color4B tr, Color4B br) {
    V3F_C4B_T2F_Quad q;
    q.topLeft = vertex(x, y + h, tl);
    q.bottomLeft = vertex(x, y, bl);
    q.topRight = vertex(x + w, y + h, tr);
    q.bottomRight = vertex(x + w, y, br);
    return q;
}

const Color4B kRed{255, 0, 0, 255};
const Color4B kGreen{0, 255, 0, 255};
const Color4B kBlue{0, 0, 255, 255};
const Color4B kWhite{255, 255, 255, 255};

// One corner-coloured quad at (10, 20, 30, 40) and a grid of 99 shaded cells.
void fill(TextureAtlas& atlas) {
    const V3F_C4B_T2F_Quad first = quad(10, 20, 30, 40, kRed, kGreen, kBlue, kWhite);
    atlas.updateQuad(&first, 0);
    for (int i = 0; i < 99; ++i) {
        const int col = i % 11, row = i / 11;
        const auto shade = [&](int k) { return static_cast<GLubyte>((i * 37 + k * 71) % 256); };
        const Color4B a{shade(0), shade(1), shade(2), 255};
        const Color4B b{shade(3), shade(4), 200, 255};
        const V3F_C4B_T2F_Quad q = quad(60.0f + col * 23.5f, 10.0f + row * 24.5f, 20.0f, 21.0f, a, b, b, a);
        atlas.insertQuad(&q, atlas.getTotalQuads());
    }
}

// The GPU as it is, or with vertex array objects hidden so the atlas takes the plain-buffer path.
void useGPU(bool vertexArrays) {
    Configuration::GPUSource source = Configuration::currentContext();
    if (!vertexArrays) {
        auto plain = std::make_shared<std::string>();
        auto getString = source.getString;
        source.getString = [plain, getString](GLenum name) -> const char* {
            const char* s = getString(name);
            if (name != GL_EXTENSIONS || !s) return s;
            *plain = s;
            const std::string hidden = "GL_OES_vertex_array_object";
            for (auto pos = plain->find(hidden); pos != std::string::npos; pos = plain->find(hidden))
                plain->replace(pos, hidden.size(), "GL_HIDDEN_vertex_array_object");
            return plain->c_str();
        };
    }
    Configuration::getInstance()->gatherGPUInfo(source);
    GLStateCache::invalidate();
}

class TextureAtlasDraw : public dk::test::GLTest {
protected:
    void SetUp() override {
        gl_ = std::make_unique<dk::test::GLContext>(kWidth, kHeight);
        ASSERT_TRUE(gl_->valid()) << gl_->error();
        glViewport(0, 0, kWidth, kHeight);
    }

    // Draws the 100 quads through a batch command on the chosen path and reads the frame back.
    dk::test::Frame draw(bool vertexArrays) {
        useGPU(vertexArrays);
        EXPECT_EQ(Configuration::getInstance()->supportsShareableVAO(), vertexArrays);
        GLuint program = makeProgram();
        auto* engineProgram = new GLProgram();
        auto* atlas = new TextureAtlas();
        EXPECT_TRUE(atlas->initWithTexture(nullptr, 100));
        fill(*atlas);
        EXPECT_EQ(atlas->getTotalQuads(), 100);

        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        BatchCommand cmd;
        cmd.init(0.0f, engineProgram, BlendFunc::DISABLE, atlas, Mat4(), 0);
        cmd.execute();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        dk::test::Frame frame = readFrame();

        atlas->release();
        engineProgram->release();
        glDeleteProgram(program);
        return frame;
    }
};

TEST_F(TextureAtlasDraw, VAOAndPlainPathsGiveIdenticalPixels) {
    const dk::test::Frame viaVAO = draw(true);
    ASSERT_FALSE(viaVAO.empty());
    EXPECT_TRUE(viaVAO.writePng("atlas.png"));
    const dk::test::Frame plain = draw(false);
    ASSERT_FALSE(plain.empty());
    EXPECT_TRUE(plain.pixels == viaVAO.pixels) << "the two paths drew different pixels";

    // Not two blank frames: the corner-coloured quad sits where its vertices say, top = larger y.
    using dk::test::RGBA;
    const auto dominant = [&](int x, int y, int channel) {
        const RGBA c = viaVAO.at(x, y);
        const int v[3] = {c.r, c.g, c.b};
        return v[channel] > 180 && v[(channel + 1) % 3] < 90 && v[(channel + 2) % 3] < 90;
    };
    EXPECT_TRUE(dominant(11, 58, 0)) << "top-left (10, 60) is red: " << viaVAO.at(11, 58);
    EXPECT_TRUE(dominant(11, 21, 1)) << "bottom-left (10, 20) is green: " << viaVAO.at(11, 21);
    EXPECT_TRUE(dominant(38, 58, 2)) << "top-right (40, 60) is blue: " << viaVAO.at(38, 58);
    const RGBA br = viaVAO.at(38, 21);
    EXPECT_TRUE(br.r > 180 && br.g > 180 && br.b > 180) << "bottom-right (40, 20) is white: " << br;
    EXPECT_EQ(viaVAO.at(5, 5), (RGBA{0, 0, 0, 255})) << "outside every quad";
    EXPECT_EQ(viaVAO.at(41, 40), (RGBA{0, 0, 0, 255})) << "right of the first quad";
    // The last grid cell (index 98: column 10, row 8) is drawn too.
    EXPECT_NE(viaVAO.at(60 + 10 * 23.5 + 10, 10 + 8 * 24.5 + 10), (RGBA{0, 0, 0, 255}));
}

}  // namespace
}  // namespace dk
