#pragma once
// A match built straight from a configuration, without a handler: the local player with the
// configuration's ball (the catalogue's first when it has none), in the given mode. Null, with the
// reason, when the configuration names no field or its layout cannot be built.
#include <exception>
#include <memory>
#include <string>

#include "game/flow/XJMatchViewFactory.h"
#include "game/match/control/XJGameController.h"
#include "game/match/model/XJBodyModel.h"
#include "game/match/model/XJGameConfiguration.h"
#include "game/match/model/XJGameItemBody.h"
#include "game/match/model/XJGameItemCatalog.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/world/XJGameContext.h"

namespace matchtest {

inline std::shared_ptr<XJGameController> startMatch(const XJGameConfiguration& configuration, XJMatchMode mode,
                                                    std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return std::shared_ptr<XJGameController>();
    };
    auto context = configuration.createGameContext();
    if (!context) return fail("no field chosen");
    std::shared_ptr<XJGameItemBody> ball = configuration.playerSetup.ball;
    if (!ball && !XJGameItemCatalog::getBalls().empty()) ball = XJGameItemCatalog::getBalls().front();
    if (!ball) return fail("the catalogue has no ball");
    auto player = std::make_shared<XJPlayerModel>();
    player->playerId = "local";
    player->alias = "Player";
    player->kind = XJPlayerKind::local;
    player->ball = std::make_shared<XJBodyModel>(ball->body);
    context->model.mode = mode;
    context->players.push_back(player);
    XJMatchViewFactory::install();
    auto controller = std::make_shared<XJGameController>();
    try {
        controller->init(context);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    return controller;
}

}  // namespace matchtest
