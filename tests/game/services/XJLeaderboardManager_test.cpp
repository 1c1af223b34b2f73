// The leaderboard of each field type, named by the game service's identifiers, and what an unknown
// type leaves behind.
#include "game/services/XJLeaderboardManager.h"

#include <gtest/gtest.h>

#include <string>

TEST(XJLeaderboardManager, EachFieldTypeHasItsLeaderboard) {
    XJLeaderboardManager manager;
    const struct {
        int type;
        const char* id;  // as the game service knows it
        const std::string& constant;
    } fields[] = {
        {0, "grp.xj_classic_ldb", XJLeaderboardManager::kClassicLeaderboard},
        {1, "grp.xj_street_ldb", XJLeaderboardManager::kStreetLeaderboard},
        {2, "grp.xj_jupiter_ldb", XJLeaderboardManager::kJupiterLeaderboard},
        {3, "grp.xj_storm_ldb", XJLeaderboardManager::kStormLeaderboard},
    };
    for (const auto& field : fields) {
        SCOPED_TRACE(field.type);
        EXPECT_EQ(manager.getLeaderboardId(field.type), field.id);
        EXPECT_EQ(field.constant, field.id) << "the name of the field's leaderboard";
        // Nothing reports to the general leaderboard: no field's scores go there.
        EXPECT_NE(manager.getLeaderboardId(field.type), XJLeaderboardManager::kGeneralLeaderboard);
    }
    EXPECT_EQ(manager.size(), 4u);
}

TEST(XJLeaderboardManager, AnUnknownTypeIsEnteredEmpty) {
    XJLeaderboardManager manager;
    EXPECT_EQ(manager.getLeaderboardId(7), "");
    EXPECT_EQ(manager.size(), 5u);
    EXPECT_EQ(manager.getLeaderboardId(7), "");
    EXPECT_EQ(manager.size(), 5u);
}
