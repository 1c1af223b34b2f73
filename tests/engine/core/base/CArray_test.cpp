#include "engine/core/base/CArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "tests/engine/core/Probe.h"

namespace dk {
namespace {

using test::Probe;

class CArrayTest : public ::testing::Test {
protected:
    // Three objects owned by the test (count 1) and appended to a fresh array (count 2).
    void SetUp() override {
        array = dkCArray::create(0);
        ASSERT_NE(array, nullptr);
        for (const char* name : {"A", "B", "C"}) {
            auto p = RefPtr<Probe>::adopt(new Probe(&destroyed, name));
            objects.push_back(p);
            held.push_back(p);
            ASSERT_TRUE(dkCArray::append(array, p));
        }
    }
    void TearDown() override {
        dkCArray::free(&array);
        held.clear();
    }
    std::vector<Ref*> items() const { return {array->items, array->items + array->count}; }

    dkCArray* array = nullptr;
    std::vector<Ref*> objects;
    // The test's own references to `objects`.
    std::vector<RefPtr<Probe>> held;
    std::vector<std::string> destroyed;
};

TEST(CArrayCreate, CapacityDefaultsAndZeroFill) {
    struct Case {
        std::int64_t asked;
        std::int64_t capacity;
    };
    for (Case c : {Case{0, 7}, Case{10, 10}, Case{1, 1}}) {
        dkCArray* array = dkCArray::create(c.asked);
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(array->capacity, c.capacity) << c.asked;
        EXPECT_EQ(array->count, 0);
        for (std::int64_t i = 0; i < array->capacity; ++i) {
            EXPECT_EQ(array->items[i], nullptr);
        }
        dkCArray::free(&array);
        EXPECT_EQ(array, nullptr);
    }
    dkCArray* none = nullptr;
    dkCArray::free(&none);  // harmless
}

TEST(CArrayGrowth, EnsureExtraCapacityDoublesUntilThereIsRoom) {
    struct Case {
        std::int64_t capacity, count, extra, expected;
    };
    const Case cases[] = {
        {10, 10, 1, 20},
        {7, 7, 1, 14},
        {7, 6, 1, 7},  // already room: unchanged
        {7, 0, 30, 56},  // several doublings
    };
    std::vector<std::string> log;
    for (const Case& c : cases) {
        dkCArray* array = dkCArray::create(c.capacity);
        for (std::int64_t i = 0; i < c.count; ++i) {
            // The array is the only owner once the test's reference goes.
            dkCArray::append(array, RefPtr<Probe>::adopt(new Probe(&log, "x")).get());
        }
        ASSERT_EQ(array->capacity, c.capacity);
        EXPECT_TRUE(dkCArray::ensureExtraCapacity(array, c.extra));
        EXPECT_EQ(array->capacity, c.expected) << c.capacity << "/" << c.count << "+" << c.extra;
        EXPECT_EQ(array->count, c.count);
        dkCArray::free(&array);
        EXPECT_EQ(log.size(), static_cast<std::size_t>(c.count));
        log.clear();
    }
}

TEST_F(CArrayTest, AppendRetainsAndGrowsWhenFull) {
    for (Ref* p : objects) {
        EXPECT_EQ(p->getReferenceCount(), 2u);
    }
    EXPECT_EQ(items(), objects);

    // Filling past the capacity without making room first keeps every element.
    std::vector<Ref*> more;
    for (int i = 0; i < 20; ++i) {
        auto p = RefPtr<Probe>::adopt(new Probe(&destroyed, "more"));
        ASSERT_TRUE(dkCArray::append(array, p));
        more.push_back(p);
    }
    EXPECT_EQ(array->count, 23);
    EXPECT_GE(array->capacity, 23);
    EXPECT_EQ(array->items[22], more.back());
    EXPECT_FALSE(dkCArray::append(array, nullptr));
    EXPECT_EQ(array->count, 23);
}

TEST_F(CArrayTest, RemoveAtReleasesOnlyWhenAsked) {
    dkCArray::removeAt(array, 0, true);
    EXPECT_EQ(objects[0]->getReferenceCount(), 1u);
    EXPECT_EQ(items(), (std::vector<Ref*>{objects[1], objects[2]}));

    dkCArray::removeAt(array, 1, false);
    EXPECT_EQ(objects[2]->getReferenceCount(), 2u);
    EXPECT_EQ(items(), (std::vector<Ref*>{objects[1]}));
    // The array gave up its reference without releasing it: the test takes it over.
    auto given = RefPtr<Ref>::adopt(objects[2]);
    EXPECT_EQ(given->getReferenceCount(), 2u);

    // Out of range: nothing happens.
    dkCArray::removeAt(array, 5, true);
    dkCArray::removeAt(array, -1, true);
    EXPECT_EQ(array->count, 1);
}

TEST_F(CArrayTest, IndexOfAndContains) {
    EXPECT_EQ(dkCArray::indexOf(array, objects[1]), 1);
    EXPECT_TRUE(dkCArray::contains(array, objects[2]));
    Probe absent(&destroyed, "absent");
    EXPECT_EQ(dkCArray::indexOf(array, &absent), -1);
    EXPECT_FALSE(dkCArray::contains(array, &absent));
    destroyed.clear();

    dkCArray::removeAll(array);
    EXPECT_EQ(dkCArray::indexOf(array, objects[0]), -1);
    EXPECT_EQ(dkCArray::indexOf(array, nullptr), -1);  // zeroed slots beyond count are not seen
}

TEST_F(CArrayTest, RemoveAllReleasesFromLastToFirst) {
    held.clear();  // the array is the only owner now
    objects.clear();
    dkCArray::removeAll(array);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(array->count, 0);
}

TEST(CArrayDestruction, ReleaseRunsAfterTheElementHasLeftTheArray) {
    // A destructor that inspects the array it was in must not find itself there.
    struct Watcher : Ref {
        dkCArray** array;
        bool* sawSelf;
        Watcher(dkCArray** a, bool* s) : array(a), sawSelf(s) {}
        ~Watcher() override { *sawSelf = dkCArray::contains(*array, this); }
    };
    dkCArray* array = dkCArray::create(4);
    bool sawSelfRemoveAt = true, sawSelfRemoveAll = true;
    // The array is the only owner once the test's references go.
    dkCArray::append(array, RefPtr<Watcher>::adopt(new Watcher(&array, &sawSelfRemoveAt)).get());
    dkCArray::append(array, RefPtr<Watcher>::adopt(new Watcher(&array, &sawSelfRemoveAll)).get());
    dkCArray::removeAt(array, 0, true);
    EXPECT_FALSE(sawSelfRemoveAt);
    dkCArray::free(&array);
    EXPECT_FALSE(sawSelfRemoveAll);
}

}  // namespace
}  // namespace dk
