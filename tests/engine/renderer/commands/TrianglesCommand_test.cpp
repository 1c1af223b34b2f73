#include "engine/renderer/commands/TrianglesCommand.h"

#include <gtest/gtest.h>
#include <xxhash.h>

namespace dk {
namespace {

GLProgramState* fakeState(std::uintptr_t address) { return reinterpret_cast<GLProgramState*>(address); }

TrianglesCommand::Triangles triangles(std::int32_t indexCount) {
    TrianglesCommand::Triangles t;
    t.vertCount = 4;
    t.indexCount = indexCount;
    return t;
}

TEST(TrianglesCommand, Construction) {
    TrianglesCommand cmd;
    EXPECT_EQ(cmd.getType(), RenderCommand::Type::TRIANGLES);
    EXPECT_EQ(cmd.getMaterialId(), 0u);
    EXPECT_EQ(cmd.getBlendType(), (BlendFunc{GL_ONE, GL_ZERO}));
}

TEST(TrianglesCommand, MaterialIdIsHashOfLittleEndianBlock) {
    const BlendFunc blend{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    TrianglesCommand cmd;
    cmd.init(0.0f, 0x01020304u, fakeState(0x1122334455667788u), blend, triangles(6), Mat4(), 0);
    const unsigned char block[24] = {0x04, 0x03, 0x02, 0x01, 0x02, 0x03, 0,    0,    0x03, 0x03, 0,    0,
                                     0,    0,    0,    0,    0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11};
    EXPECT_EQ(cmd.getMaterialId(), XXH32(block, sizeof block, 0));
}

TEST(TrianglesCommand, EqualMaterialsShareIdAndAlphaTextureIsNotPartOfIt) {
    const BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED;
    TrianglesCommand a, b;
    a.init(1.0f, 7, fakeState(0x1000), blend, triangles(6), Mat4(), 0);
    b.setAlphaTextureID(9);
    b.init(2.0f, 7, fakeState(0x1000), blend, triangles(3), Mat4(), 0);
    EXPECT_EQ(a.getMaterialId(), b.getMaterialId());
    b.setAlphaTextureID(10);
    b.init(2.0f, 7, fakeState(0x1000), blend, triangles(3), Mat4(), 0);
    EXPECT_EQ(a.getMaterialId(), b.getMaterialId());

    struct Change {
        const char* name;
        GLuint texture;
        BlendFunc blend;
        std::uintptr_t state;
    };
    const Change changes[] = {
        {"texture", 8, blend, 0x1000},
        {"source", 7, {GL_SRC_ALPHA, blend.dst}, 0x1000},
        {"destination", 7, {blend.src, GL_ONE}, 0x1000},
        {"program state", 7, blend, 0x2000},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        TrianglesCommand other;
        other.init(1.0f, c.texture, fakeState(c.state), c.blend, triangles(6), Mat4(), 0);
        EXPECT_NE(other.getMaterialId(), a.getMaterialId());
        // Back to the first material: the id follows.
        other.init(1.0f, 7, fakeState(0x1000), blend, triangles(6), Mat4(), 0);
        EXPECT_EQ(other.getMaterialId(), a.getMaterialId());
    }
}

TEST(TrianglesCommand, IndexCountCutToWholeTriangles) {
    const std::pair<int, int> cases[] = {{6, 6}, {7, 6}, {8, 6}, {9, 9}, {2, 0}, {0, 0}};
    for (auto [in, out] : cases) {
        TrianglesCommand cmd;
        cmd.init(0.0f, 1, nullptr, BlendFunc::DISABLE, triangles(in), Mat4(), 0);
        EXPECT_EQ(cmd.getTriangles().indexCount, out) << "index count " << in;
    }
}

}  // namespace
}  // namespace dk
