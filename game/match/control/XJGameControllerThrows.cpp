// Aiming and throwing with the touch, and the throws and score messages of an online peer.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/base/Log.h"
#include "engine/core/events/Touch.h"
#include "engine/platform/GLView.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/match/control/XJGameController.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/control/XJScoreModel.h"
#include "game/match/control/XJThrowPace.h"
#include "game/match/effects/TargetActor.h"
#include "game/match/effects/XJTrail.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/online/XJMessage.h"
#include "game/match/online/XJMessagePlayerAction.h"
#include "game/match/online/XJMessageScoreSync.h"
#include "game/match/online/XJMultiplayerMatch.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"
#include "varko/multiplayer/PeerLogLimiter.h"

using varko::multiplayer::logFromPeer;

namespace {

// Numbers the replay timers of every controller; never reset, so no key is ever reused.
std::uint32_t replayCounter = 0;

bool isAimingState(XJMatchState state) { return state == XJMatchState::playing || state == XJMatchState::tutorial; }

// A throw as the game plays it: its values, whatever the text that carried them. A zero of either
// sign is the same number.
std::array<std::uint32_t, 8> throwKey(const XJPlayerAction& action) {
    const auto bits = [](float value) { return std::bit_cast<std::uint32_t>(value == 0.0f ? 0.0f : value); };
    return {bits(action.releaseX),
            bits(action.releaseY),
            bits(action.velocityX),
            bits(action.velocityY),
            static_cast<std::uint32_t>(action.score),
            static_cast<std::uint32_t>(action.inShots),
            static_cast<std::uint32_t>(action.totalShots),
            action.final ? 1u : 0u};
}

}  // namespace

std::uint32_t XJGameController::getReplayCounter() { return replayCounter; }

std::size_t XJGameController::maxRemoteThrows(const XJFieldModel& field) {
    // Online there is no extra time: the peer throws for the match's time at most. Each of its six
    // balls is in hand again only when its life ends, so six throws a ball life and never more than a
    // hand can make; six more for the balls in hand at the start and six for a clock a little
    // behind ours.
    const double seconds = std::max(0, field.maxTime);
    double throws = seconds * kMaxHandThrowsPerSecond;
    if (std::isfinite(field.ballLifeTime) && field.ballLifeTime > 0.0f) {
        throws = std::min(throws, seconds * XJPlayer::kBallCount / static_cast<double>(field.ballLifeTime));
    }
    throws = std::ceil(throws) + 2.0 * XJPlayer::kBallCount;
    // The count of a peer's throws is an int.
    return static_cast<std::size_t>(std::min(throws, static_cast<double>(std::numeric_limits<int>::max())));
}

void XJGameController::onTouchBegan(dk::Touch*, dk::Event*) {}

void XJGameController::onTouchMoved(dk::Touch* touch, dk::Event*) {
    if (throwsBlocked_ || !isAimingState(getState()) || !touch || !aimMarker_) return;
    if (!aimMarker_->isVisible()) aimMarker_->setVisible(true);
    aimMarker_->setPosition(touch->getLocation() + aimOffset_);
    dk::Sprite* indicator = localPlayer_ ? localPlayer_->getBallIndicator() : nullptr;
    if (trail_ && indicator) trail_->update(aimMarker_->getPosition(), indicator->getPosition());
}

void XJGameController::onTouchEnded(dk::Touch*, dk::Event*) {
    dk::Sprite* indicator = localPlayer_ ? localPlayer_->getBallIndicator() : nullptr;
    const auto score = localPlayer_ ? localPlayer_->getScoreModel() : nullptr;
    if (!localPlayer_ || !localPlayer_->canThrow() || throwsBlocked_ || !isAimingState(getState()) || !indicator ||
        !score || !aimMarker_) {
        if (trail_) trail_->clear();
        return;
    }
    const auto& model = game_->getContext()->model;
    const dk::Vec2 release = indicator->getPosition();
    const dk::Vec2 velocity = XJUtilities::apexThrowVelocity(aimMarker_->getPosition() - release,
                                                             static_cast<int>(model.ptm), model.field.gravity);
    XJPlayerAction action;
    action.releaseX = release.x;
    action.releaseY = release.y;
    action.velocityX = velocity.x;
    action.velocityY = velocity.y;
    // The counters as they stand before this throw.
    action.score = score->getScore();
    action.inShots = score->getInShots();
    action.totalShots = score->getTotalShots();
    action.final = false;
    localPlayer_->throwBall(action);

    const dk::Vec2 next = localPlayer_->placeNextBall();
    if (trail_) {
        trail_->clear();
        trail_->setPosition(next);
    }
    aimMarker_->setVisible(false);
    if (model.mode == XJMatchMode::online) sendPlayerAction(localPlayer_->getMultiplayerMatch(), action);
}

