/*
 * Checks fillQuadIndices: for each quad slot from the start slot, for count slots, it writes six
 * indices, base, base+1, base+2, base+3, base+2, base+1, where base is four times the slot.
 */
#include "engine/renderer/V3F_C4B_T2F.h"

#include <gtest/gtest.h>

#include <vector>

namespace dk {
namespace {

TEST(QuadIndices, EachSlotSplitsIntoTwoTriangles) {
    std::vector<GLushort> indices(6 * 4, 0xFFFF);
    fillQuadIndices(indices.data(), 0, 4);
    const std::vector<GLushort> slot2(indices.begin() + 12, indices.begin() + 18);
    EXPECT_EQ(slot2, (std::vector<GLushort>{8, 9, 10, 11, 10, 9}));
    const std::vector<GLushort> slot0(indices.begin(), indices.begin() + 6);
    EXPECT_EQ(slot0, (std::vector<GLushort>{0, 1, 2, 3, 2, 1}));
}

TEST(QuadIndices, FillsOnlyTheAskedSlots) {
    std::vector<GLushort> indices(6 * 3, 0xFFFF);
    fillQuadIndices(indices.data(), 1, 1);
    EXPECT_EQ(indices[5], 0xFFFF);
    EXPECT_EQ(indices[6], 4);
    EXPECT_EQ(indices[11], 5);
    EXPECT_EQ(indices[12], 0xFFFF);
}

// Slot 16383 has base 4 * 16383 = 65532, so its highest index, 65532 + 3, is exactly the GLushort
// maximum 65535.
TEST(QuadIndices, LastAddressableSlotStaysInSixteenBits) {
    std::vector<GLushort> indices(6 * 16384);
    fillQuadIndices(indices.data(), 0, 16384);
    EXPECT_EQ(indices[6 * 16383 + 3], 65535);
}

}  // namespace
}  // namespace dk
