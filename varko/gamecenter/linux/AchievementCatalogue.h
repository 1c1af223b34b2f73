#pragma once
// The game's achievements as this machine's game service describes them.
#include <string>
#include <string_view>
#include <vector>

#include "varko/gamecenter/AchievementDescription.h"

namespace varko::gamecenter {

// The 36 achievement ids of the game, in the game's order.
const std::vector<std::string>& achievementIDs();

// The text key of an achievement's title: "ach_" and the id without its "grp.xj" prefix
// ("grp.xj3baskets" gives "ach_3baskets").
std::string achievementTitleKey(std::string_view id);

// One description per id, in order: the title is its text key (the game localises it); there are
// no description texts and no points.
std::vector<AchievementDescription> achievementDescriptions();

}  // namespace varko::gamecenter
