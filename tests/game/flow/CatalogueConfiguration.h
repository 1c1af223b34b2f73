#pragma once
// The configuration the menus make for a field or challenge of the catalogue, for the checks that go
// over the whole catalogue.
#include <memory>

#include "game/match/model/XJGameConfiguration.h"
#include "game/match/model/XJGameItemCatalog.h"

namespace flowtest {

inline XJGameConfiguration catalogueConfiguration(const std::shared_ptr<XJGameItemField>& item) {
    XJGameConfiguration config;
    config.fieldItem = item;
    if (item->key == XJGameItemCatalog::kMeteorChallenge) {
        config.extraObstacles = true;
        // The meteor challenge's kind only: another test of the process may have added others to the
        // list, which the game never does.
        for (const auto& meteorite : XJGameItemCatalog::getObstacles(XJGameItemCatalog::kMeteorChallengeKind,
                                                                     XJGameItemCatalog::kMeteorChallengeCount)) {
            if (meteorite->kind == XJGameItemCatalog::kMeteorChallengeKind) config.obstacleItems.push_back(meteorite);
        }
    }
    return config;
}

}  // namespace flowtest
