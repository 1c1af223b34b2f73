// Draw nodes against the GL call recorder, with and without vertex array objects: the buffers made at
// creation, uploads only after a change, the attribute layout and the draw calls.
#include "engine/scene/DrawNode.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/Configuration.h"
#include "engine/core/Director.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "tests/support/glcalls/GLCallRecorder.h"

namespace dk::test {
namespace {

class DrawNodeCalls : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        GLCallRecorder::reset();
        Configuration::getInstance()->gatherGPUInfo(GLCallRecorder::gpuSource(GetParam(), true));
        // The state a test before this one left bound is not this test's to rely on.
        GLStateCache::invalidate();
        renderer()->clearDrawStats();
        GLCallRecorder::clearCalls();
    }
    void TearDown() override {
        renderer()->render();
        AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
        GLCallRecorder::reset();
    }
    static Renderer* renderer() { return Director::getInstance()->getRenderer(); }
    // One frame of the node alone: the renderer has no GL view here, so the queued commands are run
    // by hand before the queue is emptied.
    static void frame(DrawNode* node) {
        node->draw(renderer(), Mat4::IDENTITY, 0);
        for (RenderCommand* command : renderer()->getRenderQueue(0).getSubQueue(RenderQueue::ZERO_Z))
            static_cast<CustomCommand*>(command)->execute();
        renderer()->render();
    }
    static std::vector<std::vector<double>> argsOf(const std::string& name) {
        std::vector<std::vector<double>> out;
        for (const GLCall& c : GLCallRecorder::named(name)) out.push_back(c.args);
        return out;
    }
};

TEST_P(DrawNodeCalls, CreationSpecifiesThreeStreamBuffers) {
    DrawNode* node = DrawNode::create(2);
    ASSERT_NE(node, nullptr);
    std::vector<double> sizes;
    for (const auto& args : argsOf("glBufferData")) {
        EXPECT_EQ(GLenum(args.at(3)), GLenum(GL_STREAM_DRAW));
        sizes.push_back(args.at(1));
    }
    // Triangles, lines, points, 20 bytes a vertex.
    EXPECT_EQ(sizes, (std::vector<double>{512 * 20, 256 * 20, 64 * 20}));
    EXPECT_EQ(GLCallRecorder::count("glGenVertexArraysOES"), GetParam() ? 3u : 0u);
    if (GetParam()) {
        // The layout is recorded in each array object: position, colour (normalized bytes), edge vector.
        const auto pointers = argsOf("glVertexAttribPointer");
        ASSERT_EQ(pointers.size(), 9u);
        EXPECT_EQ(pointers[0], (std::vector<double>{0, 2, GL_FLOAT, GL_FALSE, 20, 0}));
        EXPECT_EQ(pointers[1], (std::vector<double>{1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 20, 8}));
        EXPECT_EQ(pointers[2], (std::vector<double>{2, 2, GL_FLOAT, GL_FALSE, 20, 12}));
    }
}

TEST_P(DrawNodeCalls, UploadsOnlyAfterAChange) {
    DrawNode* node = DrawNode::create(2);
    ASSERT_NE(node, nullptr);
    node->drawSegment(Vec2(0, 0), Vec2(10, 0), 2, Color4F(1, 1, 1, 1));
    GLCallRecorder::clearCalls();

    frame(node);
    ASSERT_EQ(GLCallRecorder::count("glBufferData"), 1u);
    EXPECT_EQ(argsOf("glDrawArrays"), (std::vector<std::vector<double>>{{GL_TRIANGLES, 0, 18}}));
    // What reached the buffer is the node's array.
    GLuint triangleBuffer = 0;
    for (const GLCall& c : GLCallRecorder::calls()) {
        if (c.name == "glBindBuffer" && c.args.at(1) != 0) {
            triangleBuffer = GLuint(c.args.at(1));
            break;
        }
    }
    const std::vector<unsigned char>& uploaded = GLCallRecorder::bufferContents(triangleBuffer);
    ASSERT_EQ(uploaded.size(), 512u * 20u);
    EXPECT_EQ(std::memcmp(uploaded.data(), node->getTriangleVertices(), 18 * 20), 0);

    // An unchanged node draws again without uploading.
    GLCallRecorder::clearCalls();
    frame(node);
    EXPECT_EQ(GLCallRecorder::count("glBufferData"), 0u);
    EXPECT_EQ(GLCallRecorder::count("glDrawArrays"), 1u);
    if (GetParam()) {
        // With array objects a draw binds one and describes nothing.
        EXPECT_EQ(GLCallRecorder::count("glVertexAttribPointer"), 0u);
        EXPECT_GE(GLCallRecorder::count("glBindVertexArrayOES"), 1u);
    } else {
        EXPECT_EQ(GLCallRecorder::count("glVertexAttribPointer"), 3u);
        EXPECT_EQ(GLCallRecorder::count("glBindVertexArrayOES"), 0u);
    }

    // A clear marks every kind dirty: the next triangles upload again.
    node->clear();
    node->drawSolidRect(Vec2(0, 0), Vec2(1, 1), Color4F(1, 0, 0, 1));
    GLCallRecorder::clearCalls();
    frame(node);
    EXPECT_EQ(GLCallRecorder::count("glBufferData"), 1u);
    EXPECT_EQ(argsOf("glDrawArrays"), (std::vector<std::vector<double>>{{GL_TRIANGLES, 0, 6}}));
}

TEST_P(DrawNodeCalls, LinesDrawWithTheirWidthAndPremultipliedBlending) {
    DrawNode* node = DrawNode::create(2);
    ASSERT_NE(node, nullptr);
    node->setLineWidth(5);
    node->drawLine(Vec2(0, 0), Vec2(10, 0), Color4F(1, 1, 1, 1));
    GLCallRecorder::clearCalls();
    frame(node);
    EXPECT_EQ(argsOf("glLineWidth"), (std::vector<std::vector<double>>{{5}}));
    EXPECT_EQ(argsOf("glDrawArrays"), (std::vector<std::vector<double>>{{GL_LINES, 0, 2}}));
    const auto blends = argsOf("glBlendFunc");
    ASSERT_FALSE(blends.empty());
    EXPECT_EQ(blends.back(), (std::vector<double>{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(renderer()->getDrawnVertices(), 2);
}

INSTANTIATE_TEST_SUITE_P(VertexArrays, DrawNodeCalls, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithVAO" : "WithoutVAO"; });

}  // namespace
}  // namespace dk::test
