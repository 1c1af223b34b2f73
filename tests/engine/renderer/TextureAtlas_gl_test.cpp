// A texture atlas drawn for real through a batch command: the VAO + mapped-buffer path and the plain
// buffer path must put the same pixels on screen.
#include "engine/renderer/TextureAtlas.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Configuration.h"
#include "engine/core/Director.h"
#include "engine/core/base/RefPtr.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/commands/BatchCommand.h"
#include "tests/support/GLFixture.h"

namespace dk {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// A 2 x 2 texture: a white row and a light grey one, so the texture visibly takes part.
dk::RefPtr<Texture2D> makeTexture() {
    const GLubyte pixels[16] = {255, 255, 255, 255, 255, 255, 255, 255, 220, 220, 220, 255, 220, 220, 220, 255};
    auto texture = dk::RefPtr<Texture2D>::adopt(new Texture2D());
    EXPECT_TRUE(texture->initWithData(pixels, sizeof pixels, PixelFormat::RGBA8888, 2, 2, Size(2, 2)));
    return texture;
}

V3F_C4B_T2F vertex(float x, float y, Color4B c, float u, float v) {
    V3F_C4B_T2F out;
    out.position = Vec3(x, y, 0.0f);
    out.color = c;
    out.texCoord = Tex2F{u, v};
    return out;
}

// The quad (x, y, w, h) with a colour per corner.
V3F_C4B_T2F_Quad quad(float x, float y, float w, float h, Color4B tl, Color4B bl, Color4B tr, Color4B br) {
    V3F_C4B_T2F_Quad q;
    q.topLeft = vertex(x, y + h, tl, 0, 0);
    q.bottomLeft = vertex(x, y, bl, 0, 1);
    q.topRight = vertex(x + w, y + h, tr, 1, 0);
    q.bottomRight = vertex(x + w, y, br, 1, 1);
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
        GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
        EXPECT_NE(program, nullptr);
        Mat4 projection;
        Mat4::createOrthographicOffCenter(0, kWidth, 0, kHeight, -1024, 1024, &projection);
        Director::getInstance()->loadMatrix(MatrixStackType::Projection, projection);
        auto texture = makeTexture();
        auto atlas = dk::RefPtr<TextureAtlas>::adopt(new TextureAtlas());
        EXPECT_TRUE(atlas->initWithTexture(texture, 100));
        texture = nullptr;
        fill(*atlas);
        EXPECT_EQ(atlas->getTotalQuads(), 100);

        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        BatchCommand cmd;
        cmd.init(0.0f, program, BlendFunc::DISABLE, atlas, Mat4(), 0);
        EXPECT_EQ(cmd.getTextureID(), atlas->getTexture()->getGLName());
        cmd.execute();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        dk::test::Frame frame = readFrame();

        atlas = nullptr;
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
