// The two catalogue files: the keys the menus look up, the rules every entry follows, and
// challenges that can be met and get harder level by level.
#include "tests/assets/GameData.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace gamedata;

namespace {

std::vector<std::string> keysOf(const std::vector<Entry>& list) {
    std::vector<std::string> keys;
    for (const auto& e : list) keys.push_back(e.key);
    return keys;
}

const Entry* find(const std::vector<Entry>& list, const std::string& key) {
    for (const auto& e : list)
        if (e.key == key) return &e;
    return nullptr;
}

TEST(Catalogue, FieldsHoldTheKeysTheMenusLookUpWithClassicFirst) {
    std::string error;
    auto fields = readCatalogue(readFile(resDir() / "fields" / "main_fields.json"), &error);
    ASSERT_FALSE(fields.empty()) << error;
    // The default configuration plays the first field.
    EXPECT_EQ(keysOf(fields),
              (std::vector<std::string>{"classic", "street", "jupiter", "storm", "jupiter_ia", "storm_ia", "mp_classic"}));
}

TEST(Catalogue, ChallengesHoldTheKeysTheMenusLookUp) {
    std::string error;
    auto ch = readCatalogue(readFile(resDir() / "fields" / "main_challenges.json"), &error);
    ASSERT_FALSE(ch.empty()) << error;
    std::vector<std::string> expected{"ch_meteors", "level_00", "weirdBalls", "hoopInMotion", "cleanShot", "level_tutorial"};
    for (int i = 1; i <= 10; ++i) expected.push_back(i < 10 ? "level_0" + std::to_string(i) : "level_10");
    EXPECT_EQ(keysOf(ch), expected);
}

TEST(Catalogue, EveryEntryFollowsTheFieldRules) {
    auto all = allEntries();
    ASSERT_EQ(all.size(), 23u);
    std::set<std::string> keys, files;
    for (const auto& e : all) {
        SCOPED_TRACE(e.key);
        EXPECT_TRUE(keys.insert(e.key).second) << "key listed twice";
        EXPECT_TRUE(files.insert(e.fileName).second) << "layout shared with another entry";
        EXPECT_TRUE(std::filesystem::is_regular_file(resDir() / "fields" / e.fileName)) << e.fileName;
        EXPECT_TRUE(e.fieldType == "classic" || e.fieldType == "street" || e.fieldType == "jupiter" || e.fieldType == "storm")
            << e.fieldType;
        EXPECT_FALSE(e.img.empty());
        // Written out: an absent value would read as 0, not the model's default.
        EXPECT_FLOAT_EQ(e.gravity, -9.8f);
        EXPECT_FLOAT_EQ(e.ballLifeTime, 4.0f);
        EXPECT_GT(e.maxTime, 0);
        EXPECT_GE(e.bonusTime, 0);
        EXPECT_GE(e.numBallsAttempt, 1);
        // The storm scene changes its wind; the Jupiter scene only has a basket when it moves.
        EXPECT_EQ(e.changingForces, e.fieldType == "storm");
        if (e.fieldType == "jupiter" || e.key == "hoopInMotion") {
            ASSERT_TRUE(e.hoopInMotion.has_value());
        }
        if (e.hoopInMotion) {
            EXPECT_TRUE(e.fieldType == "jupiter" || e.fieldType == "classic") << "only these scenes draw a moving basket";
            EXPECT_GT(e.hoopInMotion->timeH, 0);
            EXPECT_GT(e.hoopInMotion->timeV, 0);
            EXPECT_GE(e.hoopInMotion->delay, 0);
            EXPECT_GE(e.hoopInMotion->maxX, 0);
            EXPECT_GE(e.hoopInMotion->maxY, 0);
            // The travel must stay inside the field (checked for baskets by the layout tests).
            EXPECT_LE(e.hoopInMotion->maxY, 160);
        }
        EXPECT_EQ(e.cleanShot, e.key == "cleanShot");
    }
}

TEST(Catalogue, FieldsHaveNoGoalsAndChallengesCanBeMet) {
    for (const auto& e : loadCatalogue("main_fields.json")) {
        SCOPED_TRACE(e.key);
        EXPECT_EQ(e.minCanastas, -1);
        EXPECT_EQ(e.maxAttempts, -1);
        EXPECT_EQ(e.minScore, -1);
        EXPECT_EQ(e.numBallsAttempt, 1);
    }
    for (const auto& e : loadCatalogue("main_challenges.json")) {
        SCOPED_TRACE(e.key);
        const bool level = e.key.find("level") != std::string::npos;
        EXPECT_TRUE(e.minCanastas > 0 || e.minScore > 0) << "a challenge without a goal can never be met";
        // A level's scoreboard shows the attempts left, so a score goal would be meaningless there.
        if (level) {
            EXPECT_EQ(e.minScore, -1);
        }
        if (e.maxAttempts != -1) {
            // One counted basket per attempt at most.
            EXPECT_GE(e.maxAttempts, e.minCanastas);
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
    auto ch = loadCatalogue("main_challenges.json");
    struct Measure {
        float attemptsPerBasket, secondsPerBasket, nearestThrow;
        size_t obstacles;
    };
    std::vector<Measure> m;
    for (int i = 1; i <= 10; ++i) {
        const std::string key = i < 10 ? "level_0" + std::to_string(i) : "level_10";
        const Entry* e = find(ch, key);
        ASSERT_NE(e, nullptr) << key;
        auto l = readLayout(readFile(resDir() / "fields" / e->fileName));
        ASSERT_TRUE(l.has_value()) << key;
        const StaticBody* rim = l->staticBody("SBBasketHoop");
        ASSERT_NE(rim, nullptr);
        float nearest = 1e9f;
        for (const auto& a : l->spawns) nearest = std::min(nearest, a.p0.x - rim->x);
        m.push_back({float(e->maxAttempts) / float(e->minCanastas), float(e->maxTime) / float(e->minCanastas), nearest,
                     l->obstacles.size()});
    }
    for (size_t i = 1; i < m.size(); ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        // Never easier on any measure, and harder on at least one.
        EXPECT_LE(m[i].attemptsPerBasket, m[i - 1].attemptsPerBasket);
        EXPECT_LE(m[i].secondsPerBasket, m[i - 1].secondsPerBasket);
        EXPECT_GE(m[i].nearestThrow, m[i - 1].nearestThrow);
        EXPECT_GE(m[i].obstacles, m[i - 1].obstacles);
        EXPECT_TRUE(m[i].attemptsPerBasket < m[i - 1].attemptsPerBasket || m[i].secondsPerBasket < m[i - 1].secondsPerBasket ||
                    m[i].nearestThrow > m[i - 1].nearestThrow || m[i].obstacles > m[i - 1].obstacles);
    }
}

TEST(CatalogueReader, RefusesElementsThatBreakTheElementTable) {
    struct Case {
        const char* name;
        std::string text;
    };
    const std::string good =
        "\"key\": \"k\", \"fieldType\": \"classic\", \"img\": \"i.png\", \"fileName\": \"f.json\", \"minCanastas\": -1, "
        "\"maxAttempts\": -1, \"numBallsAttempt\": 1, \"maxTime\": 90, \"minScore\": -1";
    const std::string ok = "{\"fields\": [{" + good + "}]}";
    std::string err;
    ASSERT_EQ(readCatalogue(ok, &err).size(), 1u) << err;
    const Case cases[] = {
        {"no fields array", "{\"field\": []}"},
        {"missing fileName", "{\"fields\": [{\"key\": \"k\", \"fieldType\": \"classic\", \"img\": \"i\", \"minCanastas\": 1}]}"},
        {"maxTime as text",
         "{\"fields\": [{\"key\": \"k\", \"fieldType\": \"classic\", \"img\": \"i\", \"fileName\": \"f\", \"minCanastas\": 1, "
         "\"maxAttempts\": 1, \"numBallsAttempt\": 1, \"maxTime\": \"90\", \"minScore\": 1}]}"},
        {"gravity as text", "{\"fields\": [{" + good + ", \"gravity\": \"-9.8\"}]}"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_TRUE(readCatalogue(c.text, &why).empty()) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
}

}  // namespace