void XJGameController::onTouchCancelled(dk::Touch*, dk::Event*) {
    if (trail_) trail_->clear();
}

void XJGameController::sendPlayerAction(const std::shared_ptr<XJMultiplayerMatch>& match,
                                        const XJPlayerAction& action) {
    XJMessagePlayerAction message;
    message.action = action;
    lastSentScores_ = collectPlayerScores();
    message.playerStates = lastSentScores_;
    if (match) match->send(message.toJson());
}

std::vector<XJPlayerScoreState> XJGameController::collectPlayerScores() const {
    std::vector<XJPlayerScoreState> scores;
    if (!game_) return scores;
    for (const auto& player : game_->getPlayers()) scores.push_back(player->getPlayerState());
    return scores;
}

void XJGameController::onMessage(XJMultiplayerMatch* match, const std::shared_ptr<rapidjson::Document>& document,
                                 const std::string& senderId) {
    // Keeps one of our wrappers alive while its message is handled.
    std::shared_ptr<XJMultiplayerMatch> held;
    for (const auto& candidate : matches_) {
        if (candidate.get() == match) held = candidate;
    }
    // A document held until this match started keeps the time it came.
    const double arrival = match ? matchSecondsAt(match->getArrivalMicros()) : matchSeconds();
    processMessage(document, senderId, arrival);
}

void XJGameController::processMessage(const std::shared_ptr<rapidjson::Document>& document,
                                      const std::string& senderId) {
    processMessage(document, senderId, matchSeconds());
}

void XJGameController::processMessage(const std::shared_ptr<rapidjson::Document>& document, const std::string& senderId,
                                      double arrival) {
    if (!game_ || !game_->getContext()) return;
    const std::int32_t type = XJMessage::getType(document);
    if (type == XJMessagePlayerAction::kType) {
        XJMessagePlayerAction message;
        if (!message.fromJson(document)) {
            logFromPeer(senderId, "XJGameController: malformed throw of \"%s\" dropped", senderId.c_str());
            return;
        }
        const auto player = game_->getPlayer(senderId);
        // Our own broadcast comes back as the local player's: nothing to replay.
        if (!player || !player->getModel() || player->getModel()->kind == XJPlayerKind::local) return;
        const std::size_t limit = maxRemoteThrows(game_->getContext()->model.field);
        if (receivedThrows_.size() >= limit) {
            if (!throwLimitLogged_) {
                throwLimitLogged_ = true;
                dk::log(
                    "XJGameController: throws of \"%s\" dropped from now on: %zu counted, as many as a match can "
                    "bring",
                    senderId.c_str(), limit);
            }
            return;
        }
        const auto key = throwKey(message.action);
        if (receivedThrows_.contains(key)) {
            logFromPeer(senderId, "XJGameController: throw of \"%s\" dropped: a copy of one already received",
                        senderId.c_str());
            return;
        }
        if (!acceptRemoteAction(player, message.action, arrival)) return;
        auto pace = throwPaces_.find(senderId);
        if (pace == throwPaces_.end()) {
            pace = throwPaces_
                       .emplace(senderId,
                                XJThrowPace(game_->getContext()->model.field.ballLifeTime, kMaxHandThrowsPerSecond,
                                            kThrowPaceTolerance))
                       .first;
        }
        if (!pace->second.take(arrival)) {
            logFromPeer(senderId,
                        "XJGameController: throw of \"%s\" dropped: sooner than a hand with six balls can throw",
                        senderId.c_str());
            return;
        }
        // It counts from here on, whether or not it can be played here.
        receivedThrows_.insert(key);
        // Its counters are those from before it.
        const int throwsBefore = throwsReceived_[senderId]++;
        if (message.action.score != player->getScoreModel()->getScore())
            takeScoreReport(player, message.action, throwsBefore, false);
        if (const char* why = replayRefusal(player)) {
            logFromPeer(senderId, "XJGameController: throw of \"%s\" counted, not played here: %s", senderId.c_str(),
                        why);
            return;
        }

        auto data = std::make_shared<XJPlayerActionData>();
        data->senderId = senderId;
        data->action = message.action;
        data->playerStates = message.playerStates;
        data->throwIndex = throwsBefore;
        pendingActions_.push_back(data);
        const XJMatchState state = getState();
        if (state == XJMatchState::created || state == XJMatchState::intro) {
            // The two clocks never start in the same instant: the peer's early throws wait for ours.
            ++heldActions_;
        } else {
            commitNextPendingActionDelayed();
        }
    } else if (type == XJMessageScoreSync::kType) {
        XJMessageScoreSync message;
        if (!message.fromJson(document)) {
            logFromPeer(senderId, "XJGameController: malformed score of \"%s\" dropped", senderId.c_str());
            return;
        }
        const auto player = game_->getPlayer(senderId);
        if (!player || player == localPlayer_ || !player->getModel() || player->getModel()->kind == XJPlayerKind::local)
            return;
        if (player != game_->getOpponentPlayer()) {
            logFromPeer(senderId, "XJGameController: score of \"%s\" ignored: not the opponent", senderId.c_str());
            return;
        }
        const bool taken = takeScoreReport(player, message.action, throwsReceived_[senderId], message.action.final);
        if (message.action.final) {
            // A final report refused still ends the sender's match: its last report taken stands.
            if (!taken) showRemoteScore(player, remoteScores_[senderId].finish());
            // The sender has finished even when its counters were refused: the match can still end.
            if (onRemoteFinalScore) onRemoteFinalScore();
        }
    }
}

