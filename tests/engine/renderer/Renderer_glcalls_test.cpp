// Which upload path the renderer's batches take, against the recorder of the GL calls.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Configuration.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/commands/TrianglesCommand.h"
#include "tests/support/glcalls/GLCallRecorder.h"

namespace dk {
namespace {

using test::GLCallRecorder;

struct Quad {
    V3F_C4B_T2F verts[4];
    GLushort indices[6] = {0, 1, 2, 3, 2, 1};
    TrianglesCommand command;

    Quad(float x, const Mat4& mv) {
        const Vec3 corners[4] = {{x, 10, 0}, {x, 0, 0}, {x + 10, 10, 0}, {x + 10, 0, 0}};
        for (int i = 0; i < 4; ++i) {
            verts[i].position = corners[i];
            verts[i].color = Color4B(255, 255, 255, 255);
        }
        command.init(0, 7, nullptr, BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
                     TrianglesCommand::Triangles{verts, indices, 4, 6}, mv, 0);
    }
};

GLuint lastBound(GLenum target) {
    GLuint name = 0;
    for (const auto& c : GLCallRecorder::named("glBindBuffer"))
        if (GLenum(c.args[0]) == target && c.args[1] != 0) name = GLuint(c.args[1]);
    return name;
}

class RendererUploadTest : public ::testing::TestWithParam<std::pair<bool, bool>> {
protected:
    void SetUp() override {
        GLCallRecorder::reset();
        Configuration::getInstance()->gatherGPUInfo(GLCallRecorder::gpuSource(GetParam().first, GetParam().second));
    }
    void TearDown() override { Configuration::destroyInstance(); }
};

std::size_t countOn(const char* name, GLenum target) {
    std::size_t n = 0;
    for (const auto& c : GLCallRecorder::named(name))
        if (GLenum(c.args[0]) == target) ++n;
    return n;
}

TEST_P(RendererUploadTest, BatchesGoThroughVAOsWithTheirExtensionAndUpdateTheBuffersInPlace) {
    const bool expectVAO = GetParam().first;
    Renderer renderer;
    renderer.initGLView();
    EXPECT_EQ(renderer.usesVAO(), expectVAO);
    EXPECT_EQ(GLCallRecorder::count("glGenVertexArraysOES"), expectVAO ? 2u : 0u) << "one per vertex format";

    Mat4 mv;
    Mat4::createTranslation(100, 200, 0, &mv);
    Quad a(0, mv), b(20, mv);
    renderer.addCommand(&a.command);
    renderer.addCommand(&b.command);
    GLCallRecorder::clearCalls();
    renderer.render();

    ASSERT_EQ(GLCallRecorder::count("glDrawElements"), 1u) << "one material, one draw";
    const auto draw = GLCallRecorder::named("glDrawElements")[0];
    EXPECT_EQ(draw.args[1], 12.0);

    // Quads only: their indices come from the quad pattern, uploaded on first use. Flat quads go in
    // the compact format, whose buffer gets its storage now, once.
    const auto uploads = GLCallRecorder::named("glBufferData");
    ASSERT_EQ(uploads.size(), 2u) << "the quad pattern, then the compact vertices' storage";
    EXPECT_EQ(GLenum(uploads[0].args[0]), GLenum(GL_ELEMENT_ARRAY_BUFFER));
    EXPECT_EQ(uploads[0].args[1], 256.0 * 6 * 2) << "room for 256 quads";
    EXPECT_EQ(GLenum(uploads[0].args[3]), GLenum(GL_STATIC_DRAW));
    EXPECT_EQ(renderer.getQuadIndexCount(), 256 * 6);
    const auto storage = uploads[1];
    EXPECT_EQ(GLenum(storage.args[0]), GLenum(GL_ARRAY_BUFFER));
    EXPECT_EQ(storage.args[1], 64.0 * 1024);
    EXPECT_EQ(storage.args[2], 0.0) << "storage only: the vertices are written into it";
    EXPECT_EQ(renderer.getFlatVertexBufferBytes(), 64 * 1024);
    // Written in place into the storage the buffer already has, never through a mapping.
    ASSERT_EQ(countOn("glBufferSubData", GL_ARRAY_BUFFER), 1u);
    EXPECT_EQ(GLCallRecorder::named("glBufferSubData")[0].args[1], 0.0);
    EXPECT_EQ(GLCallRecorder::named("glBufferSubData")[0].args[2], 8.0 * 20);
    EXPECT_EQ(GLCallRecorder::count("glMapBufferOES"), 0u);
    if (expectVAO) {
        // The VAO holds the attribute layout.
        EXPECT_EQ(GLCallRecorder::count("glVertexAttribPointer"), 0u);
        EXPECT_GE(GLCallRecorder::count("glBindVertexArrayOES"), 2u) << "bound for the draw, unbound after";
    } else {
        for (const auto& c : GLCallRecorder::named("glBindVertexArrayOES"))
            EXPECT_EQ(c.args[0], 0.0) << "only the default vertex array state is used";
        const auto pointers = GLCallRecorder::named("glVertexAttribPointer");
        ASSERT_EQ(pointers.size(), 3u);
        EXPECT_EQ(pointers[0].args[1], 2.0) << "two position components";
        EXPECT_EQ(pointers[0].args[4], 20.0) << "the compact stride";
    }

    // Vertices arrive in world space, compact; the second command's indices follow its vertices.
    const GLuint flatBuffer = lastBound(GL_ARRAY_BUFFER);
    const auto& vertexBytes = GLCallRecorder::bufferContents(flatBuffer);
    ASSERT_GE(vertexBytes.size(), 8u * 20);
    V2F_C4B_T2F uploaded[8];
    std::memcpy(uploaded, vertexBytes.data(), sizeof uploaded);
    EXPECT_EQ(uploaded[0].vertices, Vec2(100, 210));
    EXPECT_EQ(uploaded[7].vertices, Vec2(130, 200));
    EXPECT_EQ(uploaded[7].colors, Color4B(255, 255, 255, 255));
    const auto& indexBytes = GLCallRecorder::bufferContents(lastBound(GL_ELEMENT_ARRAY_BUFFER));
    ASSERT_GE(indexBytes.size(), 12u * 2);
    GLushort indices[12];
    std::memcpy(indices, indexBytes.data(), sizeof indices);
    const GLushort expected[12] = {0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(indices[i], expected[i]) << i;
    const GLuint quadIndexBuffer = lastBound(GL_ELEMENT_ARRAY_BUFFER);

    // The next frame of quads specifies no storage: its vertices are written in place, and it draws
    // from the same indices.
    renderer.addCommand(&a.command);
    renderer.addCommand(&b.command);
    GLCallRecorder::clearCalls();
    renderer.render();
    EXPECT_EQ(GLCallRecorder::count("glBufferData"), 0u);
    EXPECT_EQ(countOn("glBufferSubData", GL_ARRAY_BUFFER), 1u);
    EXPECT_EQ(lastBound(GL_ELEMENT_ARRAY_BUFFER), quadIndexBuffer);
    EXPECT_EQ(GLCallRecorder::count("glDrawElements"), 1u);

    // A command with indices of its own makes the flush upload every index, offset as before.
    V3F_C4B_T2F fan[3];
    GLushort fanIndices[3] = {2, 1, 0};
    TrianglesCommand triangle;
    triangle.init(0, 7, nullptr, BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
                  TrianglesCommand::Triangles{fan, fanIndices, 3, 3}, mv, 0);
    EXPECT_FALSE(triangle.isQuadPattern());
    renderer.addCommand(&a.command);
    renderer.addCommand(&triangle);
    GLCallRecorder::clearCalls();
    renderer.render();
    // With VAOs the index buffer was given its whole size when it was made; without, it gets its
    // storage at the first flush that needs it.
    EXPECT_EQ(countOn("glBufferData", GL_ELEMENT_ARRAY_BUFFER), expectVAO ? 0u : 1u);
    EXPECT_EQ(countOn("glBufferData", GL_ARRAY_BUFFER), 0u);
    ASSERT_EQ(countOn("glBufferSubData", GL_ELEMENT_ARRAY_BUFFER), 1u);
    for (const auto& c : GLCallRecorder::named("glBufferSubData")) {
        if (GLenum(c.args[0]) == GL_ELEMENT_ARRAY_BUFFER) {
            EXPECT_EQ(c.args[2], 9.0 * 2);
        }
    }
    const GLuint ownIndices = lastBound(GL_ELEMENT_ARRAY_BUFFER);
    EXPECT_NE(ownIndices, quadIndexBuffer);
    const auto& mixedBytes = GLCallRecorder::bufferContents(ownIndices);
    ASSERT_GE(mixedBytes.size(), 9u * 2);
    GLushort mixedIndices[9];
    std::memcpy(mixedIndices, mixedBytes.data(), sizeof mixedIndices);
    const GLushort expectedMixed[9] = {0, 1, 2, 3, 2, 1, 6, 5, 4};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(mixedIndices[i], expectedMixed[i]) << i;

    // A quad off the plane z = 0 keeps the full format, in a buffer of its own, numbered from its
    // own first vertex; the flat quad after it is another draw.
    Mat4 raised;
    Mat4::createTranslation(100, 200, 5, &raised);
    Quad deep(40, raised);
    EXPECT_FALSE(Renderer::isFlat(&deep.command));
    EXPECT_TRUE(Renderer::isFlat(&a.command));
    renderer.addCommand(&a.command);
    renderer.addCommand(&deep.command);
    renderer.addCommand(&b.command);
    GLCallRecorder::clearCalls();
    renderer.render();
    EXPECT_EQ(GLCallRecorder::count("glDrawElements"), 3u) << "flat, full, flat";
    EXPECT_EQ(countOn("glBufferData", GL_ARRAY_BUFFER), expectVAO ? 0u : 1u)
        << "with VAOs the full format's buffer was given its whole size when it was made";
    std::vector<double> offsets;
    for (const auto& c : GLCallRecorder::named("glDrawElements")) offsets.push_back(c.args[3]);
    EXPECT_EQ(offsets, (std::vector<double>{0.0, 0.0, 12.0})) << "each format counts its own quads";
    GLuint deepBuffer = 0;
    for (const auto& c : GLCallRecorder::named("glBindBuffer"))
        if (GLenum(c.args[0]) == GL_ARRAY_BUFFER && c.args[1] != 0 && GLuint(c.args[1]) != flatBuffer)
            deepBuffer = GLuint(c.args[1]);
    ASSERT_NE(deepBuffer, 0u);
    const auto& deepBytes = GLCallRecorder::bufferContents(deepBuffer);
    ASSERT_GE(deepBytes.size(), 4u * 24);
    V3F_C4B_T2F deepVertices[4];
    std::memcpy(deepVertices, deepBytes.data(), sizeof deepVertices);
    EXPECT_EQ(deepVertices[0].position, Vec3(140, 210, 5));
    EXPECT_EQ(deepVertices[3].position, Vec3(150, 200, 5));
}

INSTANTIATE_TEST_SUITE_P(Extensions, RendererUploadTest,
                         ::testing::Values(std::make_pair(true, true), std::make_pair(true, false),
                                           std::make_pair(false, true), std::make_pair(false, false)));

}  // namespace
}  // namespace dk
