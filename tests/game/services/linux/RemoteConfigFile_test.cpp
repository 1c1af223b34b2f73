// The local remote-configuration file: what it takes, what it skips and what it refuses whole.
#include "game/services/linux/RemoteConfigFile.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Booleans, strings and integers are kept. The 2.5, the array, the null and the nested object are
// left out without failing the parse. The repeated key "twice" ends with its last value, 2.
TEST(RemoteConfigFile, TakesBooleansIntegersAndStrings) {
    RemoteConfigValues values;
    ASSERT_TRUE(RemoteConfigFile::parse(
        "{\"custom_int_enabled\": true, \"custom_int_imgURL\": \"https://example.org/p.png\","
        " \"custom_int_numAttToShow\": 3, \"custom_int_maxImpressions\": -2, \"big\": 9007199254740993,"
        " \"half\": 2.5, \"list\": [1], \"nothing\": null, \"nested\": {\"a\": 1}, \"twice\": 1, \"twice\": 2}",
        values));
    // "big" comes back as its exact 64-bit integer, which a double cannot hold, so integers are
    // not read through floating point.
    const RemoteConfigValues expected = {
        {"custom_int_enabled", true},
        {"custom_int_imgURL", std::string("https://example.org/p.png")},
        {"custom_int_numAttToShow", std::int64_t{3}},
        {"custom_int_maxImpressions", std::int64_t{-2}},
        {"big", std::int64_t{9007199254740993}},
        {"twice", std::int64_t{2}},
    };
    EXPECT_EQ(values, expected);
}

TEST(RemoteConfigFile, RefusesWhatIsNotOneObjectAndKeepsTheOutput) {
    const RemoteConfigValues before = {{"kept", true}};
    // Each text here fails the whole parse: empty text, a top level that is not an object, an
    // unclosed object, text after the object, a byte that is not valid UTF-8, a trailing comma,
    // text longer than kMaxSize, and nesting 200 deep inside a value that would otherwise just be
    // skipped.
    const std::string cases[] = {
        "",
        "[]",
        "\"text\"",
        "{\"a\": 1",
        "{\"a\": 1} {}",
        "{\"a\": \"\xff\"}",
        "{\"a\": 1, }",
        "{\"a\": " + std::string(RemoteConfigFile::kMaxSize, ' ') + "1}",
        "{\"a\": 1, \"b\": " + dk::test::deeplyNestedJson(200) + "}",
    };
    for (const auto& text : cases) {
        // The output starts with an entry so that a refused text can be seen to leave it
        // untouched.
        RemoteConfigValues values = before;
        EXPECT_FALSE(RemoteConfigFile::parse(text, values)) << text.substr(0, 40);
        EXPECT_EQ(values, before) << text.substr(0, 40);
    }
    // A successful parse replaces the output rather than merging into it: "{}" clears the earlier
    // entry.
    RemoteConfigValues empty = before;
    EXPECT_TRUE(RemoteConfigFile::parse("{}", empty));
    EXPECT_TRUE(empty.empty());
}

}  // namespace
