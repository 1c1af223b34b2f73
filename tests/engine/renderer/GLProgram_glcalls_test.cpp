// GL programs against the recorder: the text each stage is compiled from, what linking records,
// the uniform-value cache and the built-in uniforms.
#include "engine/renderer/GLProgram.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/base/RefPtr.h"
#include "engine/renderer/GLStateCache.h"
#include "tests/support/glcalls/GLCallRecorder.h"

namespace dk {
namespace {

using dk::test::GLActiveVariable;
using dk::test::GLCallRecorder;

// Minimal stage bodies, each ending with a newline, so an expected text can be built by appending
// them to the prefix.
const char* const kVertex = "void main() { gl_Position = vec4(0.0); }\n";
const char* const kFragment = "void main() { gl_FragColor = vec4(1.0); }\n";
// The vertex stage defaults to highp and the fragment stage to mediump, and each is the first
// piece of its stage's text.
const std::string kVertexPrecision = "precision highp float;\n precision highp int;\n";
const std::string kFragmentPrecision = "precision mediump float;\n precision mediump int;\n";

// Every program made here is held by _owned until TearDown, so the raw pointers handed out stay
// valid for the whole test.
class GLProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->resetMatrixStack();
        GLCallRecorder::reset();
        GLStateCache::invalidate();
        GLCallRecorder::clearCalls();
    }
    void TearDown() override { _owned.clear(); }
    GLProgram* make() {
        // The reference is kept in _owned, and only a raw pointer is returned to the test.
        _owned.push_back(dk::RefPtr<GLProgram>::adopt(new GLProgram()));
        return _owned.back();
    }
    // A program compiled, linked and located against the recorder's current answers.
    GLProgram* built() {
        GLProgram* p = make();
        EXPECT_TRUE(p->initWithSource(kVertex, kFragment));
        EXPECT_TRUE(p->link());
        p->updateBuiltinUniformLocations();
        // Cleared last so a test sees only the calls it makes itself.
        GLCallRecorder::clearCalls();
        return p;
    }
    // The text glShaderSource received for the n-th shader (the four pieces joined).
    static std::string shaderText(std::size_t n) {
        const auto calls = GLCallRecorder::named("glShaderSource");
        // An index past the end gives a marker text, so a missing call fails the comparison
        // instead of throwing.
        return n < calls.size() ? calls[n].text : std::string("<none>");
    }
    std::vector<dk::RefPtr<GLProgram>> _owned;
};

TEST_F(GLProgramTest, StageTextIsHeaderUniformBlockDefinesSource) {
    struct Case {
        const char* defines;
        std::string expected;
    };
    // Defines are split on semicolons and empty entries are dropped; each entry becomes a #define
    // line, and any list that is not empty starts with a newline, so "A;;B 2" becomes "\n#define
    // A\n#define B 2\n", ";;" leaves just "\n" and "" adds nothing.
    const Case cases[] = {
        {"A;;B 2", "\n#define A\n#define B 2\n"},
        {"A", "\n#define A\n"},
        {"A;", "\n#define A\n"},
        {";;", "\n"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.defines);
        // Cleared on every case so shaderText(0) and shaderText(1) are this case's vertex and
        // fragment stages.
        GLCallRecorder::clearCalls();
        GLProgram* p = make();
        ASSERT_TRUE(p->initWithSource(kVertex, kFragment, c.defines));
        EXPECT_EQ(shaderText(0), kVertexPrecision + GLProgram::SHADER_UNIFORMS + c.expected + kVertex);
        EXPECT_EQ(shaderText(1), kFragmentPrecision + GLProgram::SHADER_UNIFORMS + c.expected + kFragment);
        // Exactly four pieces, nul-terminated.
        const auto call = GLCallRecorder::named("glShaderSource").at(0);
        // Argument 1 is the count of strings, four pieces here, and a null length pointer in
        // argument 3 means each piece is read up to its nul.
        EXPECT_EQ(call.args.at(1), 4.0);
        EXPECT_EQ(call.args.at(3), 0.0);
    }
}

