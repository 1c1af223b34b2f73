#pragma once
#include <cstdint>
#include <string>

namespace varko::gamecenter {

// How the game service describes one of the game's achievements; a plain value.
struct AchievementDescription {
    std::string identifier;
    std::string title;
    std::string achievedDescription;
    std::string unachievedDescription;
    std::int64_t maximumPoints = 0;
};

}  // namespace varko::gamecenter
