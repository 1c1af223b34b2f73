/*
 * Checks how QuadCommand fills and grows the one quad index array that all quad commands share,
 * and how it refuses a quad count over kMaxQuads. The tests read the static fields sharedIndices
 * and sharedIndexCapacity directly, so each result depends on what earlier inits in the same
 * process left there; a capacity of -1 means no array has been built yet. The spot checks show
 * quad q taking six indices, with 4q+3 at position 6q+3 and 4q+1 at position 6q+5.
 */
#include "engine/renderer/commands/QuadCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace dk {
namespace {

// Fills cmd with count quads from the vector, texture name 1, no program state and premultiplied
// blending; the vector must hold at least count quads.
void initWith(QuadCommand& cmd, std::vector<V3F_C4B_T2F_Quad>& quads, std::int64_t count) {
    cmd.init(0.0f, 1, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, quads.data(), count, Mat4(), 0);
}

// The shared array is process-wide: this test follows it from its first use, so it runs alone (each
// test runs in its own process under CTest).
TEST(QuadCommand, SharedIndicesGrowWithHeadroom) {
    // Any capacity other than -1 means another command already built the array, and the sizes
    // expected below would not hold.
    if (QuadCommand::sharedIndexCapacity != -1) GTEST_SKIP() << "shared array already in use in this process";
    std::vector<V3F_C4B_T2F_Quad> quads(500);

    QuadCommand first;
    initWith(first, quads, 1);
    // Even a single quad gets 2560 indices, room for 426 whole quads, so the 400-quad command
    // below fits without a new array.
    EXPECT_EQ(QuadCommand::sharedIndexCapacity, 2560);
    EXPECT_EQ(first.getIndexSize(), 2560);
    GLushort* firstArray = QuadCommand::sharedIndices;
    EXPECT_EQ(first.getTriangles().indices, firstArray);
    EXPECT_EQ(first.getTriangles().indexCount, 6);
    EXPECT_EQ(first.getTriangles().vertCount, 4);

    QuadCommand second;
    initWith(second, quads, 400);
    EXPECT_EQ(QuadCommand::sharedIndices, firstArray) << "2,400 indices fit";
    EXPECT_EQ(second.getIndexSize(), 2400);

    {
        QuadCommand third;
        initWith(third, quads, 500);
        EXPECT_EQ(QuadCommand::sharedIndexCapacity, 3750);
        // The first command's pointer still refers to the old array: quad 425 is the last whole
        // quad in its 2560 indices, and its sixth index, 4 x 425 + 1 = 1701, is read from it next.
        EXPECT_NE(QuadCommand::sharedIndices, firstArray);
        // The replaced array still serves the first command until the third is destroyed.
        EXPECT_EQ(firstArray[6 * 425 + 5], 4 * 425 + 1);
        // Quad 499, the last of the 500, has vertex 4 x 499 + 3 = 1999 at position 6 x 499 + 3.
        const GLushort* shared = QuadCommand::sharedIndices;
        EXPECT_EQ(shared[6 * 499 + 3], 4 * 499 + 3);
        // 500 quads at six indices each is 3000, so the 3750 capacity keeps 750 spare, room for
        // 625 quads in all.
        EXPECT_EQ(third.getTriangles().indexCount, 3000);
    }
}

TEST(QuadCommand, TooManyQuadsLogAndDrawNothing) {
    std::vector<V3F_C4B_T2F_Quad> quads(1);
    QuadCommand cmd;
    // Saved so the refusal can be shown to leave the shared array as it was.
    const std::int32_t capacityBefore = QuadCommand::sharedIndexCapacity;
    testing::internal::CaptureStdout();
    // Asks for kMaxQuads + 1 = 10923 quads with only one quad behind the pointer, so the test
    // relies on the count being refused before any quad is read.
    cmd.init(0.0f, 1, nullptr, BlendFunc::DISABLE, quads.data(), QuadCommand::kMaxQuads + 1, Mat4(), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("10923"), std::string::npos) << out;
    // The refusal logs exactly one line.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
    // A refused command keeps zero indices and zero vertices, so it draws nothing.
    EXPECT_EQ(cmd.getTriangles().indexCount, 0);
    EXPECT_EQ(cmd.getTriangles().vertCount, 0);
    EXPECT_EQ(QuadCommand::sharedIndexCapacity, capacityBefore);
}

TEST(QuadCommand, MostQuadsFitTheLimit) {
    std::vector<V3F_C4B_T2F_Quad> quads(QuadCommand::kMaxQuads);
    QuadCommand cmd;
    // kMaxQuads = 10922 quads: 43,688 vertices and 65,532 indices.
    cmd.init(0.0f, 1, nullptr, BlendFunc::DISABLE, quads.data(), QuadCommand::kMaxQuads, Mat4(), 0);
    EXPECT_EQ(cmd.getTriangles().indexCount, 65532);
    // A quarter of headroom over 65,532 would be 81,915 indices; the capacity stops at 65,536
    // instead.
    EXPECT_EQ(QuadCommand::sharedIndexCapacity, 65536);
    // Position 65,531 is the sixth index of quad 10,921, the last one: 4 x 10,921 + 1 = 43,685.
    EXPECT_EQ(QuadCommand::sharedIndices[65531], 4 * 10921 + 1);
}

}  // namespace
}  // namespace dk
