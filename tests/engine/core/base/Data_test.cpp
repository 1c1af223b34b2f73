/*
 * Tests that Data owns its bytes. copy duplicates the source, fastSet hands a block over without
 * copying it, and takeBuffer gives the block back to the caller. Copy construction and copy
 * assignment each allocate a separate block, while a move passes the same block along. A copy of
 * nothing, or a size of zero, leaves the Data null.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/core/base/Data.h"

using dk::Data;

namespace {

// Copies the text without its terminator, so the block holds exactly strlen bytes. The block comes
// from malloc so that it can be handed to fastSet and later released with std::free, as the
// takeBuffer test does.
unsigned char* mallocBytes(const char* text) {
    std::size_t n = std::strlen(text);
    auto* p = static_cast<unsigned char*>(std::malloc(n));
    std::memcpy(p, text, n);
    return p;
}

// Builds the string from getSize rather than reading up to a NUL, because the blocks made by
// mallocBytes have no terminator.
std::string textOf(const Data& d) {
    return std::string(reinterpret_cast<const char*>(d.getBytes()), static_cast<std::size_t>(d.getSize()));
}

}  // namespace

TEST(Data, CopyOwnsAnIndependentBlock) {
    const unsigned char src[] = {1, 2, 3, 4};
    Data d;
    d.copy(src, 4);
    ASSERT_EQ(d.getSize(), 4);
    ASSERT_NE(d.getBytes(), src);
    EXPECT_EQ(std::memcmp(d.getBytes(), src, 4), 0);

    Data copied(d);
    copied.getBytes()[0] = 9;
    EXPECT_EQ(d.getBytes()[0], 1);

    Data assigned;
    assigned = d;
    EXPECT_EQ(assigned.getSize(), 4);
    EXPECT_NE(assigned.getBytes(), d.getBytes());
}

TEST(Data, CopyOfNothingLeavesItEmpty) {
    const unsigned char src[] = {1};
    // The Data is first given one byte, so the checks show that a size of 0 or -3 empties it
    // rather than leaving the old contents in place.
    for (int64_t size : {int64_t{0}, int64_t{-3}}) {
        Data d;
        d.copy(src, 1);
        d.copy(src, size);
        EXPECT_TRUE(d.isNull());
        EXPECT_EQ(d.getBytes(), nullptr);
        EXPECT_EQ(d.getSize(), 0);
    }
    Data fromNull;
    fromNull.copy(nullptr, 10);
    EXPECT_TRUE(fromNull.isNull());
}

TEST(Data, CopyFromItsOwnBytes) {
    Data d;
    d.copy(reinterpret_cast<const unsigned char*>("hello"), 5);
    // The source lies inside the block that is being replaced, so the three bytes must be read
    // before the old block is released; "ell" shows they were.
    d.copy(d.getBytes() + 1, 3);
    EXPECT_EQ(textOf(d), "ell");
}

TEST(Data, IsNullForNonNullPointerWithSizeZero) {
    unsigned char byte = 0;
    Data d;
    d.fastSet(&byte, 0);
    EXPECT_TRUE(d.isNull());
    d.fastSet(nullptr, 0);  // lent bytes go back before destruction
}

TEST(Data, MoveHandsTheBlockOver) {
    Data a;
    a.fastSet(mallocBytes("abc"), 3);
    unsigned char* block = a.getBytes();
    Data b(std::move(a));
    EXPECT_EQ(b.getBytes(), block);
    EXPECT_TRUE(a.isNull());  // NOLINT(bugprone-use-after-move)

    Data c;
    c.copy(reinterpret_cast<const unsigned char*>("zz"), 2);
    c = std::move(b);
    EXPECT_EQ(c.getBytes(), block);
    EXPECT_EQ(c.getSize(), 3);
    EXPECT_TRUE(b.isNull());  // NOLINT(bugprone-use-after-move)

    // Moving c into itself through an alias must keep its contents.
    Data& alias = c;
    c = std::move(alias);
    EXPECT_EQ(textOf(c), "abc");
}

TEST(Data, TakeBufferGivesOwnershipAway) {
    Data d;
    d.fastSet(mallocBytes("xyz"), 3);
    int64_t size = -1;
    unsigned char* block = d.takeBuffer(&size);
    EXPECT_EQ(size, 3);
    EXPECT_TRUE(d.isNull());
    EXPECT_EQ(d.getBytes(), nullptr);
    std::free(block);  // the buffer no longer owns it; a double free would show under ASan

    Data empty;
    EXPECT_EQ(empty.takeBuffer(), nullptr);
}

TEST(Data, ClearFreesAndEmpties) {
    Data d;
    d.fastSet(mallocBytes("q"), 1);
    d.clear();
    EXPECT_TRUE(d.isNull());
    EXPECT_TRUE(Data::Null.isNull());
}
