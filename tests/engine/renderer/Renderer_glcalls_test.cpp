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

TEST_P(RendererUploadTest, BatchesGoThroughTheMappedVAOOnlyWithBothExtensions) {
    const bool expectVAO = GetParam().first && GetParam().second;
    Renderer renderer;
    renderer.initGLView();
    EXPECT_EQ(renderer.usesVAO(), expectVAO);
    EXPECT_EQ(GLCallRecorder::count("glGenVertexArraysOES"), expectVAO ? 1u : 0u);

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

    // Quads only: their indices come from the quad pattern, uploaded on first use.
    const auto uploads = GLCallRecorder::named("glBufferData");
    ASSERT_EQ(uploads.size(), 2u) << "the quad pattern, then the vertices";
    EXPECT_EQ(GLenum(uploads[0].args[0]), GLenum(GL_ELEMENT_ARRAY_BUFFER));
    EXPECT_EQ(uploads[0].args[1], 256.0 * 6 * 2) << "room for 256 quads";
    EXPECT_EQ(GLenum(uploads[0].args[3]), GLenum(GL_STATIC_DRAW));
    EXPECT_EQ(renderer.getQuadIndexCount(), 256 * 6);
    const auto vertexUpload = uploads[1];
    EXPECT_EQ(GLenum(vertexUpload.args[0]), GLenum(GL_ARRAY_BUFFER));
    EXPECT_EQ(vertexUpload.args[1], 8.0 * 24);
    if (expectVAO) {
        // Orphaned, then written through a write-only mapping; the VAO holds the attribute layout.
        EXPECT_EQ(vertexUpload.args[2], 0.0) << "no data: the old storage is orphaned";
        ASSERT_EQ(GLCallRecorder::count("glMapBufferOES"), 1u);
        EXPECT_EQ(GLenum(GLCallRecorder::named("glMapBufferOES")[0].args[1]), GLenum(GL_WRITE_ONLY_OES));
        EXPECT_EQ(GLCallRecorder::count("glUnmapBufferOES"), 1u);
        EXPECT_EQ(GLCallRecorder::count("glVertexAttribPointer"), 0u);
        EXPECT_GE(GLCallRecorder::count("glBindVertexArrayOES"), 2u) << "bound for the draw, unbound after";
    } else {
        EXPECT_NE(vertexUpload.args[2], 0.0);
        EXPECT_EQ(GLenum(vertexUpload.args[3]), GLenum(GL_DYNAMIC_DRAW));
        EXPECT_EQ(GLCallRecorder::count("glMapBufferOES"), 0u);
        for (const auto& c : GLCallRecorder::named("glBindVertexArrayOES"))
            EXPECT_EQ(c.args[0], 0.0) << "only the default vertex array state is used";
        EXPECT_EQ(GLCallRecorder::count("glVertexAttribPointer"), 3u);
    }

    // Vertices arrive in world space; the second command's indices follow its vertices.
    const auto& vertexBytes = GLCallRecorder::bufferContents(lastBound(GL_ARRAY_BUFFER));
    ASSERT_GE(vertexBytes.size(), 8u * 24);
    V3F_C4B_T2F uploaded[8];
    std::memcpy(uploaded, vertexBytes.data(), sizeof uploaded);
    EXPECT_EQ(uploaded[0].position, Vec3(100, 210, 0));
    EXPECT_EQ(uploaded[7].position, Vec3(130, 200, 0));
    const auto& indexBytes = GLCallRecorder::bufferContents(lastBound(GL_ELEMENT_ARRAY_BUFFER));
    ASSERT_GE(indexBytes.size(), 12u * 2);
    GLushort indices[12];
    std::memcpy(indices, indexBytes.data(), sizeof indices);
    const GLushort expected[12] = {0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(indices[i], expected[i]) << i;
    const GLuint quadIndexBuffer = lastBound(GL_ELEMENT_ARRAY_BUFFER);

    // The next frame of quads uploads its vertices only and draws from the same indices.
    renderer.addCommand(&a.command);
    renderer.addCommand(&b.command);
    GLCallRecorder::clearCalls();
    renderer.render();
    ASSERT_EQ(GLCallRecorder::count("glBufferData"), 1u);
    EXPECT_EQ(GLenum(GLCallRecorder::named("glBufferData")[0].args[0]), GLenum(GL_ARRAY_BUFFER));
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
    const auto mixed = GLCallRecorder::named("glBufferData");
    ASSERT_EQ(mixed.size(), 2u) << "vertices, then indices";
    EXPECT_EQ(GLenum(mixed[1].args[0]), GLenum(GL_ELEMENT_ARRAY_BUFFER));
    EXPECT_EQ(mixed[1].args[1], 9.0 * 2);
    const GLuint ownIndices = lastBound(GL_ELEMENT_ARRAY_BUFFER);
    EXPECT_NE(ownIndices, quadIndexBuffer);
    const auto& mixedBytes = GLCallRecorder::bufferContents(ownIndices);
    ASSERT_GE(mixedBytes.size(), 9u * 2);
    GLushort mixedIndices[9];
    std::memcpy(mixedIndices, mixedBytes.data(), sizeof mixedIndices);
    const GLushort expectedMixed[9] = {0, 1, 2, 3, 2, 1, 6, 5, 4};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(mixedIndices[i], expectedMixed[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Extensions, RendererUploadTest,
                         ::testing::Values(std::make_pair(true, true), std::make_pair(true, false),
                                           std::make_pair(false, true), std::make_pair(false, false)));

}  // namespace
}  // namespace dk
