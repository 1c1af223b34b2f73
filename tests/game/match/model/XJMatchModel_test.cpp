// The JSON forms of the match model, player, throw and player states: what they write, what an
// absent member reads as, and that a malformed document is refused without touching the record.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/core/base/JsonParse.h"
#include "game/match/model/XJMatchModel.h"
#include "game/match/model/XJPlayerAction.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/model/XJPlayerScoreState.h"
#include "game/match/world/XJGameContext.h"

namespace {

template <class T>
std::string write(const T& record) {
    // write serializes any record with a toJson(value, allocator) member into a fresh object
    // document and returns compact text. Tests compare whole strings against it, so member order
    // and number form (1.0 rather than 1) matter.
    rapidjson::Document doc(rapidjson::kObjectType);
    record.toJson(doc, doc.GetAllocator());
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    doc.Accept(writer);
    return buffer.GetString();
}

// A failed parse is reported as a test failure that names the text. The document is still
// returned, so the caller's own assertions run and show what the reader makes of it.
rapidjson::Document parse(const std::string& text) {
    rapidjson::Document doc;
    EXPECT_TRUE(dk::parseJson(doc, text.data(), text.size())) << text;
    return doc;
}

TEST(XJMatchModel, DefaultModelWritesTheHandshakeForm) {
    XJMatchModel model;
    rapidjson::Document doc(rapidjson::kObjectType);
    model.toJson(doc, doc.GetAllocator());
    const char* order[] = {"maxSimulation", "timestep", "ptm",   "definitions", "bodies", "sBodies",
                           "kBodies",       "sensors",  "edges", "forces",      "field"};
    // The member count is asserted first so that i in the loop below stays within the eleven names
    // of order.
    ASSERT_EQ(doc.MemberCount(), 11u);
    int i = 0;
    // Names are checked by position: a member added, dropped or moved in toJson fails here even if
    // its value is right.
    for (const auto& m : doc.GetObject()) EXPECT_STREQ(m.name.GetString(), order[i++]);
    EXPECT_EQ(doc["maxSimulation"].GetDouble(), 10.0);
    // The float 0.02 widened to double, not the double 0.02.
    EXPECT_EQ(doc["timestep"].GetDouble(), 0.019999999552965164);
    EXPECT_EQ(doc["ptm"].GetDouble(), 113.0);
    EXPECT_TRUE(doc["definitions"].IsObject());
    EXPECT_TRUE(doc["definitions"].ObjectEmpty());
    for (const char* list : {"bodies", "sBodies", "kBodies", "sensors", "edges", "forces"}) {
        EXPECT_TRUE(doc[list].IsArray() && doc[list].Empty()) << list;
    }
    const auto& field = doc["field"];
    // The default field leaves out "cfo" and writes eleven members. Among them, maTime 90 and
    // miCan -1 are written as they stand.
    EXPECT_FALSE(field.HasMember("cfo"));
    EXPECT_EQ(field.MemberCount(), 11u);
    EXPECT_EQ(field["gravity"].GetDouble(), static_cast<double>(-9.8f));
    EXPECT_EQ(field["maTime"].GetInt(), 90);
    EXPECT_EQ(field["miCan"].GetInt(), -1);
    // The text survives a parse: what a peer reads is the same float.
    XJMatchModel back;
    auto again = parse(write(model));
    ASSERT_TRUE(back.fromJson(again));
    // Exact float equality holds because the double written from the float 0.02f parses back to
    // that same float.
    EXPECT_EQ(back.timestep, 0.02f);
    EXPECT_EQ(back.field.gravity, -9.8f);
}

// The definitions come out sorted by key ("field" < "fieldBkgImg" < "gravity"), not in the order
// they were inserted (gravity, field, fieldBkgImg).
TEST(XJMatchModel, DefinitionsAreWrittenInKeyOrder) {
    XJMatchModel model;
    model.definitions["gravity"] = "-9.800000";
    model.definitions["field"] = "classic";
    model.definitions["fieldBkgImg"] = "fld.png";
    EXPECT_NE(write(model).find("\"definitions\":{\"field\":\"classic\",\"fieldBkgImg\":\"fld.png\","
                                "\"gravity\":\"-9.800000\"}"),
              std::string::npos);
}

// sent carries one entry in each of bodies, obstacles, edges and forces, plus field flags. Equal
// text from write(received) and write(sent) proves every written member survives the trip.
TEST(XJMatchModel, RoundTripKeepsEveryCarriedValueAndTheUncarriedOnes) {
    XJMatchModel sent;
    sent.timestep = 0.03f;
    sent.ptm = 100.0f;
    sent.definitions["field"] = "street";
    auto ball = std::make_shared<XJBodyModel>();
    ball->key = "ball";
    ball->dfValue = 2.5f;
    ball->shape.radius = 19.0f;
    sent.bodies.push_back(ball);
    XJObstacleModel wall;
    wall.key = "w1";
    wall.image = "obs_wall.png";
    wall.kind = 3;
    wall.isMoving = true;
    wall.finalX = 40.0f;
    wall.finalY = -4.0f;
    wall.iA = true;
    wall.shape.vertices = {{0, 0}, {10, 0}, {10, 10}};
    sent.obstacles.push_back(wall);
    XJEdgeModel edge;
    edge.key = "EGround";
    edge.l = true;
    edge.friction = 0.3f;
    edge.points = {{0, 0}, {1500, 0}};
    sent.edges.push_back(edge);
    XJForceModel force;
    force.key = "storm";
    force.forceX = 10.0f;
    force.kill = true;
    force.shape.width = 100.0f;
    force.shape.height = 50.0f;
    sent.forces.push_back(force);
    sent.field.key = "street";
    sent.field.type = 1;
    sent.field.changingForces = true;

    // received starts with values the text never carries. If the read reset them to defaults, the
    // checks at the end would catch it.
    XJMatchModel received;
    received.mode = XJMatchMode::onlineSubstitute;
    received.tutorial = true;
    received.field.fileName = "mine.json";
    received.field.spawnIndex = 3;
    auto doc = parse(write(sent));
    ASSERT_TRUE(received.fromJson(doc));
    EXPECT_EQ(write(received), write(sent));
    EXPECT_EQ(received.bodies[0]->dfValue, 2.5f);
    EXPECT_TRUE(received.obstacles[0].iA);
    EXPECT_TRUE(received.edges[0].l);
    EXPECT_TRUE(received.field.changingForces);
    // Never carried: the receiving model keeps its own.
    EXPECT_EQ(received.mode, XJMatchMode::onlineSubstitute);
    EXPECT_TRUE(received.tutorial);
    EXPECT_EQ(received.field.fileName, "mine.json");
    EXPECT_EQ(received.field.spawnIndex, 3);
}

TEST(XJMatchModel, AbsentFieldKeepsTheFieldButAbsentListsEmptyTheirs) {
    // An absent "field" member leaves model.field as it was, while an absent list (sensors here)
    // is emptied. Changes to fromJson must keep both behaviours.
    XJMatchModel model;
    model.field.key = "mine";
    model.sensors.push_back(XJSensorModel{});
    auto doc = parse("{\"ptm\": 100}");
    ASSERT_TRUE(model.fromJson(doc));
    EXPECT_EQ(model.field.key, "mine");
    EXPECT_TRUE(model.sensors.empty());
    // Read always: an absent number is 0, not the default.
    EXPECT_EQ(model.timestep, 0.0f);
    EXPECT_EQ(model.ptm, 100.0f);
}

TEST(XJFieldModel, AbsentMembersReadZeroNotTheDefaults) {
    // Each field member is read whether present or not, so missing ones become 0 or false rather
    // than the constructor defaults (gravity -9.8, maTime 90). key, fType and img are supplied
    // because a field without "key" is refused.
    XJFieldModel field;
    auto doc = parse("{\"key\": \"k\", \"fType\": 2, \"img\": \"i.png\"}");
    ASSERT_TRUE(field.fromJson(doc));
    EXPECT_EQ(field.type, 2);
    EXPECT_EQ(field.gravity, 0.0f);
    EXPECT_EQ(field.ballLifeTime, 0.0f);
    for (int v :
         {field.minBaskets, field.maxAttempts, field.ballsPerAttempt, field.maxTime, field.minScore, field.bonusTime}) {
        EXPECT_EQ(v, 0);
    }
    EXPECT_FALSE(field.changingForces);
}

TEST(XJEdgeModel, ZeroEdgeWritesOnlyKeyAndPointsAndReadsBackTheSame) {
    // With its flags false and numbers zero, the edge writes only "key" and "p". The points are
    // flattened to x,y pairs, so two points give four numbers.
    XJEdgeModel edge;
    edge.key = "EBackboard";
    edge.points = {{1, 2}, {3, 4}};
    EXPECT_EQ(write(edge), "{\"key\":\"EBackboard\",\"p\":[1.0,2.0,3.0,4.0]}");
    XJEdgeModel back;
    back.restitution = 0.7f;  // "rest" is read only when present
    auto doc = parse(write(edge));
    ASSERT_TRUE(back.fromJson(doc));
    EXPECT_EQ(back.key, edge.key);
    EXPECT_EQ(back.points.size(), 2u);
    EXPECT_EQ(back.points[1].y, 4.0f);
    EXPECT_FALSE(back.l);
    EXPECT_FALSE(back.r);
    EXPECT_EQ(back.restitution, 0.7f);
}

TEST(XJShapeModel, WritesTheFirstSetFormOnly) {
    // A shape writes one form by precedence: a nonzero radius gives "cr", else non-empty vertices
    // give "v", else the box. In the third case width 0 and height 5 still write the box, and all
    // zeros write nothing.
    struct Case {
        float radius;
        std::vector<dk::Vec2> vertices;
        float width, height;
        const char* json;
    };
    const Case cases[] = {
        {5, {{1, 1}}, 3, 3, "{\"cr\":5.0}"},
        {0, {{1, 2}}, 3, 3, "{\"v\":[1.0,2.0]}"},
        {0, {}, 0, 5, "{\"bw\":0.0,\"bh\":5.0}"},
        {0, {}, 0, 0, "{}"},
    };
    for (const auto& c : cases) {
        XJShapeModel s;
        s.radius = c.radius;
        s.vertices = c.vertices;
        s.width = c.width;
        s.height = c.height;
        EXPECT_EQ(write(s), c.json);
    }
}

TEST(XJShapeModel, ReadsByPrecedenceAndDropsAnOddLastNumber) {
    // Reading follows the same precedence: "cr" beats "v", and "v" beats the box. The box needs
    // both "bw" and "bh", so "bw" alone leaves both 0. Five numbers in "v" give two points, and
    // the fifth is dropped.
    struct Case {
        const char* json;
        float radius;
        std::size_t points;
        float width, height;
    };
    const Case cases[] = {
        {"{\"v\": [1, 2, 3, 4, 5]}", 0, 2, 0, 0},
        {"{\"cr\": 7, \"v\": [1, 2, 3, 4]}", 7, 0, 0, 0},
        {"{\"v\": [1, 2], \"bw\": 3, \"bh\": 4}", 0, 1, 0, 0},
        {"{\"bw\": 3, \"bh\": 4}", 0, 0, 3, 4},
        {"{\"bw\": 3}", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        XJShapeModel s;
        auto doc = parse(c.json);
        ASSERT_TRUE(s.fromJson(doc)) << c.json;
        EXPECT_EQ(s.radius, c.radius) << c.json;
        EXPECT_EQ(s.vertices.size(), c.points) << c.json;
        EXPECT_EQ(s.width, c.width) << c.json;
        EXPECT_EQ(s.height, c.height) << c.json;
    }
    XJShapeModel five;
    auto doc = parse("{\"v\": [1, 2, 3, 4, 5]}");
    ASSERT_TRUE(five.fromJson(doc));
    // The second point is (3, 4), which shows pairs are taken in order from the start of the
    // array.
    EXPECT_EQ(five.vertices[1].x, 3.0f);
    EXPECT_EQ(five.vertices[1].y, 4.0f);
}

TEST(XJPlayerModel, LevelComesFromLAndCoiAloneReadsZero) {
    // level starts at 9, so each case shows the reader always overwrites it. It is taken only from
    // "l", "coi" plays no part, and a missing "l" reads as 0.
    struct Case {
        const char* json;
        int level;
    };
    const Case cases[] = {
        {"{\"pid\": \"a\", \"pal\": \"b\", \"coi\": 7}", 0},
        {"{\"pid\": \"a\", \"pal\": \"b\", \"coi\": 7, \"l\": 3}", 3},
        {"{\"pid\": \"a\", \"pal\": \"b\", \"l\": 4}", 4},
    };
    for (const auto& c : cases) {
        XJPlayerModel p;
        p.level = 9;
        auto doc = parse(c.json);
        ASSERT_TRUE(p.fromJson(doc)) << c.json;
        EXPECT_EQ(p.level, c.level) << c.json;
        // Without "bModel" the reader still allocates a ball, so ball is never null after a
        // successful read.
        ASSERT_NE(p.ball, nullptr);
        EXPECT_EQ(p.ball->dfValue, 0.0f);  // no "bModel": a fresh ball with the defaults
    }
}

// toJson refuses a player with no ball: it returns false and writes nothing. With a ball, "score"
// is not written, so q.score reads 0 although p.score was 44.
TEST(XJPlayerModel, RoundTripAndWriterNeedsABall) {
    XJPlayerModel p;
    rapidjson::Document doc(rapidjson::kObjectType);
    EXPECT_FALSE(p.toJson(doc, doc.GetAllocator()));
    EXPECT_TRUE(doc.ObjectEmpty());

    p.playerId = "G:1";
    p.alias = "Ann";
    p.level = 2;
    p.inShots = 5;
    p.totalShots = 9;
    p.swishes = 1;
    p.score = 44;
    p.ball = std::make_shared<XJBodyModel>();
    p.ball->image = "ball8.png";
    ASSERT_TRUE(p.toJson(doc, doc.GetAllocator()));
    EXPECT_FALSE(doc.HasMember("score"));
    XJPlayerModel q;
    ASSERT_TRUE(q.fromJson(doc));
    EXPECT_EQ(q.playerId, "G:1");
    EXPECT_EQ(q.alias, "Ann");
    EXPECT_EQ(q.level, 2);
    EXPECT_EQ(q.inShots, 5);
    EXPECT_EQ(q.totalShots, 9);
    EXPECT_EQ(q.swishes, 1);
    EXPECT_EQ(q.score, 0);
    EXPECT_EQ(q.ball->image, "ball8.png");
}

TEST(XJPlayerModel, AliasIsCutOnACodePointAndLosesControlAndFormatCharacters) {
    // cleanAlias drops control and format characters and any incomplete trailing UTF-8 sequence,
    // then keeps at most 32 bytes without splitting a code point. For example, 30 'a' plus the
    // two-byte é ends at byte 32 and stays, while the "b" after it is cut.
    struct Case {
        std::string in;
        std::string out;
    };
    const std::string e = "\xC3\xA9";  // é, two bytes
    const Case cases[] = {
        {"Ann\n\tBob\x7F", "AnnBob"},
        {std::string(31, 'a') + e, std::string(31, 'a')},  // é would end at byte 33
        {std::string(30, 'a') + e + "b", std::string(30, 'a') + e},
        {"a\xC3", "a"},  // truncated sequence
        {"a\xC2\x85"
         "b",
         "ab"},  // C1 control
        {std::string(40, 'x'), std::string(32, 'x')},
        // Format characters draw nothing but reverse or hide what follows.
        {"Ann\xE2\x80\xAEtfel", "Anntfel"},  // right-to-left override
        {"A\xE2\x80\x8Bn\xE2\x80\x8Dn", "Ann"},  // zero-width space and joiner
        {"\xE2\x81\xA6x\xE2\x81\xA9\xE2\x80\x8F", "x"},  // isolates and a right-to-left mark
        {"\xEF\xBB\xBF\xC2\xAD"
         "Bo\xF3\xA0\x80\x81",
         "Bo"},  // byte-order mark, soft hyphen, a tag
        {"\xD8\xA7\xD9\x84", "\xD8\xA7\xD9\x84"},  // Arabic letters stay
    };
    for (const auto& c : cases) EXPECT_EQ(XJPlayerModel::cleanAlias(c.in), c.out) << c.in;
}

TEST(XJPlayerAction, WritesInOrderAndKeepsFinalWithoutTim) {
    // Members are written in a fixed order and zeros are still written (brpy 0.0). On reading,
    // "tim" is applied only when present: final stays true after {"sc": 8} and turns false only
    // with "tim": false.
    XJPlayerAction a;
    a.final = true;
    a.releaseX = 1.5f;
    a.velocityY = -2.0f;
    a.score = 3;
    a.totalShots = 4;
    a.inShots = 2;
    EXPECT_EQ(write(a), "{\"tim\":true,\"brpx\":1.5,\"brpy\":0.0,\"bvx\":0.0,\"bvy\":-2.0,\"sc\":3,\"ts\":4,\"is\":2}");
    XJPlayerAction b;
    b.final = true;
    auto doc = parse("{\"sc\": 8}");
    ASSERT_TRUE(b.fromJson(doc));
    EXPECT_TRUE(b.final);
    EXPECT_EQ(b.score, 8);
    auto doc2 = parse("{\"tim\": false}");
    ASSERT_TRUE(b.fromJson(doc2));
    EXPECT_FALSE(b.final);
}

TEST(XJPlayerScoreState, ListRoundTripAndNonObjectEntriesReadZero) {
    // The list goes under "ps". readPlayerStates replaces the whole vector, so the stale {99}
    // entry disappears and the size follows the document. A non-object entry and an object without
    // "s" both read as score 0.
    std::vector<XJPlayerScoreState> list{{12}, {30}};
    rapidjson::Document doc(rapidjson::kObjectType);
    writePlayerStates(list, doc, doc.GetAllocator());
    std::vector<XJPlayerScoreState> back{{99}};
    ASSERT_TRUE(readPlayerStates(back, doc));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].score, 30);
    auto odd = parse("{\"ps\": [1, {}, {\"s\": 5}]}");
    ASSERT_TRUE(readPlayerStates(back, odd));
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].score, 0);
    EXPECT_EQ(back[1].score, 0);
    EXPECT_EQ(back[2].score, 5);
}

