/*
 * Fields 0 to 3 map to the classic, street, Jupiter and storm leaderboards, in that order.
 */
#include "game/services/XJLeaderboardManager.h"

XJLeaderboardManager::XJLeaderboardManager()
    : ids_{{0, kClassicLeaderboard}, {1, kStreetLeaderboard}, {2, kJupiterLeaderboard}, {3, kStormLeaderboard}} {}

std::string XJLeaderboardManager::getLeaderboardId(int fieldType) { return ids_[fieldType]; }
