#pragma once
// The leaderboard of each field type on the game service. Least stand-in: the identifiers only;
// the score entries the live ranking loads come with the platform services.
#include <map>
#include <string>

class XJLeaderboardManager {
public:
    // Fills the map with the four fields' leaderboards.
    XJLeaderboardManager();

    // The identifier of the field type's leaderboard. An unknown type is entered with an empty
    // identifier, and the empty text is answered.
    std::string getLeaderboardId(int fieldType);

    std::size_t size() const { return ids_.size(); }

private:
    std::map<int, std::string> ids_;
};
