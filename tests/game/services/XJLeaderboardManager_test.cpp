// The leaderboard of each field type, and what an unknown type leaves behind.
#include "game/services/XJLeaderboardManager.h"

#include <gtest/gtest.h>

TEST(XJLeaderboardManager, EachFieldTypeHasItsLeaderboard) {
    XJLeaderboardManager manager;
    const char* ids[] = {"grp.xj_classic_ldb", "grp.xj_street_ldb", "grp.xj_jupiter_ldb", "grp.xj_storm_ldb"};
    for (int type = 0; type < 4; ++type) EXPECT_EQ(manager.getLeaderboardId(type), ids[type]) << type;
    EXPECT_EQ(manager.size(), 4u);
}

TEST(XJLeaderboardManager, AnUnknownTypeIsEnteredEmpty) {
    XJLeaderboardManager manager;
    EXPECT_EQ(manager.getLeaderboardId(7), "");
    EXPECT_EQ(manager.size(), 5u);
    EXPECT_EQ(manager.getLeaderboardId(7), "");
    EXPECT_EQ(manager.size(), 5u);
}

TEST(XJLeaderboardManager, TheFiveIdentifiersAreTheGameServices) {
    EXPECT_EQ(XJLeaderboardManager::kGeneralLeaderboard, "grp.xjleaderboard");
    EXPECT_EQ(XJLeaderboardManager::kClassicLeaderboard, "grp.xj_classic_ldb");
    EXPECT_EQ(XJLeaderboardManager::kStreetLeaderboard, "grp.xj_street_ldb");
    EXPECT_EQ(XJLeaderboardManager::kJupiterLeaderboard, "grp.xj_jupiter_ldb");
    EXPECT_EQ(XJLeaderboardManager::kStormLeaderboard, "grp.xj_storm_ldb");
}
