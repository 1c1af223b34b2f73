// The type-1 and type-3 messages as the match controller sends and reads them.
#include "game/flow/XJMessage.h"

#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <memory>
#include <string>

#include "game/flow/XJMessagePlayerAction.h"
#include "game/flow/XJMessageScoreSync.h"

namespace {

// EXPECT rather than ASSERT lets a bad literal be reported while the caller still gets a document.
std::shared_ptr<rapidjson::Document> parse(const char* text) {
    auto document = std::make_shared<rapidjson::Document>();
    document->Parse(text);
    EXPECT_FALSE(document->HasParseError()) << text;
    return document;
}

// The Writer adds no whitespace, so the output can be compared as an exact string, with members in
// the order they were added.
std::string compact(const rapidjson::Document& document) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return buffer.GetString();
}

TEST(XJMessage, TheTypeIsTheIntegerMsg) {
    struct Case {
        const char* text;
        int type;
    };
    // Only an integer msg gives a type. A missing msg, a string or a fraction, or a top-level
    // array, all give 0. 102 is returned as it is.
    for (const Case& c :
         {Case{R"({"msg": 1})", 1}, Case{R"({"msg": 3, "action": {}})", 3}, Case{R"({})", 0},
          Case{R"({"msg": "1"})", 0}, Case{R"({"msg": 1.5})", 0}, Case{R"([1])", 0}, Case{R"({"msg": 102})", 102}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(XJMessage::getType(parse(c.text)), c.type);
    }
    // A null document also gives 0 rather than failing.
    EXPECT_EQ(XJMessage::getType(nullptr), 0);
}

TEST(XJMessagePlayerAction, WritesMsgStateAndActionInThatOrder) {
    XJMessagePlayerAction message;
    message.playerStates = {XJPlayerScoreState{150}, XJPlayerScoreState{75}};
    message.action.releaseX = 0.5f;
    message.action.releaseY = 200.0f;
    message.action.velocityX = 1.25f;
    message.action.velocityY = 4.5f;
    message.action.score = 150;
    message.action.inShots = 3;
    message.action.totalShots = 5;
    EXPECT_EQ(compact(*message.toJson()),
              R"({"msg":1,"state":{"ps":[{"s":150},{"s":75}]},"action":{"tim":false,"brpx":0.5,"brpy":200.0,)"
              R"("bvx":1.25,"bvy":4.5,"sc":150,"ts":5,"is":3}})");

    XJMessagePlayerAction back;
    ASSERT_TRUE(back.fromJson(message.toJson()));
    ASSERT_EQ(back.playerStates.size(), 2u);
    EXPECT_EQ(back.playerStates[1].score, 75);
    EXPECT_EQ(back.action.releaseX, 0.5f);
    EXPECT_EQ(back.action.velocityY, 4.5f);
    EXPECT_EQ(back.action.score, 150);
    EXPECT_EQ(back.action.inShots, 3);
    EXPECT_EQ(back.action.totalShots, 5);
    EXPECT_FALSE(back.action.final);
}

TEST(XJMessagePlayerAction, AbsentMembersKeepOrDefaultAndWrongTypesAreRefused) {
    XJMessagePlayerAction message;
    message.playerStates = {XJPlayerScoreState{10}};
    message.action.final = true;
    message.action.score = 7;

    // Neither "state" nor "action": both untouched, the final flag included.
    ASSERT_TRUE(message.fromJson(parse(R"({"msg": 1})")));
    EXPECT_EQ(message.playerStates.size(), 1u);
    EXPECT_TRUE(message.action.final);
    EXPECT_EQ(message.action.score, 7);

    // An empty "state" empties the list; an "action" with only "sc" reads the rest as 0.
    ASSERT_TRUE(message.fromJson(parse(R"({"msg": 1, "state": {}, "action": {"sc": 20}})")));
    EXPECT_TRUE(message.playerStates.empty());
    EXPECT_EQ(message.action.score, 20);
    EXPECT_EQ(message.action.releaseX, 0.0f);
    EXPECT_EQ(message.action.totalShots, 0);
    EXPECT_TRUE(message.action.final);

    // These are, in order: a state given as an array, an action given as an array, a string score,
    // a string player score and a boolean release x.
    for (const char* text : {R"({"state": [], "action": {}})", R"({"action": []})", R"({"action": {"sc": "many"}})",
                             R"({"state": {"ps": [{"s": "x"}]}})", R"({"action": {"brpx": true}})"}) {
        SCOPED_TRACE(text);
        XJMessagePlayerAction refused;
        refused.action.score = 9;
        refused.playerStates = {XJPlayerScoreState{1}};
        EXPECT_FALSE(refused.fromJson(parse(text)));
        // A refused message leaves the object exactly as it was, with score 9 and one player
        // state, not partly read.
        EXPECT_EQ(refused.action.score, 9);
        EXPECT_EQ(refused.playerStates.size(), 1u);
    }
}

TEST(XJMessageScoreSync, ReadsTheActionAndItsFinalFlag) {
    XJMessageScoreSync message;
    ASSERT_TRUE(message.fromJson(parse(R"({"msg": 3, "action": {"sc": 300, "is": 5, "ts": 9, "tim": true}})")));
    EXPECT_EQ(message.action.score, 300);
    EXPECT_EQ(message.action.inShots, 5);
    EXPECT_EQ(message.action.totalShots, 9);
    EXPECT_TRUE(message.action.final);
    // Writing puts 3 back as the msg type.
    EXPECT_EQ(XJMessage::getType(message.toJson()), 3);

    XJMessageScoreSync back;
    ASSERT_TRUE(back.fromJson(message.toJson()));
    EXPECT_EQ(back.action.score, 300);
    EXPECT_TRUE(back.action.final);

    XJMessageScoreSync untouched;
    untouched.action.score = 4;
    // Without "action", the read succeeds and the score of 4 stays.
    EXPECT_TRUE(untouched.fromJson(parse(R"({"msg": 3})")));
    EXPECT_EQ(untouched.action.score, 4);
    // A fraction in the integer "ts" refuses the whole message, and the score is still 4
    // afterwards.
    EXPECT_FALSE(untouched.fromJson(parse(R"({"msg": 3, "action": {"ts": 1.5}})")));
    EXPECT_EQ(untouched.action.score, 4);
}

}  // namespace