TEST_F(GLProgramTest, AGivenHeaderReplacesBothPrecisionLines) {
    GLProgram* p = make();
    // The header replaces the precision line on both stages, and the empty define list adds
    // nothing.
    ASSERT_TRUE(p->initWithSource(kVertex, kFragment, "#version 100\n", ""));
    EXPECT_EQ(shaderText(0), std::string("#version 100\n") + GLProgram::SHADER_UNIFORMS + kVertex);
    EXPECT_EQ(shaderText(1), std::string("#version 100\n") + GLProgram::SHADER_UNIFORMS + kFragment);
}

TEST_F(GLProgramTest, UniformBlockEndsWithTheMarkerAndAnEmptyLine) {
    const std::string block = GLProgram::SHADER_UNIFORMS;
    // The first 25 characters are exactly the projection-matrix line with its newline.
    EXPECT_EQ(block.substr(0, 25), "uniform mat4 DK_PMatrix;\n");
    const std::string tail = "uniform sampler2D DK_Texture3;\n//DK INCLUDES END\n\n";
    EXPECT_EQ(block.substr(block.size() - tail.size()), tail);
}

TEST_F(GLProgramTest, LinkBindsTheSevenFixedAttributesAndRecordsUniforms) {
    // a_texcoord, all lower case, at index 7 is a separate name from the fixed a_texCoord at index
    // 2.
    GLCallRecorder::attributes() = {{"a_position", GL_FLOAT_VEC4, 1, 0}, {"a_texcoord", GL_FLOAT_VEC2, 1, 7}};
    GLCallRecorder::uniforms() = {
        {"DK_MVPMatrix", GL_FLOAT_MAT4, 1, 2},
        {"DK_own", GL_FLOAT, 1, 3},
        {"u_v[0]", GL_FLOAT, 4, 5},
        {"u_color", GL_FLOAT_VEC4, 1, 6},
    };
    GLProgram* p = make();
    ASSERT_TRUE(p->initWithSource(kVertex, kFragment));
    GLCallRecorder::clearCalls();
    ASSERT_TRUE(p->link());

    // Each bind is formatted as "index name" so the whole sequence compares in one expectation.
    std::vector<std::string> bound;
    for (const auto& c : GLCallRecorder::named("glBindAttribLocation")) {
        bound.push_back(std::to_string(int(c.args.at(1))) + " " + c.text);
    }
    // The seven fixed attributes are bound in this order at indices 0 to 6, whatever the recorder
    // reports.
    EXPECT_EQ(bound,
              (std::vector<std::string>{"0 a_position", "1 a_color", "2 a_texCoord", "3 a_texCoord1", "4 a_texCoord2",
                                        "5 a_texCoord3", "6 a_normal"}));
    // Both shaders are deleted after a successful link, and both getters then read 0.
    EXPECT_EQ(GLCallRecorder::count("glDeleteShader"), 2u) << "shaders go once the program links";
    EXPECT_EQ(p->getVertexShader(), 0u);
    EXPECT_EQ(p->getFragmentShader(), 0u);

    ASSERT_NE(p->getAttribute("a_texcoord"), nullptr);
    EXPECT_EQ(p->getAttribute("a_texcoord")->index, 7u);
    // Any name starting with DK_ is dropped from the user uniforms, even DK_own, which is not a
    // built-in.
    EXPECT_EQ(p->getUniform("DK_MVPMatrix"), nullptr);
    EXPECT_EQ(p->getUniform("DK_own"), nullptr) << "every DK_ name is the engine's";
    // "u_v[0]" is stored as "u_v" with its location 5 and array size 4, and the bracketed name is
    // not kept.
    ASSERT_NE(p->getUniform("u_v"), nullptr) << "arrays are kept under the bare name";
    EXPECT_EQ(p->getUniform("u_v")->location, 5);
    EXPECT_EQ(p->getUniform("u_v")->size, 4);
    EXPECT_EQ(p->getUniform("u_v[0]"), nullptr);
    // Only u_v and u_color are left as user uniforms.
    EXPECT_EQ(p->getUserUniforms().size(), 2u);
}

