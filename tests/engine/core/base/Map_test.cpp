#include "engine/core/base/Map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "tests/engine/core/Probe.h"

namespace dk {
namespace {

using test::Probe;

TEST(MapTest, RetainRules) {
    std::vector<std::string> destroyed;
    auto a = RefPtr<Probe>::adopt(new Probe(&destroyed, "a"));
    auto b = RefPtr<Probe>::adopt(new Probe(&destroyed, "b"));
    {
        Map<std::string, Probe*> map;
        map.insert("x", a);
        EXPECT_EQ(a->getReferenceCount(), 2u);

        // Same value under its own key: retained first, then the old entry released: unchanged.
        map.insert("x", a);
        EXPECT_EQ(a->getReferenceCount(), 2u);
        EXPECT_EQ(map.size(), 1u);

        // Another value under the key releases the old one.
        map.insert("x", b);
        EXPECT_EQ(a->getReferenceCount(), 1u);
        EXPECT_EQ(b->getReferenceCount(), 2u);
        EXPECT_EQ(map.at("x"), b);
        EXPECT_EQ(map.at("absent"), nullptr);

        map.insert("y", a);
        map.insert("z", nullptr);  // never stored
        EXPECT_FALSE(map.contains("z"));
        auto keys = map.keys();
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, (std::vector<std::string>{"x", "y"}));

        EXPECT_TRUE(map.erase("y"));
        EXPECT_FALSE(map.erase("y"));
        EXPECT_EQ(a->getReferenceCount(), 1u);

        Map<std::string, Probe*> copy(map);
        EXPECT_EQ(b->getReferenceCount(), 3u);
    }
    // Destruction released every value it held.
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(b->getReferenceCount(), 1u);
    EXPECT_TRUE(destroyed.empty());
    a = nullptr;
    b = nullptr;
    EXPECT_EQ(destroyed.size(), 2u);
}

TEST(MapTest, ReplacingTheLastOwnerDestroysTheOldValue) {
    std::vector<std::string> destroyed;
    Map<int, Probe*> map;
    // The map is the only owner once the test's references go.
    map.insert(1, RefPtr<Probe>::adopt(new Probe(&destroyed, "old")).get());
    map.insert(1, RefPtr<Probe>::adopt(new Probe(&destroyed, "new")).get());
    EXPECT_EQ(destroyed, std::vector<std::string>{"old"});
    map.clear();
    EXPECT_EQ(destroyed, (std::vector<std::string>{"old", "new"}));
    EXPECT_TRUE(map.empty());
}

}  // namespace
}  // namespace dk
