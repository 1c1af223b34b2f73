#include "game/services/XJLeaderboardManager.h"

XJLeaderboardManager::XJLeaderboardManager()
    : ids_{{0, "grp.xj_classic_ldb"}, {1, "grp.xj_street_ldb"}, {2, "grp.xj_jupiter_ldb"}, {3, "grp.xj_storm_ldb"}} {}

std::string XJLeaderboardManager::getLeaderboardId(int fieldType) { return ids_[fieldType]; }
