// Program states against the recorder: what apply sends, what it leaves alone, and sharing.
#include "engine/renderer/GLProgramState.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Configuration.h"
#include "engine/core/Director.h"
#include "engine/core/base/RefPtr.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramStateCache.h"
#include "engine/renderer/GLStateCache.h"
#include "tests/support/glcalls/GLCallRecorder.h"

namespace dk {
namespace {

using dk::test::GLCallRecorder;

// The state cache is destroyed at both ends so no state survives across tests, and every test
// links one program against the attributes and uniforms the recorder reports.
class GLProgramStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->resetMatrixStack();
        GLProgramStateCache::destroyInstance();
        GLCallRecorder::reset();
        Configuration::getInstance()->gatherGPUInfo(GLCallRecorder::gpuSource(true, false));
        GLStateCache::invalidate();
        // Each entry is name, GL type, size and location, and link reads these back as the active
        // variables.
        GLCallRecorder::attributes() = {
            {"a_position", GL_FLOAT_VEC4, 1, 0}, {"a_color", GL_FLOAT_VEC4, 1, 1}, {"a_texCoord", GL_FLOAT_VEC2, 1, 2}};
        GLCallRecorder::uniforms() = {{"DK_MVPMatrix", GL_FLOAT_MAT4, 1, 1}, {"DK_Texture0", GL_SAMPLER_2D, 1, 2},
                                      {"u_alpha", GL_FLOAT, 1, 3},           {"u_weights[0]", GL_FLOAT, 3, 4},
                                      {"u_offset", GL_FLOAT_VEC2, 1, 5},     {"u_mask", GL_SAMPLER_2D, 1, 6}};
        _program = dk::RefPtr<GLProgram>::adopt(new GLProgram());
        // The shader bodies are empty because the recorder, not the source, decides which
        // variables exist.
        ASSERT_TRUE(_program->initWithSource("void main() {}\n", "void main() {}\n"));
        ASSERT_TRUE(_program->link());
        _program->updateBuiltinUniformLocations();
        // Cleared last, so a test counts only the calls it makes itself.
        GLCallRecorder::clearCalls();
    }
    void TearDown() override {
        // The states go before the program they point at.
        GLProgramStateCache::destroyInstance();
        _program = nullptr;
    }
    dk::RefPtr<GLProgram> _program;
};

TEST_F(GLProgramStateTest, StateIsSharedPerProgramUntilTheCacheGoes) {
    GLProgramState* a = GLProgramState::getOrCreateForProgram(_program);
    GLProgramState* b = GLProgramState::getOrCreateForProgram(_program);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->getGLProgram(), _program);
    // The returned pointer is not owned by the caller, which is why the count is exactly one.
    EXPECT_EQ(a->getReferenceCount(), 1u) << "the cache holds the only reference";
    // A null program gives a null state.
    EXPECT_EQ(GLProgramState::getOrCreateForProgram(nullptr), nullptr);

    // The extra reference keeps a alive past the cache, and the count falling back to 1 shows the
    // cache released its own reference.
    auto keepA = dk::retained(a);
    GLProgramStateCache::destroyInstance();
    EXPECT_EQ(a->getReferenceCount(), 1u);
    GLProgramState* c = GLProgramState::getOrCreateForProgram(_program);
    EXPECT_NE(c, a) << "a new cache makes a new state";
}

