// The two catalogue files: the keys the menus look up, the rules every entry follows, and
// challenges that can be met and get harder level by level.
#include "tests/assets/GameData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

using namespace gamedata;

namespace {

std::vector<std::string> keysOf(const XJGameItemCatalog::Fields& list) {
    std::vector<std::string> keys;
    for (const auto& e : list) keys.push_back(e->key);
    return keys;
}

const char* typeName(int type) {
    switch (type) {
        case XJFieldModel::classic:
            return "classic";
        case XJFieldModel::street:
            return "street";
        case XJFieldModel::jupiter:
            return "jupiter";
        case XJFieldModel::storm:
            return "storm";
        default:
            return "?";
    }
}

// The members a catalogue file writes for each entry, by key.
std::map<std::string, std::set<std::string>> writtenMembers(const char* file) {
    std::map<std::string, std::set<std::string>> out;
    rapidjson::Document d;
    const std::string text = readFile(resDir() / "fields" / file);
    d.Parse(text.c_str(), text.size());
    if (d.HasParseError() || !d.IsObject() || !d.HasMember("fields") || !d["fields"].IsArray()) return out;
    for (const auto& e : d["fields"].GetArray()) {
        if (!e.IsObject() || !e.HasMember("key") || !e["key"].IsString()) continue;
        auto& members = out[e["key"].GetString()];
        for (const auto& m : e.GetObject()) members.insert(m.name.GetString());
    }
    return out;
}

TEST(Catalogue, FieldsHoldTheKeysTheMenusLookUpWithClassicFirst) {
    // The default configuration plays the first field.
    EXPECT_EQ(
        keysOf(fields()),
        (std::vector<std::string>{"classic", "street", "jupiter", "storm", "jupiter_ia", "storm_ia", "mp_classic"}));
}

TEST(Catalogue, ChallengesHoldTheKeysTheMenusLookUp) {
    std::vector<std::string> expected{"ch_meteors",   "level_00",  "weirdBalls",
                                      "hoopInMotion", "cleanShot", "level_tutorial"};
    for (int i = 1; i <= 10; ++i) expected.push_back(i < 10 ? "level_0" + std::to_string(i) : "level_10");
    EXPECT_EQ(keysOf(challenges()), expected);
}

TEST(Catalogue, EveryEntryWritesItsGravityAndBallLifeTime) {
    // Written out, so the data does not lean on the loader's defaults for them.
    for (const char* file : {"main_fields.json", "main_challenges.json"}) {
        const auto written = writtenMembers(file);
        ASSERT_FALSE(written.empty()) << file;
        for (const auto& [key, members] : written) {
            EXPECT_TRUE(members.count("gravity")) << key;
            EXPECT_TRUE(members.count("ballLifeTime")) << key;
        }
    }
}

TEST(Catalogue, EveryEntryFollowsTheFieldRules) {
    auto all = allItems();
    ASSERT_EQ(all.size(), 23u);
    std::set<std::string> keys, files;
    for (const auto& item : all) {
        const XJFieldModel& e = item->field;
        SCOPED_TRACE(item->key);
        EXPECT_TRUE(keys.insert(item->key).second) << "key listed twice";
        EXPECT_TRUE(files.insert(e.fileName).second) << "layout shared with another entry";
        EXPECT_TRUE(std::filesystem::is_regular_file(resDir() / "fields" / e.fileName)) << e.fileName;
        EXPECT_STRNE(typeName(e.type), "?");
        EXPECT_FALSE(item->image.empty());
        EXPECT_FLOAT_EQ(e.gravity, -9.8f);
        EXPECT_FLOAT_EQ(e.ballLifeTime, 4.0f);
        EXPECT_GT(e.maxTime, 0);
        EXPECT_GE(e.bonusTime, 0);
        EXPECT_GE(e.ballsPerAttempt, 1);
        // The storm scene changes its wind; the Jupiter scene only has a basket when it moves.
        EXPECT_EQ(e.changingForces, e.type == XJFieldModel::storm);
        if (e.type == XJFieldModel::jupiter || item->key == "hoopInMotion") {
            EXPECT_TRUE(e.hoopInMotion);
        }
        if (e.hoopInMotion) {
            EXPECT_TRUE(e.type == XJFieldModel::jupiter || e.type == XJFieldModel::classic)
                << "only these scenes draw a moving basket";
            EXPECT_GT(e.timeH, 0);
            EXPECT_GT(e.timeV, 0);
            EXPECT_GE(e.delay, 0);
            EXPECT_GE(e.maxIncreaseX, 0);
            EXPECT_GE(e.maxIncreaseY, 0);
            // The travel must stay inside the field (checked for baskets by the layout tests).
            EXPECT_LE(e.maxIncreaseY, 160);
        }
        EXPECT_EQ(e.cleanShot, item->key == "cleanShot");
    }
}

TEST(Catalogue, FieldsHaveNoGoalsAndChallengesCanBeMet) {
    for (const auto& item : fields()) {
        const XJFieldModel& e = item->field;
        SCOPED_TRACE(item->key);
        EXPECT_EQ(e.minBaskets, -1);
        EXPECT_EQ(e.maxAttempts, -1);
        EXPECT_EQ(e.minScore, -1);
        EXPECT_EQ(e.ballsPerAttempt, 1);
    }
    for (const auto& item : challenges()) {
        const XJFieldModel& e = item->field;
        SCOPED_TRACE(item->key);
        const bool level = item->key.find("level") != std::string::npos;
        EXPECT_TRUE(e.minBaskets > 0 || e.minScore > 0) << "a challenge without a goal can never be met";
        // A level's scoreboard shows the attempts left, so a score goal would be meaningless there.
        if (level) {
            EXPECT_EQ(e.minScore, -1);
        }
        if (e.maxAttempts != -1) {
            // One counted basket per attempt at most.
            EXPECT_GE(e.maxAttempts, e.minBaskets);
            // Time for every attempt at a ball's life time each.
            EXPECT_GE(e.maxTime, e.maxAttempts * int(e.ballLifeTime));
        }
        if (e.minScore > 0) {
            // At 50 points a basket and a basket every 4 seconds, with no multiplier.
            EXPECT_LE(e.minScore / 50 * 4, e.maxTime);
        }
        if (e.cleanShot) {
            // Clean baskets score one point each.
            EXPECT_EQ(e.minScore, -1);
        }
    }
}

TEST(Catalogue, LevelsGetHarderFromOneToTen) {
    struct Measure {
        float attemptsPerBasket, secondsPerBasket, nearestThrow;
        size_t obstacles;
    };
    std::vector<Measure> m;
    for (int i = 1; i <= 10; ++i) {
        const std::string key = i < 10 ? "level_0" + std::to_string(i) : "level_10";
        const Field item = findItem(key);
        ASSERT_NE(item, nullptr) << key;
        const XJFieldModel& e = item->field;
        auto l = loadLayout(*item);
        ASSERT_TRUE(l.has_value()) << key;
        const XJStaticBodyModel* rim = staticBody(*l, "SBBasketHoop");
        ASSERT_NE(rim, nullptr);
        float nearest = 1e9f;
        for (const auto& a : l->spawnAreas) nearest = std::min(nearest, areaTopLeft(a).x - rim->x);
        m.push_back({float(e.maxAttempts) / float(e.minBaskets), float(e.maxTime) / float(e.minBaskets), nearest,
                     l->obstacles.size()});
    }
    for (size_t i = 1; i < m.size(); ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        // Never easier on any measure, and harder on at least one.
        EXPECT_LE(m[i].attemptsPerBasket, m[i - 1].attemptsPerBasket);
        EXPECT_LE(m[i].secondsPerBasket, m[i - 1].secondsPerBasket);
        EXPECT_GE(m[i].nearestThrow, m[i - 1].nearestThrow);
        EXPECT_GE(m[i].obstacles, m[i - 1].obstacles);
        EXPECT_TRUE(m[i].attemptsPerBasket < m[i - 1].attemptsPerBasket ||
                    m[i].secondsPerBasket < m[i - 1].secondsPerBasket || m[i].nearestThrow > m[i - 1].nearestThrow ||
                    m[i].obstacles > m[i - 1].obstacles);
    }
}

}  // namespace
