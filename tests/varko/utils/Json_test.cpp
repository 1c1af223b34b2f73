// The JSON text helpers: compact writing, the string-array reader and the typed getters.
#include "varko/utils/Json.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A parse error fails the test but still returns the document, so the rest of the test runs and
// reports its own checks.
rapidjson::Document parse(const char* text) {
    rapidjson::Document document;
    document.Parse(text);
    EXPECT_FALSE(document.HasParseError()) << text;
    return document;
}

TEST(VarkoJson, WritesCompactTextInDocumentOrder) {
    // The writer keeps the members in the order given, "b" then "a" then "c", and keeps the
    // escaped quote.
    const auto document = parse("{ \"b\" : 1, \"a\" : [ 1 , 2.5, \"x\\\"y\" ], \"c\": {} }");
    EXPECT_EQ(varko::jsonToString(document), "{\"b\":1,\"a\":[1,2.5,\"x\\\"y\"],\"c\":{}}");
    EXPECT_EQ(varko::intVectorToJson({1, 2, 3}), "[1,2,3]");
    EXPECT_EQ(varko::intVectorToJson({-7, 0}), "[-7,0]");
    EXPECT_EQ(varko::intVectorToJson({}), "[]");
    EXPECT_EQ(varko::stringVectorToJson({}), "[]");
    // The quote and the newline inside the strings come out escaped.
    EXPECT_EQ(varko::stringVectorToJson({"grp.xj_a", "quote\"", "line\n"}), "[\"grp.xj_a\",\"quote\\\"\",\"line\\n\"]");
}

TEST(VarkoJson, StringVectorRoundTrip) {
    // Holds an empty string, non-ASCII UTF-8, and a string of 10 bytes with a NUL inside, which
    // only survives if lengths are kept rather than C strings.
    const std::vector<std::string> ids = {"grp.xj_first", "", "ümlaut", std::string("nul\0inside", 10)};
    std::vector<std::string> back;
    ASSERT_TRUE(varko::jsonToStringVector(varko::stringVectorToJson(ids), back));
    EXPECT_EQ(back, ids);
}

TEST(VarkoJson, StringVectorReader) {
    struct Case {
        const char* text;
        bool parsed;
        std::vector<std::string> out;  // what the output holds afterwards
    };
    const std::vector<std::string> before = {"kept"};
    // A top-level array parses and keeps only its strings, dropping numbers, null, booleans,
    // nested arrays and objects; any other text returns false and leaves the output as it was.
    const Case cases[] = {
        {"[\"a\", 1, \"b\", null]", true, {"a", "b"}},
        {"[]", true, {}},
        {"[[\"nested\"], {\"a\": \"b\"}, true, \"c\"]", true, {"c"}},
        {"{}", false, before},
        {"\"x\"", false, before},
        {"x", false, before},
        {"", false, before},
        {"[\"a\",", false, before},
        {"[\"a\"] trailing", false, before},
    };
    for (const auto& c : cases) {
        // Output starts as {"kept"}, so each case shows whether it was replaced on success or left
        // alone on failure.
        std::vector<std::string> out = before;
        EXPECT_EQ(varko::jsonToStringVector(c.text, out), c.parsed) << c.text;
        EXPECT_EQ(out, c.out) << c.text;
    }
    // Deep nesting is refused like any malformed text.
    for (const std::string& deep : {dk::test::deeplyNestedJson(), "[\"a\", " + dk::test::deeplyNestedJson(200) + "]"}) {
        // Deep nesting, alone or inside an otherwise valid array, is refused, and the output keeps
        // "kept".
        std::vector<std::string> out = before;
        EXPECT_FALSE(varko::jsonToStringVector(deep, out));
        EXPECT_EQ(out, before);
    }
}

TEST(VarkoJson, GettersTakeOnlyTheirKind) {
    const auto o = parse(
        "{\"one\": 1, \"three\": 3, \"t\": true, \"f\": false, \"half\": 2.5, \"neg\": -2.9, \"s\": \"7\","
        " \"big\": 1e20, \"u64\": 18446744073709551615, \"null\": null}");
    // A number is not a bool: "one" returns the default whichever default is given.
    EXPECT_TRUE(varko::jsonGetBool(o, "one", true));
    EXPECT_FALSE(varko::jsonGetBool(o, "one", false));
    EXPECT_TRUE(varko::jsonGetBool(o, "t", false));
    EXPECT_FALSE(varko::jsonGetBool(o, "f", true));
    EXPECT_TRUE(varko::jsonGetBool(o, "missing", true));
    EXPECT_FALSE(varko::jsonGetBool(o, "s", false));

    EXPECT_DOUBLE_EQ(varko::jsonGetDouble(o, "three", -1.0), 3.0);
    EXPECT_DOUBLE_EQ(varko::jsonGetDouble(o, "half", -1.0), 2.5);
    // 18446744073709551615 is the largest unsigned 64-bit value; as a double it reads back as the
    // nearest double.
    EXPECT_DOUBLE_EQ(varko::jsonGetDouble(o, "u64", -1.0), 18446744073709551615.0);
    EXPECT_DOUBLE_EQ(varko::jsonGetDouble(o, "t", -1.0), -1.0);
    EXPECT_DOUBLE_EQ(varko::jsonGetDouble(o, "s", -1.0), -1.0);
    EXPECT_DOUBLE_EQ(varko::jsonGetDouble(o, "null", -1.0), -1.0);

    EXPECT_EQ(varko::jsonGetInt(o, "three", -1), 3);
    // Fractions are cut toward zero: 2.5 gives 2 and -2.9 gives -2.
    EXPECT_EQ(varko::jsonGetInt(o, "half", -1), 2);
    EXPECT_EQ(varko::jsonGetInt(o, "neg", -1), -2);
    // Values outside the int range, 1e20 and the unsigned 64-bit maximum, return the default and
    // not a wrapped number.
    EXPECT_EQ(varko::jsonGetInt(o, "big", -1), -1);
    EXPECT_EQ(varko::jsonGetInt(o, "u64", -1), -1);
    EXPECT_EQ(varko::jsonGetInt(o, "s", -1), -1);
    EXPECT_EQ(varko::jsonGetInt(o, "t", -1), -1);
    EXPECT_EQ(varko::jsonGetInt(o, "missing", -1), -1);

    // Not an object: the default, not a failed assertion inside the parser library.
    const auto array = parse("[1, 2]");
    EXPECT_EQ(varko::jsonGetInt(array, "0", 9), 9);
    EXPECT_TRUE(varko::jsonGetBool(array, "0", true));
    EXPECT_DOUBLE_EQ(varko::jsonGetDouble(array, "0", 9.0), 9.0);
}

TEST(VarkoJson, AddStringCopiesNameAndValue) {
    rapidjson::Document document(rapidjson::kObjectType);
    {
        std::string name = "alias";
        std::string value = "Player0";
        // The document passes itself as the allocator for the copied name and value.
        varko::jsonAddString(document, name.c_str(), value, document);
        // Overwriting both source strings after the call shows the document kept its own copies.
        name.assign(20, '#');
        value.assign(20, '#');
    }
    // Adding the same name again appends a second member instead of replacing the first.
    varko::jsonAddString(document, "alias", "again", document);
    EXPECT_EQ(varko::jsonToString(document), "{\"alias\":\"Player0\",\"alias\":\"again\"}");

    rapidjson::Document array(rapidjson::kArrayType);
    // On an array the call adds nothing and the array stays empty.
    varko::jsonAddString(array, "x", "y", array);
    EXPECT_EQ(varko::jsonToString(array), "[]");
}

}  // namespace
