// The mesh record of frames and sprites: borrowed arrays stay the lender's, assignment always makes
// an owning deep copy.
#include "engine/scene/sprites/PolygonInfo.h"

#include <gtest/gtest.h>

#include <vector>

namespace dk::test {
namespace {

V3F_C4B_T2F_Quad numberedQuad() {
    V3F_C4B_T2F_Quad quad{};
    V3F_C4B_T2F* v = &quad.topLeft;
    for (int i = 0; i < 4; ++i) v[i].position = Vec3(float(i), float(10 + i), 0.0f);
    return quad;
}

std::vector<unsigned short> indicesOf(const PolygonInfo& info) {
    return {info.triangles.indices, info.triangles.indices + info.triangles.indexCount};
}

TEST(PolygonInfo, ABorrowedQuadAssignedBecomesAnOwnedCopy) {
    V3F_C4B_T2F_Quad quad = numberedQuad();
    PolygonInfo borrowed;
    borrowed.setQuad(&quad);
    EXPECT_FALSE(borrowed.isOwningArrays());
    EXPECT_EQ(borrowed.triangles.verts, &quad.topLeft);

    PolygonInfo copy;
    copy.setFilename("ball.png");
    copy = borrowed;
    EXPECT_TRUE(copy.isOwningArrays());
    EXPECT_EQ(copy.getVertCount(), 4);
    EXPECT_EQ(copy.triangles.indexCount, 6);
    EXPECT_EQ(indicesOf(copy), (std::vector<unsigned short>{0, 1, 2, 3, 2, 1}));
    EXPECT_NE(copy.triangles.verts, borrowed.triangles.verts);
    EXPECT_NE(copy.triangles.indices, borrowed.triangles.indices);
    EXPECT_EQ(copy.getFilename(), "") << "the file name is the other's too";

    // The copy no longer depends on the quad it came from.
    quad.topLeft.position = Vec3(99, 99, 99);
    EXPECT_FLOAT_EQ(copy.triangles.verts[0].position.x, 0.0f);
    EXPECT_FLOAT_EQ(copy.triangles.verts[3].position.y, 13.0f);
}

TEST(PolygonInfo, OwnedArraysAreFreedOnceWhateverHappensNext) {
    // Under ASan every path below would show a double free, a leak or a use after free.
    V3F_C4B_T2F verts[3] = {};
    unsigned short indices[3] = {0, 1, 2};
    PolygonInfo lent;
    lent.setTriangles({verts, indices, 3, 3});
    lent.setRect(Rect(1, 2, 3, 4));
    lent.setFilename("mesh.png");

    PolygonInfo owner;
    owner = lent;
    ASSERT_TRUE(owner.isOwningArrays());
    EXPECT_EQ(owner.getTrianglesCount(), 1);
    EXPECT_TRUE(owner.getRect().equals(Rect(1, 2, 3, 4)));
    EXPECT_EQ(owner.getFilename(), "mesh.png");

    PolygonInfo& same = owner;
    owner = same;  // self-assignment keeps everything
    EXPECT_EQ(owner.getVertCount(), 3);
    ASSERT_NE(owner.triangles.verts, nullptr);

    PolygonInfo copied(owner);
    EXPECT_NE(copied.triangles.verts, owner.triangles.verts);
    owner = copied;  // frees the old owned arrays first
    EXPECT_EQ(owner.getVertCount(), 3);

    V3F_C4B_T2F_Quad quad = numberedQuad();
    owner.setQuad(&quad);  // frees the owned arrays, then borrows
    EXPECT_FALSE(owner.isOwningArrays());
    EXPECT_EQ(owner.triangles.verts, &quad.topLeft);
    copied.setTriangles({verts, indices, 3, 3});
    EXPECT_EQ(copied.triangles.verts, verts);
}

}  // namespace
}  // namespace dk::test
