/*
 * Checks the material id and the geometry checks that TrianglesCommand::init performs. The id is
 * compared with XXH32, seed 0, of a 24-byte block written out by hand, and is then shown to depend
 * on the texture name, both blend factors and the program-state address but not on the alpha
 * texture. init is also shown to cut the index count down to whole triangles and to recognise the
 * four-vertices-per-quad index pattern only for up to four quads. Every case calls init on a fresh
 * command, or calls it again, and reads the result right after.
 */
#include "engine/renderer/commands/TrianglesCommand.h"

#include <gtest/gtest.h>
#include <xxhash.h>

#include <vector>

namespace dk {
namespace {

// Makes a program-state pointer from a chosen integer so a test controls the exact address that
// goes into the material id.
GLProgramState* fakeState(std::uintptr_t address) { return reinterpret_cast<GLProgramState*>(address); }

// Geometry of four vertices with no index pointer set; only indexCount varies between cases.
TrianglesCommand::Triangles triangles(std::int32_t indexCount) {
    TrianglesCommand::Triangles t;
    t.vertCount = 4;
    t.indexCount = indexCount;
    return t;
}

TEST(TrianglesCommand, Construction) {
    TrianglesCommand cmd;
    EXPECT_EQ(cmd.getType(), RenderCommand::Type::TRIANGLES);
    // A command that was never initialised has material id 0.
    EXPECT_EQ(cmd.getMaterialId(), 0u);
    // The default blend is GL_ONE, GL_ZERO: the source replaces what is drawn under it.
    EXPECT_EQ(cmd.getBlendType(), (BlendFunc{GL_ONE, GL_ZERO}));
}

TEST(TrianglesCommand, MaterialIdIsHashOfLittleEndianBlock) {
    const BlendFunc blend{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    TrianglesCommand cmd;
    // The texture name and the 64-bit address each have distinct bytes, so a wrong byte order or
    // field position shows up as a different hash.
    cmd.init(0.0f, 0x01020304u, fakeState(0x1122334455667788u), blend, triangles(6), Mat4(), 0);
    // The texture name opens the block least significant byte first and the state address closes
    // it the same way; every byte in between must match exactly for the hashes to agree.
    const unsigned char block[24] = {0x04, 0x03, 0x02, 0x01, 0x02, 0x03, 0,    0,    0x03, 0x03, 0,    0,
                                     0,    0,    0,    0,    0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11};
    EXPECT_EQ(cmd.getMaterialId(), XXH32(block, sizeof block, 0));
}

TEST(TrianglesCommand, EqualMaterialsShareIdAndAlphaTextureIsNotPartOfIt) {
    const BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED;
    TrianglesCommand a, b;
    // b differs from a only in global order, index count and alpha texture, and none of these
    // enters the material id.
    a.init(1.0f, 7, fakeState(0x1000), blend, triangles(6), Mat4(), 0);
    b.setAlphaTextureID(9);
    b.init(2.0f, 7, fakeState(0x1000), blend, triangles(3), Mat4(), 0);
    EXPECT_EQ(a.getMaterialId(), b.getMaterialId());
    // Changing only the alpha texture and calling init again still leaves the id alone.
    b.setAlphaTextureID(10);
    b.init(2.0f, 7, fakeState(0x1000), blend, triangles(3), Mat4(), 0);
    EXPECT_EQ(a.getMaterialId(), b.getMaterialId());

    struct Change {
        const char* name;
        GLuint texture;
        BlendFunc blend;
        std::uintptr_t state;
    };
    // Each row changes one field of a's material and keeps the rest.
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
    // Pairs of given and expected counts: each is cut down to a multiple of 3, so 7 and 8 give 6
    // and 2 gives 0.
    const std::pair<int, int> cases[] = {{6, 6}, {7, 6}, {8, 6}, {9, 9}, {2, 0}, {0, 0}};
    for (auto [in, out] : cases) {
        TrianglesCommand cmd;
        cmd.init(0.0f, 1, nullptr, BlendFunc::DISABLE, triangles(in), Mat4(), 0);
        EXPECT_EQ(cmd.getTriangles().indexCount, out) << "index count " << in;
    }
}

TEST(TrianglesCommand, QuadPatternIsRecognisedForAFewQuadsOnly) {
    // The pattern over five quads, cut or changed per case.
    std::vector<unsigned short> pattern;
    // Quad q uses 4q, 4q+1, 4q+2, 4q+3, 4q+2, 4q+1: two triangles that share the edge from 4q+1 to
    // 4q+2.
    for (unsigned short q = 0; q < 5; ++q) {
        for (unsigned short k : {0, 1, 2, 3, 2, 1}) pattern.push_back(static_cast<unsigned short>(q * 4 + k));
    }
    struct Case {
        const char* name;
        std::int32_t vertices;
        std::int32_t indices;
        int changed;  // index of the pattern set to 0, or -1
        bool quad;
    };
    // A match needs six indices for every four vertices as well as the pattern itself; zero
    // vertices with zero indices counts as a match, while a triangle or eight vertices with six
    // indices does not.
    const Case cases[] = {
        {"one quad", 4, 6, -1, true},
        {"four quads", 16, 24, -1, true},
        {"five quads: more than are looked at", 20, 30, -1, false},
        {"the last index of one quad", 4, 6, 5, false},
        {"the last index of the fourth quad", 16, 24, 23, false},
        {"the first index of the second quad", 8, 12, 6, false},
        {"indices that do not cover the vertices", 8, 6, -1, false},
        {"a lone triangle", 3, 3, -1, false},
        {"nothing", 0, 0, -1, true},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so a change made for one case does not carry into the next.
        std::vector<unsigned short> indices(pattern);
        // Setting a position to 0 breaks the pattern: position 5 should hold 1, position 6 should
        // hold 4, and position 23, the sixth index of quad 3, should hold 13.
        if (c.changed >= 0) indices[std::size_t(c.changed)] = 0;
        TrianglesCommand::Triangles t;
        t.indices = indices.data();
        t.vertCount = c.vertices;
        t.indexCount = c.indices;
        TrianglesCommand cmd;
        cmd.init(0.0f, 1, nullptr, BlendFunc::DISABLE, t, Mat4(), 0);
        EXPECT_EQ(cmd.isQuadPattern(), c.quad) << c.name;
    }
}

}  // namespace
}  // namespace dk
