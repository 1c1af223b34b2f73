/*
 * Checks autorelease rules using Probe objects, which log their name when destroyed. Autorelease
 * leaves the reference count unchanged and queues one release per call, and clear performs those
 * releases in queueing order; objects queued during a clear or during a pool's destruction are
 * handled as each test spells out. The fixture works on the manager's current pool and clears it
 * before and after each test so leftovers never skew counts. A nested AutoreleasePool is current
 * while it lives, and destroying the manager releases what it holds and lets getInstance build a
 * fresh one.
 */
#include "engine/core/base/AutoreleasePool.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/Ref.h"
#include "tests/engine/core/Probe.h"

namespace dk {
namespace {

using test::Probe;

class AutoreleasePoolTest : public ::testing::Test {
protected:
    // Fetches the current pool anew for each test, so a manager rebuilt by the manager test still
    // yields a valid pool.
    void SetUp() override {
        pool = AutoreleasePoolManager::getInstance()->getCurrentPool();
        ASSERT_NE(pool, nullptr);
        pool->clear();
    }
    void TearDown() override { pool->clear(); }

    AutoreleasePool* pool = nullptr;
    std::vector<std::string> destroyed;
};

// A new Probe starts at count 1. Autorelease returns the same pointer, queues it once and keeps
// the count at 1, so the clear's single release destroys it.
TEST_F(AutoreleasePoolTest, NewObjectIsOwnedOnceAndAutoreleaseKeepsTheCount) {
    auto* object = new Probe(&destroyed, "a");
    EXPECT_EQ(object->getReferenceCount(), 1u);
    EXPECT_EQ(object->autorelease(), object);
    EXPECT_EQ(object->getReferenceCount(), 1u);
    EXPECT_EQ(pool->getObjectCount(), 1u);
    pool->clear();
    EXPECT_EQ(destroyed, std::vector<std::string>{"a"});
}

TEST_F(AutoreleasePoolTest, FirstPoolIsNamedAndCurrent) { EXPECT_EQ(pool->getName(), "dk autorelease pool"); }

// Each case builds objects and autoreleases them; the table says after which clear (1 = the first)
// each object must be gone, 0 meaning it must still live after three clears.
struct FrameCase {
    const char* name;
    // build creates and queues objects and pushes those it still owns into kept, which the loop
    // later checks at count 1 and releases.
    std::function<void(std::vector<std::string>*, std::vector<Ref*>* kept)> build;
    std::map<std::string, int> destroyedAtClear;
};

// Queued twice: retain raises the count to 2, and one clear performs two releases, reaching 0.
// Retained twice and queued twice: 3 - 2 leaves 1, so the object survives. A destructor running
// inside clear 1 queues b, which waits for clear 2.
TEST_F(AutoreleasePoolTest, PerFrameReleaseRules) {
    const FrameCase cases[] = {
        {"queued once is released at the next clear",
         [](auto* log, auto*) { (new Probe(log, "a"))->autorelease(); },
         {{"a", 1}}},
        {"queued twice is released twice by one clear",
         [](auto* log, auto*) {
             auto* a = new Probe(log, "a");
             a->retain();
             a->autorelease();
             a->autorelease();
         },
         {{"a", 1}}},
        {"queued twice is released exactly twice",
         [](auto* log, auto* kept) {
             auto* a = new Probe(log, "a");
             a->retain();
             a->retain();
             a->autorelease();
             a->autorelease();
             kept->push_back(a);
         },
         {{"a", 0}}},
        {"autoreleased during a clear waits for the next clear",
         [](auto* log, auto*) {
             auto* b = new Probe(log, "b");
             (new Probe(log, "a", b))->autorelease();
         },
         {{"a", 1}, {"b", 2}}},
        {"a chain of destructors moves one step per clear",
         [](auto* log, auto*) {
             auto* c = new Probe(log, "c");
             auto* b = new Probe(log, "b", c);
             (new Probe(log, "a", b))->autorelease();
         },
         {{"a", 1}, {"b", 2}, {"c", 3}}},
        {"retained by an owner survives every clear",
         [](auto* log, auto* kept) {
             auto* a = new Probe(log, "a");
             a->retain();
             a->autorelease();
             kept->push_back(a);
         },
         {{"a", 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        destroyed.clear();
        std::vector<Ref*> kept;
        c.build(&destroyed, &kept);
        std::map<std::string, int> seen;
        for (int frame = 1; frame <= 3; ++frame) {
            pool->clear();
            for (const auto& name : destroyed) {
                // destroyed is cumulative and emplace never overwrites, so each name keeps the
                // first clear after which it appeared.
                seen.emplace(name, frame);
            }
        }
        for (const auto& [name, frame] : c.destroyedAtClear) {
            auto it = seen.find(name);
            // Names never destroyed read as 0, matching the table's value for survive-all.
            EXPECT_EQ(it == seen.end() ? 0 : it->second, frame) << name;
        }
        for (Ref* object : kept) {
            EXPECT_EQ(object->getReferenceCount(), 1u);
            // Drops the owner's last reference, destroying the kept object before the next case
            // clears the log.
            object->release();
        }
    }
}

TEST_F(AutoreleasePoolTest, ClearReleasesInOrderOfQueueingAndLeavesThePoolUsable) {
    (new Probe(&destroyed, "a"))->autorelease();
    (new Probe(&destroyed, "b"))->autorelease();
    (new Probe(&destroyed, "c"))->autorelease();
    pool->clear();
    EXPECT_EQ(destroyed, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(pool->getObjectCount(), 0u);

    // addObject queues directly, and the pool still accepts objects after a clear.
    pool->addObject(new Probe(&destroyed, "d"));
    EXPECT_EQ(pool->getObjectCount(), 1u);
    pool->clear();
    EXPECT_EQ(destroyed.back(), "d");
}

TEST_F(AutoreleasePoolTest, InnerPoolTakesAutoreleasesUntilItIsDestroyed) {
    auto* outerObject = new Probe(&destroyed, "outer");
    outerObject->autorelease();
    {
        // A named pool becomes current once constructed, so the next autorelease lands in it while
        // the outer object stays in the fixture's pool, giving counts of 1 and 1.
        AutoreleasePool inner("inner");
        EXPECT_EQ(AutoreleasePoolManager::getInstance()->getCurrentPool(), &inner);
        // The object queued by this destructor lands in the inner pool while it is being destroyed;
        // it must not leak.
        auto* late = new Probe(&destroyed, "late");
        (new Probe(&destroyed, "inner", late))->autorelease();
        EXPECT_EQ(inner.getObjectCount(), 1u);
        EXPECT_EQ(pool->getObjectCount(), 1u);
    }
    // Leaving the scope destroyed inner, releasing the "inner" probe, whose destructor queued
    // "late" into that same dying pool. Both must be gone, while outer waits for the outer pool's
    // clear.
    EXPECT_EQ(destroyed, (std::vector<std::string>{"inner", "late"}));
    EXPECT_EQ(AutoreleasePoolManager::getInstance()->getCurrentPool(), pool);
    pool->clear();
    EXPECT_EQ(destroyed.back(), "outer");
}

// destroyInstance releases the queued object and leaves no instance; getInstance then builds a new
// manager whose first pool has the default name and no objects.
TEST(AutoreleasePoolManagerTest, DestroyingTheManagerReleasesWhatIsQueuedAndARebuildStartsFresh) {
    std::vector<std::string> destroyed;
    auto* object = new Probe(&destroyed, "queued");
    object->autorelease();
    AutoreleasePoolManager::destroyInstance();
    EXPECT_EQ(destroyed, std::vector<std::string>{"queued"});
    EXPECT_EQ(AutoreleasePoolManager::existingInstance(), nullptr);

    auto* manager = AutoreleasePoolManager::getInstance();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->getCurrentPool(), nullptr);
    EXPECT_EQ(manager->getCurrentPool()->getName(), "dk autorelease pool");
    EXPECT_EQ(manager->getCurrentPool()->getObjectCount(), 0u);
}

}  // namespace
}  // namespace dk