TEST_F(GLProgramTest, SameValueTwiceReachesGLOnce) {
    GLProgram* p = built();
    // Locations are passed straight in; whatever the recorder reports, the second identical value
    // is skipped.
    p->setUniformFloat(3, 0.5f);
    p->setUniformFloat(3, 0.5f);
    EXPECT_EQ(GLCallRecorder::count("glUniform1f"), 1u);

    // Two floats, then one: only the first four stored bytes are compared.
    p->setUniformFloat2(4, 1.0f, 2.0f);
    p->setUniformFloat(4, 1.0f);
    EXPECT_EQ(GLCallRecorder::count("glUniform1f"), 1u);
    p->setUniformFloat(4, 3.0f);
    EXPECT_EQ(GLCallRecorder::count("glUniform1f"), 2u);
    // The stored eight bytes are now (3, 2): a pair equal to them is skipped.
    p->setUniformFloat2(4, 3.0f, 2.0f);
    // The count of one is the (1, 2) call from above.
    EXPECT_EQ(GLCallRecorder::count("glUniform2f"), 1u);

    // Byte comparison: -0 differs from 0.
    p->setUniformFloat(5, 0.0f);
    p->setUniformFloat(5, -0.0f);
    EXPECT_EQ(GLCallRecorder::count("glUniform1f"), 4u);

    // Negative locations never reach GL.
    p->setUniformFloat(-1, 1.0f);
    p->setUniformInt(-1, 1);
    EXPECT_EQ(GLCallRecorder::count("glUniform1f"), 4u);
    EXPECT_EQ(GLCallRecorder::count("glUniform1i"), 0u);
}

TEST_F(GLProgramTest, MultiViewProjectionWithOneStackIsProjectionAndThreeIdentities) {
    // A four-element multi-view projection array at location 9 sets usesMultiViewP, and a program
    // with no MVP uniform leaves usesMVP false.
    GLCallRecorder::uniforms() = {{"DK_MultiViewPMatrix[0]", GL_FLOAT_MAT4, 4, 9}};
    GLProgram* p = built();
    ASSERT_TRUE(p->getFlags().usesMultiViewP);
    EXPECT_FALSE(p->getFlags().usesMVP);

    Mat4 projection;
    Mat4::createTranslation(1, 2, 3, &projection);
    Director::getInstance()->loadProjectionMatrix(projection, 0);
    ASSERT_EQ(Director::getInstance()->getProjectionMatrixStackSize(), 1u);
    // With one projection stack, the one call carries 64 floats: that projection, then three
    // identities.
    p->setBuiltinUniforms(Mat4::IDENTITY);

    const auto calls = GLCallRecorder::named("glUniformMatrix4fv");
    ASSERT_EQ(calls.size(), 1u);
    // Argument 0 is the location and argument 1 the matrix count.
    EXPECT_EQ(calls[0].args.at(0), 9.0);
    EXPECT_EQ(calls[0].args.at(1), 4.0);
    std::vector<double> expected(projection.m, projection.m + 16);
    for (int i = 0; i < 3; ++i) expected.insert(expected.end(), Mat4::IDENTITY.m, Mat4::IDENTITY.m + 16);
    EXPECT_EQ(calls[0].values, expected);
}

TEST_F(GLProgramTest, MatricesFromTheDirectorAndTheGivenModelView) {
    GLCallRecorder::uniforms() = {{"DK_PMatrix", GL_FLOAT_MAT4, 1, 1},
                                  {"DK_MVMatrix", GL_FLOAT_MAT4, 1, 2},
                                  {"DK_MVPMatrix", GL_FLOAT_MAT4, 1, 3},
                                  {"DK_NormalMatrix", GL_FLOAT_MAT3, 1, 4}};
    GLProgram* p = built();
    Mat4 projection;
    Mat4::createTranslation(0, 0, -5, &projection);
    // The projection comes from the director, while the model-view comes from the argument.
    Director::getInstance()->loadProjectionMatrix(projection, 0);
    Mat4 mv;
    Mat4::createTranslation(10, 20, 0, &mv);
    // In the column-major layout, m[0] is the x scale, so mv scales x by 2 and translates by (10,
    // 20, 0).
    mv.m[0] = 2.0f;  // scale x by 2 as well

    p->setBuiltinUniforms(mv);
    std::map<double, std::vector<double>> sent;
    for (const auto& c : GLCallRecorder::calls()) {
        if (c.name == "glUniformMatrix4fv" || c.name == "glUniformMatrix3fv") sent[c.args.at(0)] = c.values;
    }
    // The expected MVP is projection times model-view, in that order.
    const Mat4 mvp = projection * mv;
    EXPECT_EQ(sent[1], std::vector<double>(projection.m, projection.m + 16));
    EXPECT_EQ(sent[2], std::vector<double>(mv.m, mv.m + 16));
    EXPECT_EQ(sent[3], std::vector<double>(mvp.m, mvp.m + 16));
    // Inverse transpose of the linear part: x scaled by 1/2, translation ignored.
    const std::vector<double> normal = {0.5, 0, 0, 0, 1, 0, 0, 0, 1};
    ASSERT_EQ(sent[4].size(), 9u);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(sent[4][i], normal[i], 1e-6) << i;

    // Unchanged matrices cost nothing the second time.
    GLCallRecorder::clearCalls();
    // With the same matrices, every value matches the cache, so nothing is sent.
    p->setBuiltinUniforms(mv);
    EXPECT_TRUE(GLCallRecorder::calls().empty());
}

