#pragma once
// The leaderboard of each field type on the game service, and the entry in which loaded scores
// reach the live ranking.
#include <cstdint>
#include <map>
#include <string>
#include <utility>

class XJLeaderboardManager {
public:
    // One loaded leaderboard score as the live ranking shows it.
    struct ScoreInfo {
        std::string playerId;
        std::string alias;
        std::int32_t score = 0;
        // As the game service reports it; 0 is the first place.
        std::int32_t rank = 0;

        ScoreInfo() = default;
        ScoreInfo(std::string playerId, std::string alias, std::int32_t score, std::int32_t rank)
            : playerId(std::move(playerId)), alias(std::move(alias)), score(score), rank(rank) {}
        bool operator==(const ScoreInfo&) const = default;
    };

    // The game service's leaderboards: one per field, and a general one that nothing reports to.
    static inline const std::string kGeneralLeaderboard = "grp.xjleaderboard";
    static inline const std::string kClassicLeaderboard = "grp.xj_classic_ldb";
    static inline const std::string kStormLeaderboard = "grp.xj_storm_ldb";
    static inline const std::string kJupiterLeaderboard = "grp.xj_jupiter_ldb";
    static inline const std::string kStreetLeaderboard = "grp.xj_street_ldb";

    // Fills the map with the four fields' leaderboards.
    XJLeaderboardManager();

    // The identifier of the field type's leaderboard. An unknown type is entered with an empty
    // identifier, and the empty text is answered.
    std::string getLeaderboardId(int fieldType);

    std::size_t size() const { return ids_.size(); }

private:
    std::map<int, std::string> ids_;
};
