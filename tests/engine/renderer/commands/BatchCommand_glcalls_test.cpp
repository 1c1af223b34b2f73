// Batch command: what it records and the GL calls that draw a whole atlas.
#include "engine/renderer/commands/BatchCommand.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Configuration.h"
#include "engine/core/Director.h"
#include "engine/core/base/RefPtr.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "tests/support/glcalls/GLCallRecorder.h"

namespace dk {
namespace {

using Recorder = dk::test::GLCallRecorder;

// The fixture claims VAO support, then builds a 1x1 white texture inside an atlas of capacity 16.
// The fixture drops its own texture reference, so the atlas holds the last one.
class BatchCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        Configuration::getInstance()->gatherGPUInfo(Recorder::gpuSource(true, true));
        GLStateCache::invalidate();
        Recorder::reset();
        auto texture = dk::RefPtr<Texture2D>::adopt(new Texture2D());
        const GLubyte pixel[4] = {255, 255, 255, 255};
        ASSERT_TRUE(texture->initWithData(pixel, 4, PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
        atlas = dk::RefPtr<TextureAtlas>::adopt(new TextureAtlas());
        ASSERT_TRUE(atlas->initWithTexture(texture, 16));
        texture = nullptr;
        // Uploading the texture bound it, so the cache is invalidated again; execute must then
        // issue its own glBindTexture.
        GLStateCache::invalidate();
        program = dk::RefPtr<GLProgram>::adopt(new GLProgram());
    }
    void TearDown() override {
        atlas = nullptr;
        program = nullptr;
    }
    dk::RefPtr<TextureAtlas> atlas;
    dk::RefPtr<GLProgram> program;
};

// A fresh command has no atlas, program or texture, blends ONE/ZERO and has an identity
// model-view.
TEST_F(BatchCommandTest, ConstructionDefaults) {
    BatchCommand cmd;
    EXPECT_EQ(cmd.getType(), RenderCommand::Type::BATCH);
    EXPECT_EQ(cmd.getTextureID(), 0u);
    EXPECT_EQ(cmd.getGLProgram(), nullptr);
    EXPECT_EQ(cmd.getTextureAtlas(), nullptr);
    EXPECT_EQ(cmd.getBlendType(), (BlendFunc{GL_ONE, GL_ZERO}));
    EXPECT_EQ(std::memcmp(cmd.getModelView().m, Mat4().m, sizeof(Mat4().m)), 0);
    EXPECT_TRUE(cmd.isTransparent());
}

TEST_F(BatchCommandTest, InitStoresWhatExecuteDrawsWith) {
    Mat4 mv;
    mv.m[12] = 5.0f;
    BatchCommand cmd;
    cmd.init(3.0f, program, BlendFunc::ALPHA_NON_PREMULTIPLIED, atlas, mv, 0);
    EXPECT_EQ(cmd.getGlobalOrder(), 3.0f);
    EXPECT_EQ(cmd.getGLProgram(), program);
    EXPECT_EQ(cmd.getTextureAtlas(), atlas);
    EXPECT_NE(cmd.getTextureID(), 0u);
    EXPECT_EQ(cmd.getTextureID(), atlas->getTexture()->getGLName());
    EXPECT_EQ(cmd.getBlendType(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_EQ(std::memcmp(cmd.getModelView().m, mv.m, sizeof mv.m), 0);
    EXPECT_FALSE(cmd.is3D());
    // init keeps plain pointers, so the caller must keep the program and the atlas alive until
    // execute.
    EXPECT_EQ(program->getReferenceCount(), 1u) << "not retained";
    EXPECT_EQ(atlas->getReferenceCount(), 1u) << "not retained";
}

// Seven quads make one glDrawElements of 7 * 6 = 42 indices from offset 0. The renderer counts one
// batch and 42 vertices. ADDITIVE maps to SRC_ALPHA, ONE.
TEST_F(BatchCommandTest, ExecuteSetsTheBlendAndDrawsEveryQuadOnce) {
    atlas->addToTotalQuads(7);
    BatchCommand cmd;
    cmd.init(0.0f, program, BlendFunc::ADDITIVE, atlas, Mat4(), 0);
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->clearDrawStats();
    Recorder::clearCalls();
    cmd.execute();

    const auto blend = Recorder::named("glBlendFunc");
    ASSERT_EQ(blend.size(), 1u);
    EXPECT_EQ(blend[0].args, (std::vector<double>{GL_SRC_ALPHA, GL_ONE}));
    const auto texture = Recorder::named("glBindTexture");
    ASSERT_FALSE(texture.empty());
    // The second glBindTexture argument is the texture name stored by init.
    EXPECT_EQ(texture[0].args[1], cmd.getTextureID());
    const auto draws = Recorder::named("glDrawElements");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[1], 7 * 6);
    EXPECT_EQ(draws[0].args[3], 0);
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    EXPECT_EQ(renderer->getDrawnVertices(), 42);
}

// A command never given an atlas and one whose atlas holds zero quads both return without drawing.
TEST_F(BatchCommandTest, EmptyAtlasOrUnfilledCommandDrawsNothing) {
    BatchCommand unfilled;
    unfilled.execute();
    EXPECT_EQ(Recorder::count("glDrawElements"), 0u);

    BatchCommand cmd;
    cmd.init(0.0f, program, BlendFunc::DISABLE, atlas, Mat4(), 0);
    Recorder::clearCalls();
    cmd.execute();
    EXPECT_EQ(Recorder::count("glDrawElements"), 0u);
}

}  // namespace
}  // namespace dk
