// Triangles and quad commands: the material they apply, and the texture-object forms of init.
#include "engine/renderer/commands/TrianglesCommand.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Configuration.h"
#include "engine/core/base/RefPtr.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/commands/QuadCommand.h"
#include "tests/support/glcalls/GLCallRecorder.h"

namespace dk {
namespace {

using Recorder = dk::test::GLCallRecorder;

// Texture binds as "unit:name", blend functions as "blend src dst".
std::vector<std::string> materialCalls() {
    // Walks the recorded calls in order and turns each texture bind, blend function and blend
    // disable into one string, so a test compares the material's GL traffic as a single list.
    std::vector<std::string> out;
    // glBindTexture does not name a unit, so the last glActiveTexture is remembered; before any,
    // unit 0 is assumed.
    GLuint unit = 0;
    for (const auto& c : Recorder::calls()) {
        // GL_TEXTURE1 minus GL_TEXTURE0 gives 1, and so on for the other units.
        if (c.name == "glActiveTexture") unit = GLuint(c.args[0]) - GL_TEXTURE0;
        // args[1] is the texture name; the target in args[0] is left out.
        if (c.name == "glBindTexture") out.push_back(std::to_string(unit) + ":" + std::to_string(GLuint(c.args[1])));
        if (c.name == "glBlendFunc")
            out.push_back("blend " + std::to_string(GLuint(c.args[0])) + " " + std::to_string(GLuint(c.args[1])));
        // Disabling any other capability is not part of the material and is ignored.
        if (c.name == "glDisable" && c.args[0] == GL_BLEND) out.push_back("blend off");
    }
    return out;
}

class ApplyMaterial : public ::testing::Test {
protected:
    // Each test starts with GPU information from the recorder, a state cache that assumes nothing
    // is bound, and an empty call list; the reset comes last so anything the first two steps
    // record is dropped.
    void SetUp() override {
        Configuration::getInstance()->gatherGPUInfo(Recorder::gpuSource(true, true));
        GLStateCache::invalidate();
        Recorder::reset();
    }
};

TEST_F(ApplyMaterial, BindsTextureAlphaCompanionAndBlend) {
    TrianglesCommand::Triangles t;
    TrianglesCommand cmd;
    // Set before init, the alpha companion is expected on unit 1, bound after the main texture on
    // unit 0.
    cmd.setAlphaTextureID(9);
    cmd.init(0.0f, 7, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, t, Mat4(), 0);
    cmd.applyMaterial();
    // BlendFunc::ALPHA_PREMULTIPLIED is expected as GL_ONE, GL_ONE_MINUS_SRC_ALPHA.
    const std::string blend = "blend " + std::to_string(GL_ONE) + " " + std::to_string(GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(materialCalls(), (std::vector<std::string>{"0:7", "1:9", blend}));

    // No alpha companion: unit 1 is left alone.
    Recorder::clearCalls();
    // Only the call list was cleared, not the state cache, so the next expectation also shows that
    // a different texture name and disabled blending are issued after the first command's state.
    TrianglesCommand plain;
    plain.init(0.0f, 8, nullptr, BlendFunc::DISABLE, t, Mat4(), 0);
    plain.applyMaterial();
    // BlendFunc::DISABLE turns blending off rather than setting a blend function.
    EXPECT_EQ(materialCalls(), (std::vector<std::string>{"0:8", "blend off"}));
}

TEST_F(ApplyMaterial, TextureFormsTakeTheNamesFromTheTexture) {
    // One RGBA pixel, the data for every 1 x 1 texture below.
    const GLubyte pixel[4] = {1, 2, 3, 4};
    auto texture = dk::RefPtr<Texture2D>::adopt(new Texture2D());
    auto alpha = dk::RefPtr<Texture2D>::adopt(new Texture2D());
    ASSERT_TRUE(texture->initWithData(pixel, 4, PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
    ASSERT_TRUE(alpha->initWithData(pixel, 4, PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
    // The texture takes the companion; the local reference is dropped next, so the alpha name read
    // below depends on the texture keeping it.
    texture->setAlphaTexture(alpha);
    alpha = nullptr;
    ASSERT_NE(texture->getGLName(), 0u);
    ASSERT_NE(texture->getAlphaTextureName(), 0u);
    TrianglesCommand::Triangles t;
    TrianglesCommand tri;
    // A stale alpha name set first, so the next check shows that the texture form overwrites it.
    tri.setAlphaTextureID(9);
    tri.init(0.0f, texture, nullptr, BlendFunc::DISABLE, t, Mat4(), 0);
    EXPECT_EQ(tri.getTextureID(), texture->getGLName());
    EXPECT_EQ(tri.getAlphaTextureID(), texture->getAlphaTextureName()) << "replaced, not kept";
    // Kept to compare against the same texture passed by its GL name.
    const std::uint32_t id = tri.getMaterialId();
    tri.init(0.0f, texture->getGLName(), nullptr, BlendFunc::DISABLE, t, Mat4(), 0);
    EXPECT_EQ(tri.getMaterialId(), id) << "the same material whichever form filled it";

    // A texture without a companion clears the alpha name a previous texture left.
    auto single = dk::RefPtr<Texture2D>::adopt(new Texture2D());
    ASSERT_TRUE(single->initWithData(pixel, 4, PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
    // single has no companion, so the alpha name that texture left behind is cleared to 0.
    tri.init(0.0f, single, nullptr, BlendFunc::DISABLE, t, Mat4(), 0);
    EXPECT_EQ(tri.getAlphaTextureID(), 0u);
    single = nullptr;

    V3F_C4B_T2F_Quad quads[2] = {};
    QuadCommand quad;
    // The same stale alpha name on a QuadCommand, which must also take both names from the
    // texture.
    quad.setAlphaTextureID(9);
    quad.init(0.0f, texture, nullptr, BlendFunc::DISABLE, quads, 2, Mat4(), 0);
    EXPECT_EQ(quad.getTextureID(), texture->getGLName());
    EXPECT_EQ(quad.getAlphaTextureID(), texture->getAlphaTextureName());
    // Two quads at six indices each.
    EXPECT_EQ(quad.getTriangles().indexCount, 12);
}

}  // namespace
}  // namespace dk
