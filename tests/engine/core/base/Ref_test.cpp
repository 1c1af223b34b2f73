/*
 * Checks the intrusive count in Ref: an object starts at 1, and retain and release move it. The
 * release that reaches 0 deletes the object through a Ref pointer, so Probe's destructor runs.
 */
#include "engine/core/base/Ref.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/core/Probe.h"

namespace dk {
namespace {

using test::Probe;

TEST(RefTest, LastReleaseDestroysThroughTheVirtualDestructor) {
    std::vector<std::string> destroyed;
    Ref* object = new Probe(&destroyed, "a");
    EXPECT_EQ(object->getReferenceCount(), 1u);
    object->retain();
    EXPECT_EQ(object->getReferenceCount(), 2u);
    object->release();
    EXPECT_TRUE(destroyed.empty());
    object->release();
    EXPECT_EQ(destroyed, std::vector<std::string>{"a"});
}

TEST(RefTest, CopyStartsOwnedOnceAndAssignmentKeepsTheCount) {
    std::vector<std::string> destroyed;
    Probe source(&destroyed, "source");
    source.retain();
    source.retain();
    // The count is not copied: a copy starts at 1 though its source is at 3.
    Probe copy(source);
    EXPECT_EQ(copy.getReferenceCount(), 1u);
    Probe other(&destroyed, "other");
    other = source;
    EXPECT_EQ(other.getReferenceCount(), 1u);
}

}  // namespace
}  // namespace dk
