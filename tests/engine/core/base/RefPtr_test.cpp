/*
 * Exercises RefPtr, a holder that owns one reference to a counted object for as long as it points
 * at it. Each Probe writes its name into a list when it is destroyed, so the tests can see when
 * the last reference went. getReferenceCount shows what each copy, move, reset and release leaves
 * behind.
 */
#include "engine/core/base/RefPtr.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "engine/core/base/AutoreleasePool.h"
#include "tests/engine/core/Probe.h"

namespace dk {
namespace {

using test::Probe;
using Names = std::vector<std::string>;

TEST(RefPtrTest, AdoptTakesTheMakersReferenceAndTheLastHolderDestroys) {
    Names destroyed;
    {
        // adopt takes over the reference that new already gave, so the count stays at 1 instead of
        // rising to 2.
        auto p = RefPtr<Probe>::adopt(new Probe(&destroyed, "a"));
        EXPECT_EQ(p->getReferenceCount(), 1u);
        RefPtr<Probe> copy = p;
        EXPECT_EQ(p->getReferenceCount(), 2u);
        RefPtr<Ref> base = copy;  // converts to a base, one more reference
        EXPECT_EQ(p->getReferenceCount(), 3u);
        // A move hands the reference over without retaining, so the count stays at 3. The three
        // holders then release it at the end of the block, 3 down to 0, destroying the object
        // once.
        RefPtr<Probe> moved = std::move(copy);
        EXPECT_FALSE(copy);
        EXPECT_EQ(p->getReferenceCount(), 3u);
    }
    EXPECT_EQ(destroyed, Names{"a"});
}

TEST(RefPtrTest, KeepsAnAutoreleasedObjectPastThePoolsClear) {
    Names destroyed;
    AutoreleasePool pool("test");
    auto* made = new Probe(&destroyed, "made");
    made->autorelease();
    // The count is 2 here: one reference comes from new and is still owed to the pool by
    // autorelease, and one comes from this holder. Clearing the pool takes it down to 1.
    RefPtr<Probe> kept(made);
    pool.clear();
    EXPECT_TRUE(destroyed.empty());
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept = nullptr;
    EXPECT_EQ(destroyed, Names{"made"});
}

TEST(RefPtrTest, AssignmentsToItselfAndResetsToTheHeldObjectKeepIt) {
    Names destroyed;
    auto p = RefPtr<Probe>::adopt(new Probe(&destroyed, "a"));
    auto& alias = p;
    p = alias;
    p = std::move(alias);
    p.reset(p.get());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->getReferenceCount(), 1u);
    EXPECT_TRUE(destroyed.empty());
    auto other = RefPtr<Probe>::adopt(new Probe(&destroyed, "b"));
    p = other;  // "a" goes, "b" is held twice
    EXPECT_EQ(destroyed, Names{"a"});
    EXPECT_EQ(other->getReferenceCount(), 2u);
}

TEST(RefPtrTest, ReleaseHandsTheReferenceBack) {
    Names destroyed;
    auto p = RefPtr<Probe>::adopt(new Probe(&destroyed, "a"));
    Probe* raw = p.release();
    EXPECT_FALSE(p);
    EXPECT_EQ(raw->getReferenceCount(), 1u);
    EXPECT_TRUE(destroyed.empty());
    raw->release();
    EXPECT_EQ(destroyed, Names{"a"});
}

TEST(RefPtrTest, HashesAndComparesByTheObject) {
    Names destroyed;
    auto a = RefPtr<Probe>::adopt(new Probe(&destroyed, "a"));
    // The two duplicates are dropped on insertion, leaving one stored holder besides a, hence a
    // count of 2.
    std::unordered_set<RefPtr<Probe>> set{a, a, retained(a.get())};
    EXPECT_EQ(set.size(), 1u);
    EXPECT_EQ(a->getReferenceCount(), 2u);
    Probe* raw = a;  // borrowed, no count change
    EXPECT_EQ(raw, a.get());
}

// A temporary holder could take the object with it: its pointer is only handed out by name.
static_assert(std::is_convertible_v<const RefPtr<Probe>&, Probe*>);
static_assert(!std::is_convertible_v<RefPtr<Probe>&&, Probe*>);

}  // namespace
}  // namespace dk