TEST_F(GLProgramTest, TimeFromFramesAndRandomInUnitRange) {
    // DK_CosTime is the only time uniform reported, and DK_Random01 comes with it.
    GLCallRecorder::uniforms() = {{"DK_CosTime", GL_FLOAT_VEC4, 1, 7}, {"DK_Random01", GL_FLOAT_VEC4, 1, 8}};
    GLProgram* p = built();
    ASSERT_TRUE(p->getFlags().usesTime);
    ASSERT_TRUE(p->getFlags().usesRandom);
    // The plain time uniform is absent, so its built-in location is -1.
    EXPECT_EQ(p->getBuiltinUniformLocation(GLProgram::UNIFORM_TIME), -1);

    p->setBuiltinUniforms(Mat4::IDENTITY);
    const auto calls = GLCallRecorder::named("glUniform4f");
    ASSERT_EQ(calls.size(), 2u) << "the two time uniforms this program lacks are skipped";
    Director* d = Director::getInstance();
    // Time is the frame count times the animation interval, and the last component of the cosine
    // vector must equal cos(t).
    const float t = float(d->getTotalFrames()) * d->getAnimationInterval();
    EXPECT_EQ(calls[0].args.at(0), 7.0);
    // Argument 0 is the location, so arguments 1 to 4 are the four components.
    EXPECT_FLOAT_EQ(float(calls[0].args.at(4)), std::cos(t));
    EXPECT_EQ(calls[1].args.at(0), 8.0);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_GE(calls[1].args.at(i), 0.0);
        EXPECT_LE(calls[1].args.at(i), 1.0);
    }
}

TEST_F(GLProgramTest, LocatingPointsSamplersAtTheirUnitsAndMakesTheProgramCurrent) {
    // Sampler 0 at location 11 and sampler 1 at location 12.
    GLCallRecorder::uniforms() = {{"DK_Texture0", GL_SAMPLER_2D, 1, 11}, {"DK_Texture1", GL_SAMPLER_2D, 1, 12}};
    GLProgram* p = make();
    ASSERT_TRUE(p->initWithSource(kVertex, kFragment));
    ASSERT_TRUE(p->link());
    GLCallRecorder::clearCalls();
    // Locating makes the program current once, then points each sampler found at its own texture
    // unit.
    p->updateBuiltinUniformLocations();
    EXPECT_EQ(GLCallRecorder::named("glUseProgram").size(), 1u);
    const auto ints = GLCallRecorder::named("glUniform1i");
    ASSERT_EQ(ints.size(), 2u);
    EXPECT_EQ(ints[0].args, (std::vector<double>{11, 0}));
    EXPECT_EQ(ints[1].args, (std::vector<double>{12, 1}));
    // Samplers the program lacks keep location -1.
    EXPECT_EQ(p->getBuiltinUniformLocation(GLProgram::UNIFORM_SAMPLER2), -1);
}

