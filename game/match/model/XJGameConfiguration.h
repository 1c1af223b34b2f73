#pragma once
// What the player chose for the next match; builds a fresh match context on demand.
#include <memory>
#include <string>
#include <vector>

#include "game/match/model/XJGameItemBody.h"
#include "game/match/model/XJGameItemField.h"
#include "game/match/model/XJGameItemObstacle.h"
#include "game/match/model/XJGameItemOnlineLevel.h"
#include "game/match/model/XJMatchModel.h"
#include "game/match/world/XJGameContext.h"

class XJGameConfiguration {
public:
    // The player part of a configuration, which the match flow turns into a player model.
    struct PlayerSetup {
        std::shared_ptr<XJGameItemBody> ball;
        std::string alias;
        int inShots = 0;
    };

    std::shared_ptr<XJGameItemField> fieldItem;
    bool extraObstacles = false;
    // The online flow plays against a computer opponent instead of searching for a player.
    bool vsComputer = false;
    // The field menu lists the fields for play against the computer.
    bool computerFields = false;
    std::vector<std::shared_ptr<XJGameItemObstacle>> obstacleItems;
    PlayerSetup playerSetup;
    std::shared_ptr<XJGameItemOnlineLevel> onlineLevel;

    // Field = the first field of the catalogue (none when the catalogue is empty).
    static std::shared_ptr<XJGameConfiguration> createDefault();

    // A new context from the chosen field, its layout reloaded; null without a field.
    std::shared_ptr<XJGameContext> createGameContext() const;

    void clearObstacles();

    // The model a match on `field` starts from, with the world lists the item holds now (its layout is
    // not read again) and no extra obstacles.
    static XJMatchModel modelOf(const XJGameItemField& field);
};
