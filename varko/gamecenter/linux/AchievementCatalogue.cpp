/*
 * Builds the game's achievement list for this machine's service from one fixed id list.
 * achievementIDs holds the ids, achievementTitleKey turns an id into its title key, and
 * achievementDescriptions pairs each id with its key, one description per id, in list order.
 */
#include "varko/gamecenter/linux/AchievementCatalogue.h"

namespace varko::gamecenter {

const std::vector<std::string>& achievementIDs() {
    // A function-local static, built once on the first call and shared by every caller through the
    // returned reference; its order is the order of the descriptions.
    static const std::vector<std::string> ids = {
        "grp.xj3baskets",    "grp.xj5baskets",    "grp.xj10cleans",       "grp.xj1000points",
        "grp.xj3000points",  "grp.xj5000points",  "grp.xj10000points",    "grp.xj20000points",
        "grp.xjdownbasket",  "grp.xjrate",        "grp.xj20yihaa",        "grp.xj10games",
        "grp.xj50games",     "grp.xj100games",    "grp.xjfirstWinOnline", "grp.xjfirstWinVSComputer",
        "grp.xjwin5",        "grp.xjwin10",       "grp.xjwin25",          "grp.xjwin100",
        "grp.xjwin500",      "grp.xjwin1000",     "grp.xjChlSwish",       "grp.xjChlWeird",
        "grp.xjChlHIM",      "grp.xjChlMasterL1", "grp.xjChlMasterL2",    "grp.xjChlMasterL3",
        "grp.xjChlMasterL4", "grp.xjChlMasterL5", "grp.xjChlMasterL6",    "grp.xjChlMasterL7",
        "grp.xjChlMasterL8", "grp.xjChlMasterL9", "grp.xjChlMasterL10",   "grp.xjChlAsteroids",
    };
    return ids;
}

std::string achievementTitleKey(std::string_view id) {
    constexpr std::string_view prefix = "grp.xj";
    // Only one leading prefix is stripped, and an id without it keeps all its text: "other" gives
    // "ach_other".
    if (id.starts_with(prefix)) id.remove_prefix(prefix.size());
    return "ach_" + std::string(id);
}

std::vector<AchievementDescription> achievementDescriptions() {
    std::vector<AchievementDescription> descriptions;
    // One description per id, so reserving the id count avoids regrowth.
    descriptions.reserve(achievementIDs().size());
    for (const std::string& id : achievementIDs()) {
        AchievementDescription description;
        description.identifier = id;
        description.title = achievementTitleKey(id);
        descriptions.push_back(std::move(description));
    }
    return descriptions;
}

}  // namespace varko::gamecenter