TEST_F(GLProgramTest, ResetForgetsNamesLocationsAndCachedValues) {
    GLCallRecorder::uniforms() = {{"DK_PMatrix", GL_FLOAT_MAT4, 1, 1}, {"u_alpha", GL_FLOAT, 1, 2}};
    GLProgram* p = built();
    ASSERT_NE(p->getProgram(), 0u);
    // A built-in the program has gets its location, and one it lacks gets -1.
    EXPECT_EQ(p->getBuiltinUniformLocation(GLProgram::UNIFORM_P_MATRIX), 1);
    EXPECT_EQ(p->getBuiltinUniformLocation(GLProgram::UNIFORM_MV_MATRIX), -1);
    p->setUniformFloat(2, 0.25f);

    p->reset();
    EXPECT_EQ(p->getProgram(), 0u);
    // After reset, every built-in location reads 0, not -1, and the program id is 0.
    for (int i = 0; i < GLProgram::UNIFORM_MAX; ++i) EXPECT_EQ(p->getBuiltinUniformLocation(i), 0) << i;
    EXPECT_EQ(GLCallRecorder::count("glDeleteProgram"), 0u) << "reset leaves the GL objects alone";
    // The user uniform records stay after reset.
    EXPECT_NE(p->getUniform("u_alpha"), nullptr) << "records stay for the states pointing at them";
    GLCallRecorder::clearCalls();
    p->setUniformFloat(2, 0.25f);
    // The same 0.25 is sent again because the cached value was cleared.
    EXPECT_EQ(GLCallRecorder::count("glUniform1f"), 1u) << "the cached value went with the reset";
}

TEST_F(GLProgramTest, BrokenShaderLogsItsInfoLogAndGivesNoProgram) {
    // The recorder fails every compile and returns this text as the info log.
    GLCallRecorder::compileStatus() = false;
    GLCallRecorder::infoLog() = "0:3(7): error: syntax error, unexpected IDENTIFIER";
    testing::internal::CaptureStdout();
    GLProgram* p = GLProgram::createWithSource(kVertex, kFragment);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(p, nullptr);
    EXPECT_NE(out.find("0:3(7): error: syntax error, unexpected IDENTIFIER"), std::string::npos) << out;
    // The log also names the failing stage.
    EXPECT_NE(out.find("vertex"), std::string::npos) << out;
    // The program object it created is gone with it.
    EXPECT_EQ(GLCallRecorder::count("glDeleteProgram"), 1u);
}

TEST_F(GLProgramTest, FailedLinkLogsItsInfoLogAndGivesNoProgram) {
    // Compiling passes but every link fails, returning this info log.
    GLCallRecorder::linkStatus() = false;
    GLCallRecorder::infoLog() = "error: vertex shader lacks `main'";
    testing::internal::CaptureStdout();
    GLProgram* p = GLProgram::createWithSource(kVertex, kFragment);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(p, nullptr);
    EXPECT_NE(out.find("error: vertex shader lacks `main'"), std::string::npos) << out;
    EXPECT_EQ(GLCallRecorder::count("glDeleteProgram"), 1u);

    // A plain link failure still leaves the object with program 0.
    GLProgram* q = make();
    ASSERT_TRUE(q->initWithSource(kVertex, kFragment));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(q->link());
    testing::internal::GetCapturedStdout();
    // After the failed link, the program id on q reads 0.
    EXPECT_EQ(q->getProgram(), 0u);
}

TEST_F(GLProgramTest, CreatedProgramIsLinkedLocatedAndAutoreleased) {
    // Reporting DK_MVPMatrix lets the flags show the locating step ran.
    GLCallRecorder::uniforms() = {{"DK_MVPMatrix", GL_FLOAT_MAT4, 1, 4}};
    GLProgram* p = GLProgram::createWithSource(kVertex, kFragment);
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p->getProgram(), 0u);
    EXPECT_TRUE(p->getFlags().usesMVP);
    EXPECT_EQ(GLCallRecorder::count("glLinkProgram"), 1u);
    // retained adds the reference _owned keeps for the rest of the test.
    _owned.push_back(dk::retained(p));
    const std::string description = p->getDescription();
    // The description shows the linked program id and a vertex shader of 0, since the shaders were
    // deleted after the link.
    EXPECT_NE(description.find("| Program = " + std::to_string(p->getProgram()) + ", VertexShader = 0"),
              std::string::npos)
        << description;
}

}  // namespace
}  // namespace dk
