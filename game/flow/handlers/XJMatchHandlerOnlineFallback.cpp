// The online handler's matches without a second device: the substitute opponent that takes the
// place of a player the search did not find in time, and the match against the computer. Both are
// played over the pair of in-process loopback matches, so the controller, the transport and the
// end and rematch logic run as in a match over the network.
#include <algorithm>
#include <functional>
#include <utility>

#include "engine/core/base/Log.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/flow/XJFakeOpponent.h"
#include "game/flow/handlers/XJMatchHandlerOnline.h"
#include "game/gui/dialogs/XJAlert.h"
#include "game/match/model/XJGameConfiguration.h"
#include "game/match/model/XJGameItemCatalog.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/support/XJTextKeys.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJGameContext.h"
#include "game/presentation/screens/XJVersusScene.h"
#include "game/services/ExternalService.h"
#include "varko/multiplayer/MultiplayerMatch.h"

using varko::multiplayer::MultiplayerMatch;

namespace {

constexpr const char* kComputerAvatarFrame = "avatarComputer.png";
// The substitute's versus screen shows the opponent for this long, then the pre-match delay.
constexpr float kOpponentShownDelay = 1.5f;

// Without a loopback pair the match cannot be played: the player is told and leaves.
void showFallbackFailure(std::function<void()> leave) {
    XJAlert::showAlert(
        XJUtilities::localize(XJTextKeys::Error, true), XJUtilities::localize(XJTextKeys::online_connection_lost, true),
        [leave = std::move(leave)](int) { leave(); }, true, nullptr);
}

}  // namespace

void XJMatchHandlerOnline::startFallbackTimeout() {
    if (!request_.allowBot) return;
    timeout(static_cast<float>(fallbackDelay_), kFallbackTimer, [this] { fallbackFakeMltplr(); });
}

void XJMatchHandlerOnline::cancelFallbackTimeout() {
    if (request_.allowBot) unschedule(kFallbackTimer);
}

void XJMatchHandlerOnline::fallbackFakeMltplr() {
    stopMatchmaking();
    reportMatchEnd(XJNetworkUtils::REASON_BOT);

    const bool vsComputer = configuration && configuration->vsComputer;
    auto opponent = createSubstitutePlayer(vsComputer);
    players_.push_back(opponent);
    if (versusScene) versusScene->setOpponent(opponent->handshake.player);

    // The computer needs no versus screen: its pair is asked for at once.
    if (vsComputer) findFallbackMatch();

    if (context && localPlayerState_) {
        context->players = {localPlayerState_->handshake.player, opponent->handshake.player};
    }
    refreshComputerModel();

    timeout(kOpponentShownDelay, kPreMatchTimer, [this] {
        if (!versusScene) return;
        timeout(kPreMatchDelay, kPreMatchDelayTimer, [this] { findFallbackMatch(); });
    });
}

std::shared_ptr<XJMatchHandlerOnline::PlayerState> XJMatchHandlerOnline::createSubstitutePlayer(bool vsComputer) {
    XJGameConfiguration::PlayerSetup setup;
    const auto& balls = XJGameItemCatalog::getBalls();
    if (!balls.empty()) setup.ball = balls.front();
    setup.alias = XJUtilities::localize(XJTextKeys::Computer_name);
    setup.inShots = 0;
    auto model = createPlayerModel(setup);

    if (vsComputer) {
        model->setAvatar(dk::Sprite::createWithSpriteFrameName(kComputerAvatarFrame));
    } else {
        // A handle that is somebody's id in this match would make the two players one.
        do {
            generateFakeOpponent(model);
        } while (findPlayerState(model->playerId));
    }
    model->kind = XJPlayerKind::computer;

    auto record = std::make_shared<PlayerState>();
    record->handshake.random1 = static_cast<std::int32_t>(XJUtilities::randomInt(1, kMaxRandom));
    record->handshake.random2 = static_cast<std::int32_t>(XJUtilities::randomInt(1, kMaxRandom));
    record->handshake.player = model;
    if (context) record->handshake.model = context->model;
    record->connected = true;
    record->stage = 2;
    return record;
}

void XJMatchHandlerOnline::refreshComputerModel() {
    const bool computerPlays = std::any_of(players_.begin(), players_.end(), [](const auto& player) {
        return player->handshake.player && player->handshake.player->kind == XJPlayerKind::computer;
    });
    if (!computerPlays || !configuration) return;
    const auto fresh = configuration->createGameContext();
    if (!fresh) return;
    // The players are not sorted in these matches: the first record is the local one.
    if (!players_.empty()) players_.front()->handshake.model = fresh->model;
    if (context) context->model = fresh->model;
}

void XJMatchHandlerOnline::findFallbackMatch() {
    auto* facade = ExternalService::getInstance();
    // A replay pairs the loopback services again: the handler stops hearing the previous pair.
    for (const auto& service : facade->loopbackServices) {
        if (const auto match = service ? service->getCurrentMatch() : nullptr) match->removeListener(this);
    }
    std::weak_ptr<int> alive = runToken_;
    facade->findLoopbackMatch(
        [this, alive](const std::shared_ptr<MultiplayerMatch>& first, const std::shared_ptr<MultiplayerMatch>& second) {
            // A pair that arrives after the player left, or after a new run began, starts nothing.
            if (alive.expired()) return;
            if (!first || !second || !context || context->players.size() < 2 || !localPlayerState_) {
                dk::log("No loopback pair for the match against the computer");
                showFallbackFailure([this, alive] {
                    if (!alive.expired()) exit(false);
                });
                return;
            }
            const bool vsComputer = configuration && configuration->vsComputer;

            auto localWrapper = std::make_shared<XJMultiplayerMatch>(first);
            localPlayerState_->match = localWrapper;
            const auto& local = context->players[0];
            local->match = localWrapper;
            local->kind = XJPlayerKind::local;
            local->playerId = first->getLocalPlayerID();

            // The opponent's record keeps no wrapper: only its model plays through the second match.
            const auto& opponent = context->players[1];
            opponent->match = std::make_shared<XJMultiplayerMatch>(second);
            opponent->kind = XJPlayerKind::computer;
            opponent->playerId = second->getLocalPlayerID();

            first->addListener(this);
            first->start();
            second->start();

            setMatchMode(static_cast<int>(vsComputer ? XJMatchMode::computer : XJMatchMode::onlineSubstitute));
            startOnlineGame();
        });
}
