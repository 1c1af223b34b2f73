// Vertex attribute binding: the attribute-name table, and binding with and without a VAO.
#include "engine/renderer/VertexAttribBinding.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Configuration.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "tests/support/glcalls/GLCallRecorder.h"

namespace dk {
namespace {

using Recorder = dk::test::GLCallRecorder;

// Each name must sit at the index of its kind, so both position and text are checked. The size is
// asserted first so the loop never reads past the table.
TEST(VertexAttribBinding, AttributeNamesInKindOrder) {
    const std::vector<std::string> expected = {"a_position",   "a_color",     "a_texCoord", "a_texCoord1",
                                               "a_texCoord2",  "a_texCoord3", "a_normal",   "a_blendWeight",
                                               "a_blendIndex", "a_tangent",   "a_binormal"};
    ASSERT_EQ(VertexAttribBinding::attributeNames.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(VertexAttribBinding::attributeNames[i], expected[i]) << "kind " << i;
}

// The GL calls in a short form: "glBindBuffer 0x8892 5".
std::vector<std::string> recorded() {
    std::vector<std::string> out;
    for (const auto& c : Recorder::calls()) {
        std::string line = c.name;
        // The recorder keeps arguments as doubles. Casting to long long prints enums and names as
        // plain decimal integers, which is why the expected strings below build targets with
        // std::to_string of the GL enum.
        for (double a : c.args) line += " " + std::to_string(static_cast<long long>(a));
        out.push_back(line);
    }
    return out;
}

// The parameter says whether the gathered GPU info offers vertex array objects. True runs the VAO
// path and false the direct-binding path.
class VertexAttribBindingTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        Configuration::getInstance()->gatherGPUInfo(Recorder::gpuSource(GetParam(), true));
        // Invalidating the state cache and resetting the recorder keeps bindings and calls from an
        // earlier test out of what is counted.
        GLStateCache::invalidate();
        Recorder::reset();
        program = dk::RefPtr<GLProgram>::adopt(new GLProgram());
        state = dk::RefPtr<GLProgramState>::adopt(new GLProgramState());
        ASSERT_TRUE(state->init(program));
    }
    void TearDown() override {
        state = nullptr;
        program = nullptr;
    }
    dk::RefPtr<GLProgram> program;
    dk::RefPtr<GLProgramState> state;
};

TEST_P(VertexAttribBindingTest, BindAndUnbind) {
    const std::string vb = std::to_string(GL_ARRAY_BUFFER), ib = std::to_string(GL_ELEMENT_ARRAY_BUFFER);
    // 5 and 6 are the vertex and index buffer names, as the recorded glBindBuffer calls show.
    VertexAttribBinding* binding = VertexAttribBinding::create(5, 6, state);
    ASSERT_NE(binding, nullptr);
    // This reference belongs to the test. Dropping it after the autorelease pool is cleared is
    // what destroys the binding, so the delete count can be checked right after.
    auto keepBinding = dk::retained(binding);
    // With a VAO, creation records both buffers into the VAO once, then unbinds the VAO and both
    // buffers so later GL state is not left pointing at them.
    if (GetParam()) {
        ASSERT_NE(binding->getVAO(), 0u);
        const std::string vao = std::to_string(binding->getVAO());
        // The VAO records both buffers once.
        EXPECT_EQ(recorded(),
                  (std::vector<std::string>{"glGenVertexArraysOES 1", "glBindVertexArrayOES " + vao,
                                            "glBindBuffer " + vb + " 5", "glBindBuffer " + ib + " 6",
                                            "glBindVertexArrayOES 0", "glBindBuffer " + vb + " 0",
                                            "glBindBuffer " + ib + " 0"}));
        Recorder::clearCalls();
        binding->bind();
        EXPECT_EQ(recorded(), (std::vector<std::string>{"glBindVertexArrayOES " + vao})) << "the VAO and nothing else";
        Recorder::clearCalls();
        binding->unbind();
        EXPECT_EQ(recorded(), (std::vector<std::string>{"glBindVertexArrayOES 0"}));
    } else {
        // Without a VAO, creation makes no GL call, and every bind and unbind sets both buffer
        // targets directly.
        EXPECT_EQ(binding->getVAO(), 0u);
        EXPECT_TRUE(Recorder::calls().empty()) << "nothing to record without a VAO";
        binding->bind();
        EXPECT_EQ(recorded(), (std::vector<std::string>{"glBindBuffer " + vb + " 5", "glBindBuffer " + ib + " 6"}));
        Recorder::clearCalls();
        binding->unbind();
        EXPECT_EQ(recorded(), (std::vector<std::string>{"glBindBuffer " + vb + " 0", "glBindBuffer " + ib + " 0"}));
    }
    // In both paths the binding's flags equal the attribute mask of the program state it was made
    // for.
    EXPECT_EQ(binding->getVertexAttribsFlags(), state->getVertexAttribMask());
    Recorder::clearCalls();
    AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
    keepBinding = nullptr;
    // Destruction deletes the VAO once when one was made, and issues no delete otherwise.
    EXPECT_EQ(Recorder::count("glDeleteVertexArraysOES"), GetParam() ? 1u : 0u);
}

// A null program state makes create return null instead of a binding.
TEST(VertexAttribBindingCreate, NullProgramStateGivesNull) {
    EXPECT_EQ(VertexAttribBinding::create(1, 2, nullptr), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Paths, VertexAttribBindingTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "WithVAO" : "WithoutVAO"; });

}  // namespace
}  // namespace dk