TEST_F(GLProgramStateTest, ApplyUsesTheProgramSetsBuiltinsAndUserValues) {
    GLProgramState* state = GLProgramState::getOrCreateForProgram(_program);
    state->setUniformFloat("u_alpha", 0.5f);
    state->setUniformVec2("u_offset", Vec2(3, 4));
    // The recorder reports this uniform as u_weights[0] at location 4, so it is found by the name
    // without the brackets.
    state->setUniformFloat("u_weights", 0.25f);  // array uniform, by its bare name
    // With no program current in the state cache, apply has to issue glUseProgram, which must come
    // before every other call.
    GLStateCache::useProgram(0);
    GLCallRecorder::clearCalls();

    state->apply(Mat4::IDENTITY);
    ASSERT_FALSE(GLCallRecorder::calls().empty());
    EXPECT_EQ(GLCallRecorder::calls().front().name, "glUseProgram") << "the program first";
    EXPECT_EQ(GLCallRecorder::count("glUniformMatrix4fv"), 1u) << "the MVP built-in";
    // Maps each uniform location, the first argument, to the values sent after it.
    std::map<double, std::vector<double>> sent;
    for (const auto& c : GLCallRecorder::calls()) {
        if (c.name == "glUniform1f" || c.name == "glUniform2f") {
            sent[c.args.at(0)] = std::vector<double>(c.args.begin() + 1, c.args.end());
        }
    }
    // Locations 3, 4 and 5 are u_alpha, u_weights and u_offset as the fixture reports them.
    EXPECT_EQ(sent[3], std::vector<double>{0.5});
    EXPECT_EQ(sent[4], std::vector<double>{0.25});
    EXPECT_EQ(sent[5], (std::vector<double>{3, 4}));

    // Nothing changed: the second apply costs no GL call at all.
    GLCallRecorder::clearCalls();
    // The program is already current and every value is already cached, so this apply issues
    // nothing.
    state->apply(Mat4::IDENTITY);
    EXPECT_TRUE(GLCallRecorder::calls().empty());
}

TEST_F(GLProgramStateTest, UnknownAndBuiltinNamesAreIgnored) {
    GLProgramState* state = GLProgramState::getOrCreateForProgram(_program);
    // DK_ names are engine built-ins and carry no user value, while u_missing is not reported at
    // all; u_alpha is the control case that does have one.
    EXPECT_EQ(state->getUniformValue("DK_MVPMatrix"), nullptr);
    EXPECT_EQ(state->getUniformValue("u_missing"), nullptr);
    EXPECT_NE(state->getUniformValue("u_alpha"), nullptr);
    state->setUniformFloat("u_missing", 1.0f);
    state->setUniformFloat("DK_MVPMatrix", 1.0f);
    // Setting the built-in and the unknown name adds nothing, so no matrix is sent here.
    state->applyUniforms();
    EXPECT_EQ(GLCallRecorder::count("glUniformMatrix4fv"), 0u);
}

// With no attribute values set, the mask stays 0 and apply issues no enable, disable, pointer or
// vertex-array call.
TEST_F(GLProgramStateTest, NoAttributeValuesMeanNoAttributeCalls) {
    GLProgramState* state = GLProgramState::getOrCreateForProgram(_program);
    state->apply(Mat4::IDENTITY);
    EXPECT_EQ(state->getVertexAttribMask(), 0u);
    for (const char* name :
         {"glEnableVertexAttribArray", "glDisableVertexAttribArray", "glVertexAttribPointer", "glBindVertexArrayOES"}) {
        EXPECT_EQ(GLCallRecorder::count(name), 0u) << name;
    }
}

// u_mask at location 6 is a sampler that never gets a texture.
TEST_F(GLProgramStateTest, SamplerWithoutATextureLeavesTheUnitAlone) {
    GLProgramState* state = GLProgramState::getOrCreateForProgram(_program);
    // The draw bound its own texture on unit 0.
    GLStateCache::bindTexture2D(GLuint(42));
    GLCallRecorder::clearCalls();

    state->apply(Mat4::IDENTITY);
    EXPECT_EQ(GLCallRecorder::count("glBindTexture"), 0u);
    EXPECT_EQ(GLCallRecorder::count("glActiveTexture"), 0u);
    // No glUniform1i may target location 6, the u_mask sampler.
    for (const auto& c : GLCallRecorder::named("glUniform1i")) EXPECT_NE(c.args.at(0), 6.0) << "u_mask";
    // And the texture the draw bound is still what the cache believes is on unit 0.
    GLStateCache::bindTexture2D(GLuint(42));
    EXPECT_EQ(GLCallRecorder::count("glBindTexture"), 0u);
}

TEST_F(GLProgramStateTest, NodeBindingIsRecorded) {
    GLProgramState* state = GLProgramState::getOrCreateForProgram(_program);
    // The address is never dereferenced, only stored and read back.
    auto* node = reinterpret_cast<Node*>(std::uintptr_t(0x1000));
    state->setNodeBinding(node);
    EXPECT_EQ(state->getNodeBinding(), node);
}

}  // namespace
}  // namespace dk
