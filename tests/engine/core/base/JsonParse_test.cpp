#include "engine/core/base/JsonParse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/TestFiles.h"

namespace dk {
namespace {

std::string nestedArrays(unsigned depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string nestedObjects(unsigned depth) {
    std::string text;
    for (unsigned i = 0; i < depth; ++i) text += "{\"a\":";
    text += "1";
    text += std::string(depth, '}');
    return text;
}

JsonParseResult parse(rapidjson::Document& doc, const std::string& text) {
    return parseJson(doc, text.data(), text.size());
}

TEST(JsonParse, NestingUpToTheLimitIsRead) {
    rapidjson::Document doc;
    ASSERT_TRUE(parse(doc, nestedArrays(kMaxJsonDepth)));
    const rapidjson::Value* v = &doc;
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
    const JsonParseResult truncated = parse(doc, "{\"a\": [1, 2");
    EXPECT_FALSE(truncated);
    EXPECT_FALSE(truncated.tooDeep);
    EXPECT_TRUE(doc.IsNull());
    EXPECT_STRNE(truncated.what(), "arrays or objects nested too deeply");

    EXPECT_FALSE(parse(doc, ""));
    EXPECT_FALSE(parseJson(doc, nullptr, 0));
    EXPECT_FALSE(parse(doc, "[NaN]")) << "NaN only with the flag";
    ASSERT_TRUE(parseJson<rapidjson::kParseNanAndInfFlag>(doc, "[NaN, -Infinity]", 16));
    EXPECT_TRUE(std::isnan(doc[0].GetDouble()));
    EXPECT_TRUE(std::isinf(doc[1].GetDouble()));
}

TEST(JsonParse, AStricterLimitCanBeAsked) {
    rapidjson::Document doc;
    const std::string three = nestedArrays(3);
    EXPECT_TRUE(parseJson(doc, three.data(), three.size(), 3));
    EXPECT_FALSE(parseJson(doc, three.data(), three.size(), 2));
}

}  // namespace
}  // namespace dk