double XJGameController::matchSeconds() { return matchSecondsAt(monotonicMicros()); }

double XJGameController::matchSecondsAt(std::int64_t micros) {
    // The wall clock, at the pace the match's own timers keep (checks run games faster than it).
    return static_cast<double>(micros) * 1e-6 * dk::Director::getInstance()->getClockScale();
}

bool XJGameController::acceptRemoteAction(const std::shared_ptr<XJPlayer>& player, const XJPlayerAction& action,
                                          double arrival) const {
    const std::string id = player->getId();
    auto refuse = [&id](const char* why) {
        logFromPeer(id, "XJGameController: throw of \"%s\" dropped: %s", id.c_str(), why);
        return false;
    };
    if (player == localPlayer_ || player != game_->getOpponentPlayer()) return refuse("not the opponent");
    // Before play starts a throw waits for it. After time-up a fair peer's last throws, released before
    // its own time-up on a clock a little behind ours, are still on their way for a while.
    const XJMatchState state = getState();
    const bool early = state == XJMatchState::created || state == XJMatchState::intro;
    if (state == XJMatchState::timeUp && !(arrival <= lateThrowsUntil_)) {
        return refuse("it came too long after time-up");
    }
    if (state != XJMatchState::playing && state != XJMatchState::timeUp && !early) {
        return refuse("the match is not being played");
    }
    if (!std::isfinite(action.releaseX) || !std::isfinite(action.releaseY) || !std::isfinite(action.velocityX) ||
        !std::isfinite(action.velocityY)) {
        return refuse("a value is not a number");
    }
    if (std::hypot(action.velocityX, action.velocityY) > kMaxRemoteSpeed) return refuse("too fast");

    const auto& field = game_->getContext()->model.field;
    const int at = field.spawnIndex;
    if (at < 0 || static_cast<std::size_t>(at) >= field.spawnAreas.size() || field.spawnAreas[at].size() < 2) {
        return refuse("the field has no spawn area");
    }
    // Areas are kept in scene points, release points relative to the visible origin.
    auto* director = dk::Director::getInstance();
    const dk::Vec2 p0 = field.spawnAreas[at][0] - director->getVisibleOrigin();
    const dk::Vec2 p1 = field.spawnAreas[at][1] - director->getVisibleOrigin();
    // An area that reaches to the right edge reaches further on a peer whose screen shows more of
    // the design width than ours.
    float wider = 0.0f;
    if (const dk::GLView* view = director->getOpenGLView()) {
        wider = std::max(0.0f, view->getDesignResolutionSize().width - director->getVisibleSize().width);
    }
    const float left = std::min(p0.x, p1.x) - kSpawnTolerance;
    const float right = std::max(p0.x, p1.x) + kSpawnTolerance + wider;
    const float bottom = std::min(p0.y, p1.y) - kSpawnTolerance;
    const float top = std::max(p0.y, p1.y) + kSpawnTolerance;
    if (action.releaseX < left || action.releaseX > right || action.releaseY < bottom || action.releaseY > top) {
        return refuse("released outside the spawn area");
    }
    return true;
}

const char* XJGameController::replayRefusal(const std::shared_ptr<XJPlayer>& player) const {
    if (inBackground_) return "the application is in the background";
    // Once the time-up screen is over the end waits for the balls in flight, never for more.
    if (getState() == XJMatchState::timeUp && !lateReplays_) return "the time-up screen is over";
    const std::string& id = player->getId();
    std::size_t waiting = 0;
    for (const auto& pending : pendingActions_) waiting += pending->senderId == id;
    // This side plays a ball's life in its own frames: on a slow machine its copies of the peer's
    // balls are back in hand later than the peer's own.
    if (player->getBallsInFlight() + static_cast<int>(waiting) >= XJPlayer::kBallCount) {
        return "its six balls are still in flight here";
    }
    if (pendingActions_.size() >= kMaxPendingActions) return "too many throws wait for their replay";
    return nullptr;
}

