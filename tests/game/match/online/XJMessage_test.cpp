// The online messages: their JSON forms, the defaults of absent members, and what a member of the
// wrong type does.
#include "game/match/online/XJMessage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/match/online/PWMessagePlayAgain.h"
#include "game/match/online/XJMessageHandshake.h"
#include "game/match/online/XJMessagePlayerAction.h"
#include "game/match/online/XJMessageScoreSync.h"
#include "varko/utils/Json.h"

namespace {

// Built with createDocument so that the parsed document uses the same allocator setup as the
// messages; a parse error fails the test but the document is still returned.
std::shared_ptr<rapidjson::Document> parse(const char* text) {
    auto document = XJMessage::createDocument();
    document->Parse(text);
    EXPECT_FALSE(document->HasParseError()) << text;
    return document;
}

// Single-line text, so that expected output can be compared exactly, member order included.
std::string compact(const std::shared_ptr<rapidjson::Document>& document) { return varko::jsonToString(*document); }

// Names in document order, used to check the order in which members are written.
std::vector<std::string> memberNames(const rapidjson::Value& object) {
    std::vector<std::string> names;
    for (const auto& member : object.GetObject()) names.emplace_back(member.name.GetString());
    return names;
}

// The ball is set because a player without one is left out of a handshake's text.
std::shared_ptr<XJPlayerModel> playerWithBall(const std::string& id) {
    auto player = std::make_shared<XJPlayerModel>();
    player->playerId = id;
    player->alias = "Ann";
    player->level = 2;
    player->ball = std::make_shared<XJBodyModel>();
    return player;
}

TEST(XJMessage, TheTypeIsTheIntegerMsg) {
    struct Case {
        const char* text;
        int type;
    };
    // getType counts "msg" only when it holds an integer; a string, a double, a missing member or
    // a non-object all give 0.
    for (const Case& c :
         {Case{R"({"msg": 1})", 1}, Case{R"({"msg": 3, "action": {}})", 3}, Case{R"({})", 0},
          Case{R"({"msg": "1"})", 0}, Case{R"({"msg": 1.5})", 0}, Case{R"([1])", 0}, Case{R"({"msg": 102})", 102}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(XJMessage::getType(parse(c.text)), c.type);
    }
    // A null document also gives 0.
    EXPECT_EQ(XJMessage::getType(nullptr), 0);
}

TEST(XJMessage, OnlyTheFiveKindsAreKnown) {
    // Exactly these five types are known, and their neighbours are not.
    for (int type : {1, 3, 100, 101, 102}) EXPECT_TRUE(XJMessage::isKnownType(type)) << type;
    for (int type : {0, 2, 4, 99, 103, -1}) EXPECT_FALSE(XJMessage::isKnownType(type)) << type;
}

TEST(XJMessage, DocumentsGrowInSmallChunks) {
    XJMessagePlayerAction message;
    const auto document = message.toJson();
    // A few 1024-byte chunks, not RapidJSON's default 64 KiB one.
    const std::size_t capacity = document->GetAllocator().Capacity();
    EXPECT_GT(capacity, 0u);
    // The allocator's capacity is a whole number of chunks and no more than four of them.
    EXPECT_EQ(capacity % XJMessage::kPoolChunkBytes, 0u);
    EXPECT_LE(capacity, 4 * XJMessage::kPoolChunkBytes);
    EXPECT_EQ(XJMessage::getType(document), 1);
}

// --- type 1 and type 3 -------------------------------------------------------------------------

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
    // Within "action", "tim" is written first and "ts" comes before "is"; whole floats keep a
    // ".0", as in "brpy":200.0.
    EXPECT_EQ(compact(message.toJson()),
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

TEST(XJMessagePlayerAction, FloatsTravelAsTheNearestDoubleAndComeBackEqual) {
    XJMessagePlayerAction message;
    message.action.releaseX = 0.1f;
    message.action.velocityY = -7.3f;
    const auto document = message.toJson();
    // The float is widened to a double, so 0.1f is written as 0.10000000149011612 rather than 0.1;
    // narrowing it back on read gives the same float.
    EXPECT_EQ((*document)["action"]["brpx"].GetDouble(), static_cast<double>(0.1f));
    EXPECT_NE(compact(document).find(R"("brpx":0.10000000149011612)"), std::string::npos) << compact(document);

    // Through the text, as the peer reads it.
    XJMessagePlayerAction back;
    ASSERT_TRUE(back.fromJson(parse(compact(document).c_str())));
    EXPECT_EQ(back.action.releaseX, 0.1f);
    EXPECT_EQ(back.action.velocityY, -7.3f);
}

TEST(XJMessagePlayerAction, AbsentMembersKeepOrDefaultAndWrongTypesAreRefused) {
    XJMessagePlayerAction message;
    message.playerStates = {XJPlayerScoreState{10}};
    message.action.final = true;
    message.action.score = 7;
    message.action.releaseX = 3.0f;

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
    EXPECT_EQ(message.action.velocityY, 0.0f);
    EXPECT_EQ(message.action.totalShots, 0);
    EXPECT_EQ(message.action.inShots, 0);
    // The numbers that "action" leaves out go back to 0, but the final flag keeps its old value
    // when "tim" is absent.
    EXPECT_TRUE(message.action.final);

    // Each text holds a container of the wrong kind, a member of the wrong type, an "sc" outside
    // the int range or a top-level array; a refusal must leave both the score and the list as they
    // were.
    for (const char* text : {R"({"state": [], "action": {}})", R"({"action": []})", R"({"action": {"sc": "many"}})",
                             R"({"state": {"ps": [{"s": "x"}]}})", R"({"action": {"brpx": true}})",
                             R"({"action": {"tim": 1}})", R"({"action": {"sc": 1e12}})", R"([])"}) {
        SCOPED_TRACE(text);
        XJMessagePlayerAction refused;
        refused.action.score = 9;
        refused.playerStates = {XJPlayerScoreState{1}};
        EXPECT_FALSE(refused.fromJson(parse(text)));
        EXPECT_EQ(refused.action.score, 9);
        EXPECT_EQ(refused.playerStates.size(), 1u);
    }
    // A null document is refused.
    EXPECT_FALSE(message.fromJson(nullptr));
}

TEST(XJMessageScoreSync, ReadsTheActionAndItsFinalFlag) {
    XJMessageScoreSync message;
    ASSERT_TRUE(message.fromJson(parse(R"({"msg": 3, "action": {"sc": 300, "is": 5, "ts": 9, "tim": true}})")));
    EXPECT_EQ(message.action.score, 300);
    EXPECT_EQ(message.action.inShots, 5);
    EXPECT_EQ(message.action.totalShots, 9);
    EXPECT_TRUE(message.action.final);
    // A score sync has no "state" member, and its release and velocity fields are written as
    // zeros.
    EXPECT_EQ(compact(message.toJson()),
              R"({"msg":3,"action":{"tim":true,"brpx":0.0,"brpy":0.0,"bvx":0.0,"bvy":0.0,"sc":300,"ts":9,"is":5}})");

    XJMessageScoreSync back;
    ASSERT_TRUE(back.fromJson(message.toJson()));
    EXPECT_EQ(back.action.score, 300);
    EXPECT_TRUE(back.action.final);

    XJMessageScoreSync untouched;
    untouched.action.score = 4;
    // A missing "action" is accepted and leaves the action as it was.
    EXPECT_TRUE(untouched.fromJson(parse(R"({"msg": 3})")));
    EXPECT_EQ(untouched.action.score, 4);
    // A non-integer "ts" is refused, and so is an "action" that is not an object; the score stays
    // 4 after both refusals.
    EXPECT_FALSE(untouched.fromJson(parse(R"({"msg": 3, "action": {"ts": 1.5}})")));
    EXPECT_FALSE(untouched.fromJson(parse(R"({"msg": 3, "action": "all"})")));
    EXPECT_EQ(untouched.action.score, 4);
}

// --- type 100 ----------------------------------------------------------------------------------

TEST(XJMessageHandshake, ANewHandshakeHoldsItsDefaults) {
    // A new handshake starts with version 1, b 25 and no player.
    XJMessageHandshake handshake;
    EXPECT_EQ(handshake.type, 100);
    EXPECT_EQ(handshake.random1, 0);
    EXPECT_EQ(handshake.random2, 0);
    EXPECT_EQ(handshake.version, 1);
    EXPECT_FALSE(handshake.invited);
    EXPECT_EQ(handshake.player, nullptr);
    EXPECT_EQ(handshake.b, 25);
    EXPECT_EQ(handshake.et, 0);
}

TEST(XJMessageHandshake, TheTextBeginsWithTheIntegersThenModelThenPlayer) {
    XJMessageHandshake handshake;
    handshake.random1 = 4711;
    handshake.random2 = 100000;
    handshake.et = 3;
    handshake.invited = true;
    handshake.model.ptm = 100.0f;
    handshake.player = playerWithBall("G:1");
    const auto document = handshake.toJson();
    // "b" and "inv" are written after "et", and "model" comes before "player".
    EXPECT_EQ(memberNames(*document),
              (std::vector<std::string>{"msg", "r1", "r2", "v", "et", "b", "inv", "model", "player"}));
    // rfind with position 0 only matches at the start, so this checks that the text begins with
    // the expected prefix.
    EXPECT_EQ(
        compact(document).rfind(R"({"msg":100,"r1":4711,"r2":100000,"v":1,"et":3,"b":25,"inv":true,"model":{)", 0), 0u)
        << compact(document);

    XJMessageHandshake back;
    ASSERT_TRUE(back.fromJson(parse(compact(document).c_str())));
    EXPECT_EQ(back.random1, 4711);
    EXPECT_EQ(back.random2, 100000);
    EXPECT_EQ(back.et, 3);
    EXPECT_TRUE(back.invited);
    EXPECT_EQ(back.model.ptm, 100.0f);
    ASSERT_NE(back.player, nullptr);
    EXPECT_EQ(back.player->playerId, "G:1");
    EXPECT_EQ(back.player->alias, "Ann");
    EXPECT_EQ(back.player->level, 2);
}

TEST(XJMessageHandshake, WithoutAPlayerNoPlayerIsWrittenOrRead) {
    XJMessageHandshake handshake;
    EXPECT_FALSE(handshake.toJson()->HasMember("player"));
    // A player that cannot be written (no ball) is left out rather than written half.
    handshake.player = std::make_shared<XJPlayerModel>();
    EXPECT_FALSE(handshake.toJson()->HasMember("player"));

    XJMessageHandshake read;
    ASSERT_TRUE(read.fromJson(parse(R"({"msg": 100, "r1": 5})")));
    EXPECT_EQ(read.player, nullptr);
    EXPECT_EQ(read.random1, 5);
    EXPECT_FALSE(read.toJson()->HasMember("player"));

    // A present player replaces the one held, as a new record.
    const auto before = playerWithBall("old");
    read.player = before;
    ASSERT_TRUE(read.fromJson(handshake.toJson()));
    EXPECT_EQ(read.player, before);
    XJMessageHandshake other;
    other.player = playerWithBall("new");
    // A present player is read into a new object, so the one held before is neither reused nor
    // changed.
    ASSERT_TRUE(read.fromJson(other.toJson()));
    ASSERT_NE(read.player, nullptr);
    EXPECT_NE(read.player, before);
    EXPECT_EQ(read.player->playerId, "new");
    EXPECT_EQ(before->playerId, "old");
}

TEST(XJMessageHandshake, AbsentAndOddMembersReadAsTheirDefaults) {
    struct Case {
        const char* text;
        int version;
        int b;
        bool invited;
    };
    // Unlike the other integers, "v", "b" and "inv" fall back to 1, 25 and false when they are
    // absent or of the wrong type. "b": 7.9 is cut to 7, and 1e30, which no int can hold, gives
    // 25.
    for (const Case& c : {
             Case{R"({"msg": 100})", 1, 25, false},
             Case{R"({"msg": 100, "v": 2, "b": 30, "inv": true})", 2, 30, true},
             Case{R"({"msg": 100, "b": "x", "inv": 1})", 1, 25, false},
             Case{R"({"msg": 100, "b": null, "inv": "true"})", 1, 25, false},
             Case{R"({"msg": 100, "b": 7.9})", 1, 7, false},
             Case{R"({"msg": 100, "b": 1e30})", 1, 25, false},
         }) {
        SCOPED_TRACE(c.text);
        XJMessageHandshake handshake;
        // These are preset to other values so that the defaults shown must come from reading, not
        // from construction.
        handshake.b = 99;
        handshake.invited = true;
        ASSERT_TRUE(handshake.fromJson(parse(c.text)));
        EXPECT_EQ(handshake.version, c.version);
        EXPECT_EQ(handshake.b, c.b);
        EXPECT_EQ(handshake.invited, c.invited);
    }

    // The other integers keep what they held when absent.
    XJMessageHandshake kept;
    kept.random1 = 11;
    kept.random2 = 12;
    kept.et = 13;
    // A missing "model" leaves the model's fields unchanged too.
    kept.model.timestep = 0.01f;
    ASSERT_TRUE(kept.fromJson(parse(R"({"msg": 100})")));
    EXPECT_EQ(kept.random1, 11);
    EXPECT_EQ(kept.random2, 12);
    EXPECT_EQ(kept.et, 13);
    EXPECT_EQ(kept.model.timestep, 0.01f);
}

TEST(XJMessageHandshake, AMemberOfTheWrongTypeLeavesTheHandshakeUnchanged) {
    // In the last text "r1": 1 is valid, but the bad "l" refuses the whole message, so even r1
    // stays 3; a refusal is all or nothing.
    for (const char* text : {
             R"({"msg": 100, "r1": "5"})",
             R"({"msg": 100, "r2": 2.5})",
             R"({"msg": 100, "v": true})",
             R"({"msg": 100, "et": []})",
             R"({"msg": 100, "model": []})",
             R"({"msg": 100, "model": {"ptm": "big"}})",
             R"({"msg": 100, "player": "me"})",
             R"({"msg": 100, "player": {"pid": 5, "pal": "x"}})",
             R"({"msg": 100, "player": {"pal": "no id"}})",
             R"({"msg": 100, "r1": 1, "player": {"pid": "p", "pal": "x", "l": "high"}})",
         }) {
        SCOPED_TRACE(text);
        XJMessageHandshake handshake;
        handshake.random1 = 3;
        handshake.b = 40;
        handshake.model.ptm = 50.0f;
        const auto player = playerWithBall("kept");
        handshake.player = player;
        // The written text serves as a snapshot of every written field, to compare against after
        // the refusal.
        const std::string before = compact(handshake.toJson());
        EXPECT_FALSE(handshake.fromJson(parse(text)));
        EXPECT_EQ(handshake.player, player);
        EXPECT_EQ(compact(handshake.toJson()), before);
    }
}

TEST(XJMessageHandshake, SetEtOverwritesInPlaceOrAppends) {
    XJMessageHandshake handshake;
    handshake.et = 9;
    auto document = handshake.toJson();
    // An existing "et" is overwritten in its place, fifth in order, without adding a member; eight
    // members remain because there is no player.
    setHandshakeEt(0, document);
    EXPECT_EQ(memberNames(*document)[4], "et");
    EXPECT_EQ((*document)["et"].GetInt(), 0);
    EXPECT_EQ(memberNames(*document).size(), 8u);

    auto bare = parse(R"({"msg": 100, "r1": 1})");
    // With no "et" present, the value is appended as the last member.
    setHandshakeEt(6, bare);
    EXPECT_EQ(compact(bare), R"({"msg":100,"r1":1,"et":6})");

    // A null document or a non-object is left untouched.
    setHandshakeEt(1, nullptr);
    auto array = parse("[]");
    setHandshakeEt(1, array);
    EXPECT_EQ(compact(array), "[]");
}

// --- type 101 ----------------------------------------------------------------------------------

TEST(PWMessagePlayAgain, IsTheBareTypeAndIgnoresEveryMember) {
    PWMessagePlayAgain message;
    // Play-again writes only the type, and fromJson accepts any other members without reading
    // them.
    EXPECT_EQ(compact(message.toJson()), R"({"msg":101})");
    EXPECT_TRUE(message.fromJson(parse(R"({"msg": 101, "action": [], "x": {"y": 1}})")));
    EXPECT_EQ(message.type, 101);
}

}  // namespace