TEST(XJGameContext, WinnerNeedsAStrictLead) {
    // getWinner needs a strict lead over at least one other player. In {120, 50, 120} the top
    // score is shared, so there is no winner. A lone player, an empty list and a 0-0 tie also give
    // nullptr.
    struct Case {
        std::vector<int> scores;
        int winner;  // index, -1 for none
    };
    const Case cases[] = {{{50, 120, 75}, 1}, {{120, 50, 120}, -1}, {{70}, -1}, {{}, -1}, {{0, 0}, -1}};
    for (const auto& c : cases) {
        // A fresh context for each case keeps players from earlier cases out of the count.
        XJGameContext context;
        for (int s : c.scores) {
            auto p = std::make_shared<XJPlayerModel>();
            p->score = s;
            context.players.push_back(p);
        }
        auto w = context.getWinner();
        if (c.winner < 0)
            EXPECT_EQ(w, nullptr);
        else
            EXPECT_EQ(w, context.players[c.winner]);
    }
}

// A peer's document with a wrong type or a missing required member is refused, and the record it
// was read into keeps every value it had.
TEST(XJMatchModel, MalformedDocumentsAreRefusedAndLeaveTheModelUntouched) {
    // Each document breaks one rule. It may give a member the wrong JSON type, omit the field's
    // "key", or give an fType that is fractional or beyond 32 bits. It may carry an obstacle entry
    // the reader refuses, or a nested shape holding null or an object. Or it may hold a number too
    // large for a float (1e39, -3.5e38, -1.2e89, 1e300).
    const char* docs[] = {
        "{\"ptm\": \"113\"}",
        "{\"timestep\": true}",
        "{\"definitions\": {\"a\": 1}}",
        "{\"field\": {\"fType\": 0, \"img\": \"x\"}}",
        "{\"field\": {\"key\": \"k\", \"fType\": 0.5, \"img\": \"x\"}}",
        "{\"field\": {\"key\": \"k\", \"fType\": 4294967296, \"img\": \"x\"}}",
        "{\"kBodies\": [{\"key\": \"a\"}]}",
        "{\"kBodies\": [{\"ty\": 3, \"imt\": 1}]}",
        "{\"sensors\": [{\"p\": [1, \"2\"]}]}",
        "{\"edges\": [{\"l\": \"yes\"}]}",
        "{\"forces\": [{\"shape\": {\"cr\": null}}]}",
        "{\"bodies\": [{\"shape\": {\"v\": [1, {}]}}]}",
        "{\"sBodies\": [{\"key\": 5}]}",
        "{\"ptm\": 1e39}",
        "{\"kBodies\": [{\"px\": -3.5e38}]}",
        "{\"bodies\": [{\"shape\": {\"v\": [-1.2e89, -70, 12, -70, 12, 70]}}]}",
        "{\"edges\": [{\"p\": [0, 0, 1e300, 0]}]}",
    };
    for (const char* text : docs) {
        // Each model is seeded with non-default values in a scalar, the map, a list and the field.
        // Every one must survive a refused read, so fromJson has to validate the whole document
        // before it assigns anything.
        XJMatchModel model;
        model.ptm = 50.0f;
        model.definitions["keep"] = "me";
        model.sensors.push_back(XJSensorModel{});
        model.field.key = "mine";
        auto doc = parse(text);
        EXPECT_FALSE(model.fromJson(doc)) << text;
        EXPECT_EQ(model.ptm, 50.0f) << text;
        EXPECT_EQ(model.definitions.size(), 1u) << text;
        EXPECT_EQ(model.sensors.size(), 1u) << text;
        EXPECT_EQ(model.field.key, "mine") << text;
    }
    // A player needs "pid" and "pal" as strings, and a bad nested "bModel" refuses the whole
    // player. A ball left null shows none is allocated on refusal.
    const char* players[] = {"{\"pal\": \"x\"}", "{\"pid\": \"x\"}", "{\"pid\": 1, \"pal\": \"x\"}",
                             "{\"pid\": \"x\", \"pal\": \"y\", \"bModel\": {\"den\": \"1\"}}"};
    for (const char* text : players) {
        XJPlayerModel p;
        p.playerId = "old";
        auto doc = parse(text);
        EXPECT_FALSE(p.fromJson(doc)) << text;
        EXPECT_EQ(p.playerId, "old");
        EXPECT_EQ(p.ball, nullptr);
    }
    XJPlayerAction a;
    a.score = 6;
    // "ts" of 1.5 is not an integer, so the action is refused and even the valid "sc" of 1 is not
    // applied.
    auto bad = parse("{\"sc\": 1, \"ts\": 1.5}");
    EXPECT_FALSE(a.fromJson(bad));
    EXPECT_EQ(a.score, 6);
}

}  // namespace