bool XJGameController::takeScoreReport(const std::shared_ptr<XJPlayer>& player, const XJPlayerAction& action,
                                       int throwsCounted, bool final) {
    const std::string id = player->getId();
    const XJPlayerAction& last = reportedScores_[id];
    const char* why = nullptr;
    if (action.inShots < 0 || action.inShots > action.totalShots) {
        why = "in shots outside 0 .. total shots";
    } else if (action.score < 0) {
        why = "a negative score";
    } else if (static_cast<std::int64_t>(action.score) > static_cast<std::int64_t>(action.inShots) * kMaxBasketPoints) {
        why = "more points than its baskets can bring";
    } else if (action.score < last.score || action.inShots < last.inShots || action.totalShots < last.totalShots) {
        // Compared with the peer's own earlier report, not with our copy: our physics may have
        // counted a basket the peer's did not.
        why = "lower than its last report";
    }
    if (why) {
        logFromPeer(id, "XJGameController: score of \"%s\" ignored (%d, %d of %d): %s", id.c_str(), action.score,
                    action.inShots, action.totalShots, why);
        return false;
    }
    reportedScores_[id] = action;
    XJPlayerAction taken = action;
    if (action.totalShots > throwsCounted) {
        // More shots than the throws that counted here (one came too late, or faster than a hand
        // throws): the report is taken as far as those throws carry it, not thrown away whole.
        taken.totalShots = std::max(0, throwsCounted);
        taken.inShots = std::min(action.inShots, taken.totalShots);
        taken.score = static_cast<int>(
            std::min<std::int64_t>(action.score, static_cast<std::int64_t>(taken.inShots) * kMaxBasketPoints));
        logFromPeer(id, "XJGameController: score of \"%s\" (%d, %d of %d) taken as (%d, %d of %d): %d throws counted",
                    id.c_str(), action.score, action.inShots, action.totalShots, taken.score, taken.inShots,
                    taken.totalShots, throwsCounted);
    }
    // The report counts the shots of the throws made before it, as far as it was taken: those throws'
    // replays add nothing more, wherever their balls are.
    showRemoteScore(player,
                    remoteScores_[id].take({taken.score, taken.inShots, taken.totalShots}, taken.totalShots, final));
    return true;
}

void XJGameController::showRemoteScore(const std::shared_ptr<XJPlayer>& player,
                                       const XJRemoteScore::Counters& counters) {
    XJPlayerAction shown;
    shown.score = counters.score;
    shown.inShots = counters.inShots;
    shown.totalShots = counters.totalShots;
    syncPlayerScore(player, shown);
}

void XJGameController::addRemoteShot(XJPlayer& player, int throwIndex) {
    XJRemoteScore& remote = remoteScores_[player.getId()];
    const auto score = player.getScoreModel();
    if (!score || !remote.addsOnTop(throwIndex)) return;
    score->addTotalShots(1);
    remote.addedShot(throwIndex);
}

void XJGameController::addRemoteBasket(XJPlayer& player, int throwIndex, int points) {
    XJRemoteScore& remote = remoteScores_[player.getId()];
    const auto score = player.getScoreModel();
    // One basket a throw: a ball that drops through the hoop again brings nothing more.
    if (!score || !remote.addsOnTop(throwIndex) || remote.hasBasket(throwIndex)) return;
    const int before = score->getScore();
    score->addBasket(points);
    remote.addedBasket(throwIndex, score->getScore() - before);
}

void XJGameController::syncPlayerScore(const std::shared_ptr<XJPlayer>& player, const XJPlayerAction& action) {
    const auto score = player ? player->getScoreModel() : nullptr;
    if (!score) return;
    score->setScore(action.score);
    score->setTotalShots(action.totalShots);
    score->setInShots(action.inShots);
    updateHudScores();
}

void XJGameController::replayHeldActions() {
    for (; heldActions_ > 0; --heldActions_) commitNextPendingActionDelayed();
}

void XJGameController::commitNextPendingActionDelayed() {
    const std::string key = std::string(kReplayKey) + std::to_string(replayCounter++);
    // The controller's own timer: stopping or destroying the controller removes it.
    scheduled_ = true;
    dk::Director::getInstance()->getScheduler()->schedule([this](float) { commitNextPendingAction(); }, this, 0.0f, 0,
                                                          0.0f, false, key);
}

void XJGameController::commitNextPendingAction() {
    if (pendingActions_.empty()) return;
    const auto data = pendingActions_.front();
    pendingActions_.pop_front();
    const auto player = game_ ? game_->getPlayer(data->senderId) : nullptr;
    if (!player) {
        logFromPeer(data->senderId, "XJGameController: throw of \"%s\" dropped: no such player any more",
                    data->senderId.c_str());
        return;
    }
    player->throwBall(data->action, data->throwIndex);
}
