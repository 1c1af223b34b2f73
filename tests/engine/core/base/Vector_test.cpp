#include "engine/core/base/Vector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "tests/engine/core/Probe.h"

namespace dk {
namespace {

using test::Probe;

// Three objects owned once by the fixture; each test checks the counts the container adds.
class VectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"A", "B", "C"}) {
            held.push_back(RefPtr<Probe>::adopt(new Probe(&destroyed, name)));
            objects.push_back(held.back());
        }
    }
    std::vector<std::uint32_t> counts() const {
        std::vector<std::uint32_t> result;
        for (Probe* p : objects) {
            result.push_back(p->getReferenceCount());
        }
        return result;
    }
    static std::vector<Probe*> contents(const Vector<Probe*>& v) { return {v.begin(), v.end()}; }

    std::vector<Probe*> objects;
    std::vector<std::string> destroyed;
    // The fixture's own references to `objects` (declared last: they go first, while `destroyed` is there).
    std::vector<RefPtr<Probe>> held;
};

TEST_F(VectorTest, PushBackRetainsAndDestructionReleases) {
    {
        Vector<Probe*> v;
        for (Probe* p : objects) {
            v.pushBack(p);
        }
        v.pushBack(objects[0]);  // the same object twice holds two references
        v.pushBack(nullptr);  // never stored
        EXPECT_EQ(v.size(), 4u);
        EXPECT_EQ(counts(), (std::vector<std::uint32_t>{3, 2, 2}));
    }
    EXPECT_EQ(counts(), (std::vector<std::uint32_t>{1, 1, 1}));
}

TEST_F(VectorTest, ClearReleasesFirstToLast) {
    Vector<Probe*> v;
    v.pushBack(objects[0]);
    v.pushBack(RefPtr<Probe>::adopt(new Probe(&destroyed, "only-owned-by-vector")).get());
    RefPtr<Probe> extra(objects[0]);  // keep A alive after the clear but let the vector be its other owner
    v.clear();
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(destroyed, std::vector<std::string>{"only-owned-by-vector"});
    EXPECT_EQ(objects[0]->getReferenceCount(), 2u);
}

TEST_F(VectorTest, ReplaceReleasesTheOldAndRetainsTheNew) {
    Vector<Probe*> v;
    v.pushBack(objects[0]);
    v.pushBack(objects[1]);
    v.replace(1, objects[2]);
    EXPECT_EQ(contents(v), (std::vector<Probe*>{objects[0], objects[2]}));
    EXPECT_EQ(counts(), (std::vector<std::uint32_t>{2, 1, 2}));

    // Replacing an element by itself keeps it alive.
    v.replace(1, objects[2]);
    EXPECT_EQ(objects[2]->getReferenceCount(), 2u);
    // Out of range and null change nothing.
    v.replace(2, objects[1]);
    v.replace(0, nullptr);
    EXPECT_EQ(contents(v), (std::vector<Probe*>{objects[0], objects[2]}));
    EXPECT_EQ(counts(), (std::vector<std::uint32_t>{2, 1, 2}));
}

TEST_F(VectorTest, CopiesRetainEachElementOnce) {
    Vector<Probe*> v;
    v.pushBack(objects[0]);
    v.pushBack(objects[1]);
    {
        Vector<Probe*> copy(v);
        EXPECT_EQ(contents(copy), contents(v));
        EXPECT_EQ(counts(), (std::vector<std::uint32_t>{3, 3, 1}));

        Vector<Probe*> assigned;
        assigned.pushBack(objects[2]);
        assigned = v;
        EXPECT_EQ(counts(), (std::vector<std::uint32_t>{4, 4, 1}));
        assigned = assigned;  // self-assignment keeps everything
        EXPECT_EQ(counts(), (std::vector<std::uint32_t>{4, 4, 1}));

        Vector<Probe*> moved(std::move(copy));
        EXPECT_EQ(counts(), (std::vector<std::uint32_t>{4, 4, 1}));
    }
    EXPECT_EQ(counts(), (std::vector<std::uint32_t>{2, 2, 1}));
}

TEST_F(VectorTest, InsertEraseAndLookup) {
    Vector<Probe*> v;
    v.pushBack(objects[0]);
    v.pushBack(objects[2]);
    v.insert(1, objects[1]);
    EXPECT_EQ(contents(v), (std::vector<Probe*>{objects[0], objects[1], objects[2]}));
    EXPECT_EQ(v.getIndex(objects[2]), 2);
    EXPECT_TRUE(v.contains(objects[1]));
    EXPECT_EQ(v.at(1), objects[1]);
    EXPECT_EQ(v.at(3), nullptr);

    v.erase(std::size_t{0});
    EXPECT_EQ(objects[0]->getReferenceCount(), 1u);
    EXPECT_EQ(v.getIndex(objects[0]), -1);
    EXPECT_EQ(v.find(objects[0]), v.end());

    v.pushBack(objects[1]);
    v.eraseObject(objects[1]);  // the first occurrence only
    EXPECT_EQ(contents(v), (std::vector<Probe*>{objects[2], objects[1]}));
    v.pushBack(objects[1]);
    v.eraseObject(objects[1], true);
    EXPECT_EQ(contents(v), (std::vector<Probe*>{objects[2]}));
    EXPECT_EQ(objects[1]->getReferenceCount(), 1u);

    v.popBack();
    v.popBack();  // on empty: harmless
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(counts(), (std::vector<std::uint32_t>{1, 1, 1}));
}

TEST_F(VectorTest, ElementLeavesBeforeItIsReleased) {
    // A destructor that looks at its container (a child asking its parent's list) must not find itself.
    struct Watcher : Ref {
        Vector<Ref*>* owner;
        bool* result;
        Watcher(Vector<Ref*>* o, bool* r) : owner(o), result(r) {}
        ~Watcher() override { *result = owner->contains(this); }
    };
    Vector<Ref*> v;
    bool erased = true, cleared = true;
    // The vector is the only owner once the test's references go.
    v.pushBack(RefPtr<Watcher>::adopt(new Watcher(&v, &erased)).get());
    v.pushBack(RefPtr<Watcher>::adopt(new Watcher(&v, &cleared)).get());
    v.erase(std::size_t{0});
    EXPECT_FALSE(erased);
    v.clear();
    EXPECT_FALSE(cleared);
}

}  // namespace
}  // namespace dk
