#include "engine/core/base/JsonParse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/TestFiles.h"

namespace dk {
namespace {

std::string nestedArrays(unsigned depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string nestedObjects(unsigned depth) {
    // Depth 2 gives {"a":{"a":1}}; each level adds one object, and the innermost value is a
    // number, not another container.
    std::string text;
    for (unsigned i = 0; i < depth; ++i) text += "{\"a\":";
    text += "1";
    text += std::string(depth, '}');
    return text;
}

// Passes text.size() as the length, so bytes after an embedded NUL are still part of the input.
JsonParseResult parse(rapidjson::Document& doc, const std::string& text) {
    return parseJson(doc, text.data(), text.size());
}

TEST(JsonParse, NestingUpToTheLimitIsRead) {
    rapidjson::Document doc;
    ASSERT_TRUE(parse(doc, nestedArrays(kMaxJsonDepth)));
    const rapidjson::Value* v = &doc;
    // Follows the first element down until it reaches the empty innermost array; the count then
    // equals the number of nested arrays, which is kMaxJsonDepth for nestedArrays(kMaxJsonDepth).
    unsigned depth = 0;
    while (v->IsArray()) {
        ++depth;
        if (v->Empty()) break;
        v = &(*v)[0];
    }
    EXPECT_EQ(depth, kMaxJsonDepth);

    ASSERT_TRUE(parse(doc, nestedObjects(kMaxJsonDepth)));
    EXPECT_TRUE(doc.IsObject());

    ASSERT_TRUE(parse(doc, R"({"name": "Ann", "shots": [1, 2.5, true, null], "deep": {"x": {"y": []}}})"));
    EXPECT_STREQ(doc["name"].GetString(), "Ann");
    EXPECT_EQ(doc["shots"].Size(), 4u);
    EXPECT_DOUBLE_EQ(doc["shots"][1].GetDouble(), 2.5);
    EXPECT_TRUE(doc["deep"]["x"]["y"].IsArray());
}

TEST(JsonParse, DeeperDocumentsAreMalformed) {
    struct Case {
        const char* what;
        std::string text;
    };
    // In the mixed case, the outer object and its array add two levels on top of kMaxJsonDepth
    // nested objects.
    const Case cases[] = {
        {"arrays one level too deep", nestedArrays(kMaxJsonDepth + 1)},
        {"objects one level too deep", nestedObjects(kMaxJsonDepth + 1)},
        {"mixed", "{\"a\": [" + nestedObjects(kMaxJsonDepth) + "]}"},
        {"a megabyte of brackets", test::deeplyNestedJson()},
        {"a megabyte of brackets, never closed", std::string(1024 * 1024, '[')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rapidjson::Document doc;
        // The document is first given a value, so the null check after the refusal shows the old
        // value was discarded, not kept.
        ASSERT_TRUE(parse(doc, "[1]"));
        const JsonParseResult result = parse(doc, c.text);
        EXPECT_FALSE(result);
        EXPECT_TRUE(result.tooDeep);
        EXPECT_STREQ(result.what(), "arrays or objects nested too deeply");
        EXPECT_TRUE(doc.IsNull()) << "nothing of the refused text is kept";
    }
}

TEST(JsonParse, OtherErrorsKeepRapidJsonsWords) {
    rapidjson::Document doc;
    // A truncated document is refused for another reason: tooDeep stays false and the message
    // differs from the depth message.
    const JsonParseResult truncated = parse(doc, "{\"a\": [1, 2");
    EXPECT_FALSE(truncated);
    EXPECT_FALSE(truncated.tooDeep);
    EXPECT_TRUE(doc.IsNull());
    EXPECT_STRNE(truncated.what(), "arrays or objects nested too deeply");

    EXPECT_FALSE(parse(doc, ""));
    // A null pointer with length 0 is refused like empty text.
    EXPECT_FALSE(parseJson(doc, nullptr, 0));
    EXPECT_FALSE(parse(doc, "[NaN]")) << "NaN only with the flag";
    // 16 is the length of "[NaN, -Infinity]".
    ASSERT_TRUE(parseJson<rapidjson::kParseNanAndInfFlag>(doc, "[NaN, -Infinity]", 16));
    EXPECT_TRUE(std::isnan(doc[0].GetDouble()));
    EXPECT_TRUE(std::isinf(doc[1].GetDouble()));
}

// Full precision reads every number as the correctly rounded double (or the integer) the text
// names, long mantissas with deep exponents included: RapidJSON's own full-precision reader read
// far outside a table on the last of these.
TEST(JsonParse, FullPrecisionReadsEveryNumberExactly) {
    constexpr unsigned kFull = rapidjson::kParseFullPrecisionFlag;
    const std::string text =
        "[33.333333333333336, 1718179200.5, 0.1, 5e-324, 1e-400, 2.2250738585072011e-308, 17, -17, 3000000000, "
        "-3000000000, 18446744073709551615, 18446744073709551616, -9223372036854775808, -0, "
        "33.3333333333333e-336, 33333333333333333333333.3333333333333e-336]";
    rapidjson::Document doc;
    ASSERT_TRUE(parseJson<kFull>(doc, text.data(), text.size()));
    ASSERT_EQ(doc.Size(), 16u);
    // 1e-400 is below the smallest subnormal double and is read as 0.0. Entries from 6 on are
    // compared by their integer kind below.
    const double exact[] = {33.333333333333336, 1718179200.5, 0.1, 5e-324, 0.0, 2.2250738585072011e-308};
    for (unsigned i = 0; i < 6; ++i) {
        ASSERT_TRUE(doc[i].IsDouble()) << i;
        EXPECT_EQ(doc[i].GetDouble(), exact[i]) << i;
    }
    EXPECT_TRUE(doc[6].IsUint() && doc[6].IsInt() && doc[6].GetInt() == 17);
    EXPECT_TRUE(doc[7].IsInt() && doc[7].GetInt() == -17);
    EXPECT_TRUE(doc[8].IsUint() && !doc[8].IsInt() && doc[8].GetUint() == 3000000000u);
    EXPECT_TRUE(doc[9].IsInt64() && !doc[9].IsInt() && doc[9].GetInt64() == -3000000000);
    EXPECT_TRUE(doc[10].IsUint64() && doc[10].GetUint64() == UINT64_MAX);
    // 18446744073709551616 is 2^64, one past UINT64_MAX, so it fits no integer type and becomes a
    // double.
    EXPECT_TRUE(doc[11].IsDouble() && doc[11].GetDouble() == 18446744073709551616.0);
    EXPECT_TRUE(doc[12].IsInt64() && doc[12].GetInt64() == INT64_MIN);
    // -0 is read as the integer 0, not as a negative-zero double.
    EXPECT_TRUE(doc[13].IsInt() && doc[13].GetInt() == 0);
    EXPECT_EQ(doc[14].GetDouble(), std::strtod("33.3333333333333e-336", nullptr));
    EXPECT_EQ(doc[15].GetDouble(), std::strtod("33333333333333333333333.3333333333333e-336", nullptr));

    // Numbers beyond a double are refused as RapidJSON refuses them; NaN still needs its flag.
    for (const std::string& bad :
         std::vector<std::string>{"[1e400]", "[-1e400]", "[" + std::string(400, '9') + "]", "[NaN]"}) {
        SCOPED_TRACE(bad);
        // Each refusal must also leave the document null, as in the depth cases.
        const JsonParseResult result = parseJson<kFull>(doc, bad.data(), bad.size());
        EXPECT_FALSE(result);
        EXPECT_TRUE(doc.IsNull());
    }
    const std::string big = "[1e400]";
    EXPECT_EQ(parseJson<kFull>(doc, big.data(), big.size()).result.Code(), rapidjson::kParseErrorNumberTooBig);
    // 31 is the length of "[NaN, -Infinity, Infinity, 1.5]".
    ASSERT_TRUE(parseJson<kFull | rapidjson::kParseNanAndInfFlag>(doc, "[NaN, -Infinity, Infinity, 1.5]", 31));
    EXPECT_TRUE(std::isnan(doc[0].GetDouble()));
    EXPECT_EQ(doc[1].GetDouble(), -INFINITY);
    EXPECT_EQ(doc[2].GetDouble(), INFINITY);
    EXPECT_EQ(doc[3].GetDouble(), 1.5);
}

// Every byte of the text is read: a NUL byte does not end it, so nothing but whitespace may follow
// the root, whichever flags are asked and whatever kind the root is.
TEST(JsonParse, NothingButWhitespaceFollowsTheRoot) {
    using namespace std::string_literals;
    struct Case {
        std::string text;
        bool read;
    };
    // Each text is checked twice: with no flags and with three flags together, and both must give
    // the same outcome.
    const Case cases[] = {
        {"{\"a\":1}\0garbage"s, false},
        {"123\0"s, false},  // a multi-digit number then NUL
        {"[1]\0"s, false},
        {"\"s\"\0"s, false},
        {"true\0"s, false},
        {"{\"a\":1} \n\0"s, false},
        {"{\"a\":1}\0 "s, false},
        {"{\"a\":1}\0{\"b\":2}"s, false},
        {"\0{\"a\":1}"s, false},
        {"[1]x"s, false},
        {"[1] ]"s, false},
        {"[1][2]"s, false},
        {"123 4"s, false},
        {"{\"a\":1} \t\r\n"s, true},
        {" \n[1]\t"s, true},
        {"123"s, true},
        {"123\n"s, true},
        {"{\"a\":\"\\u0000\"}"s, true},  // an escaped NUL inside a string is text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        rapidjson::Document doc;
        const JsonParseResult plain = parse(doc, c.text);
        EXPECT_EQ(bool(plain), c.read);
        EXPECT_EQ(doc.IsNull(), !c.read);
        constexpr unsigned kFlags =
            rapidjson::kParseFullPrecisionFlag | rapidjson::kParseValidateEncodingFlag | rapidjson::kParseNanAndInfFlag;
        EXPECT_EQ(bool(parseJson<kFlags>(doc, c.text.data(), c.text.size())), c.read);
        // When the text does not start with a NUL, the plain parse reports a root that is not
        // singular, at the NUL's index. For example, "123\0" fails at offset 3. A leading NUL is
        // skipped here because no root comes before it.
        if (!c.read && c.text.find('\0') != std::string::npos && c.text[0] != '\0') {
            EXPECT_EQ(plain.result.Code(), rapidjson::kParseErrorDocumentRootNotSingular);
            EXPECT_EQ(plain.offset(), c.text.find('\0')) << "the NUL is where the text went wrong";
        }
    }
}

// A whole UTF-8 byte-order mark may open the text; any part of one, or one twice, is malformed.
TEST(JsonParse, OnlyAWholeByteOrderMarkIsSkipped) {
    struct Case {
        std::string prefix;
        bool read;
    };
    // Only the exact three-byte mark at the very start is accepted. Part of one, two marks, or one
    // after a space is refused.
    const Case cases[] = {
        {"", true},
        {"\xEF\xBB\xBF", true},
        {"\xEF", false},
        {"\xEF\xBB", false},  // JSONTestSuite's n_structure_incomplete_UTF8_BOM
        {"\xBB", false},
        {"\xBB\xBF", false},
        {"\xBF", false},
        {"\xEF\xBF", false},
        {"\xEF\xBB\xBF\xEF\xBB\xBF", false},
        {" \xEF\xBB\xBF", false},
    };
    // Each prefix is tried before an object, an array, an empty object and a bare number, both
    // without flags and with two flags.
    for (const std::string root : {"{\"a\":1}", "[1]", "{}", "7"}) {
        for (const Case& c : cases) {
            const std::string text = c.prefix + root;
            SCOPED_TRACE(testing::PrintToString(text));
            rapidjson::Document doc;
            EXPECT_EQ(bool(parse(doc, text)), c.read);
            constexpr unsigned kFlags = rapidjson::kParseFullPrecisionFlag | rapidjson::kParseValidateEncodingFlag;
            EXPECT_EQ(bool(parseJson<kFlags>(doc, text.data(), text.size())), c.read);
            EXPECT_EQ(doc.IsNull(), !c.read);
        }
    }
    // Offsets count the mark's bytes.
    rapidjson::Document doc;
    // The mark takes offsets 0 to 2, "[1," takes 3 to 5, and the misplaced ']' sits at 6.
    const JsonParseResult result = parse(doc, "\xEF\xBB\xBF[1,]");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.offset(), 6u);
}

TEST(JsonParse, AStricterLimitCanBeAsked) {
    rapidjson::Document doc;
    const std::string three = nestedArrays(3);
    // The fourth argument is the deepest nesting accepted. Three nested arrays pass with a limit
    // of 3 and are refused with 2.
    EXPECT_TRUE(parseJson(doc, three.data(), three.size(), 3));
    EXPECT_FALSE(parseJson(doc, three.data(), three.size(), 2));
}

}  // namespace
}  // namespace dk
