// How the program cache builds one built-in program, against the recorder.
#include "engine/renderer/GLProgramCache.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Director.h"
#include "engine/core/base/RefPtr.h"
#include "engine/renderer/BuiltinShaders.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLStateCache.h"
#include "tests/support/glcalls/GLCallRecorder.h"

namespace dk {
namespace {

using dk::test::GLCallRecorder;

// Each test starts from a reset recorder and an invalidated GL state cache, and the cache
// singleton is destroyed afterwards, so nothing carries over between tests.
class GLProgramCacheCallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance();
        GLCallRecorder::reset();
        GLStateCache::invalidate();
        // The program is made before the calls are cleared, so whatever its construction records
        // never shows up in a test's expectations.
        _program = dk::RefPtr<GLProgram>::adopt(new GLProgram());
        GLCallRecorder::clearCalls();
    }
    void TearDown() override {
        // The program reference is dropped before the cache singleton goes.
        _program = nullptr;
        GLProgramCache::destroyInstance();
    }
    dk::RefPtr<GLProgram> _program;
};

TEST_F(GLProgramCacheCallsTest, UniformColourProgramAlsoBindsAVertexBeforeLinking) {
    GLProgramCache::getInstance()->loadBuiltinProgram(_program, GLProgramCache::kShaderType_Position_uColor);
    // Both stay -1 when the call is missing, so a missing bind fails the first check below and a
    // missing link fails the second.
    int bindAt = -1;
    int linkAt = -1;
    const auto& calls = GLCallRecorder::calls();
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].name == "glBindAttribLocation" && calls[i].text == "aVertex") {
            // The second argument of glBindAttribLocation is the attribute index, so aVertex must
            // be bound to index 0.
            EXPECT_EQ(calls[i].args.at(1), 0.0);
            bindAt = int(i);
        }
        if (calls[i].name == "glLinkProgram") linkAt = int(i);
    }
    EXPECT_GE(bindAt, 0);
    EXPECT_LT(bindAt, linkAt);

    // No other type binds it.
    GLCallRecorder::clearCalls();
    // The same program object is loaded again with another type, and its recorded binds are
    // checked by name only.
    GLProgramCache::getInstance()->loadBuiltinProgram(_program, GLProgramCache::kShaderType_PositionColor);
    for (const auto& c : GLCallRecorder::named("glBindAttribLocation")) EXPECT_NE(c.text, "aVertex");
}

// Covers -1 below the table, kShaderType_MAX one past its end, and a null program with a valid
// type; none of the three may issue a single GL call.
TEST_F(GLProgramCacheCallsTest, TypeOutsideTheTableDoesNothing) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLCallRecorder::clearCalls();
    cache->loadBuiltinProgram(_program, -1);
    cache->loadBuiltinProgram(_program, GLProgramCache::kShaderType_MAX);
    cache->loadBuiltinProgram(nullptr, 0);
    EXPECT_TRUE(GLCallRecorder::calls().empty());
}

TEST_F(GLProgramCacheCallsTest, LitStagesStartWithTheLightAndNormalMapDefines) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    const std::string lights = cache->getLightDefines();
    EXPECT_EQ(
        lights,
        "\n#define MAX_DIRECTIONAL_LIGHT_NUM 1 \n\n#define MAX_POINT_LIGHT_NUM 1 \n\n#define MAX_SPOT_LIGHT_NUM 1 \n");
    GLCallRecorder::clearCalls();
    // The bump-mapped lit type gets the light defines and also the normal-mapping define.
    cache->loadBuiltinProgram(_program, GLProgramCache::kShaderType_3DPositionBumpedNormalTex);
    const auto sources = GLCallRecorder::named("glShaderSource");
    // Exactly two sources are expected, with the vertex stage first.
    ASSERT_EQ(sources.size(), 2u);
    // The precision lines and the built-in uniform block come before any defines on every stage.
    const std::string prefix =
        "precision highp float;\n precision highp int;\n" + std::string(GLProgram::SHADER_UNIFORMS);
    EXPECT_EQ(sources[0].text,
              prefix + lights + "\n#define USE_NORMAL_MAPPING 1 \n" + shaders::positionNormalTextureVert);

    GLCallRecorder::clearCalls();
    cache->loadBuiltinProgram(_program, GLProgramCache::kShaderType_3DPositionNormalTex);
    // The plain lit type gets the same light defines but no normal-mapping define.
    EXPECT_EQ(GLCallRecorder::named("glShaderSource").at(0).text, prefix + lights + shaders::positionNormalTextureVert);

    // Unlit stages go in as they are.
    GLCallRecorder::clearCalls();
    cache->loadBuiltinProgram(_program, GLProgramCache::kShaderType_PositionTextureColor_noMVP);
    // An unlit type gets only the precision and uniform prefix before its source.
    EXPECT_EQ(GLCallRecorder::named("glShaderSource").at(0).text, prefix + shaders::positionTextureColorNoMVPVert);
}

}  // namespace
}  // namespace dk
