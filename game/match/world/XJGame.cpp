/*
 * Keeps the match's players and world elements in pairs of containers: a vector in insertion order
 * for iteration and a map by key for lookup. Elements go in through the shared file helper and
 * come out through lookUp. The player queries scan the vector in order. clear first removes every
 * player's balls and then drops all the references.
 */
#include "game/match/world/XJGame.h"

#include "game/match/control/XJPlayer.h"
#include "game/match/control/XJScoreModel.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/world/XJGameContext.h"
#include "game/match/world/XJObstacle.h"
#include "game/match/world/XJWorldEdge.h"
#include "game/match/world/XJWorldForce.h"
#include "game/match/world/XJWorldSensor.h"
#include "game/match/world/XJWorldStaticBody.h"

namespace {

// Uses find rather than operator[], so a missed key adds no empty entry.
template <class T>
std::shared_ptr<T> lookUp(const std::map<std::string, std::shared_ptr<T>>& index, const std::string& key) {
    auto it = index.find(key);
    return it == index.end() ? nullptr : it->second;
}

template <class T>
void file(std::vector<std::shared_ptr<T>>& list, std::map<std::string, std::shared_ptr<T>>& index,
          const std::string& key, std::shared_ptr<T> element) {
    // The list takes its copy before the element is moved into the index; pushing after the move
    // would store an empty pointer.
    list.push_back(element);
    index[key] = std::move(element);
}

}  // namespace

XJGame::XJGame() = default;

XJGame::~XJGame() = default;

void XJGame::addPlayer(std::shared_ptr<XJPlayer> player) {
    if (!player) return;
    // The id is read before the player is moved into file.
    const std::string id = player->getId();
    file(players_, playersById_, id, std::move(player));
}

std::shared_ptr<XJPlayer> XJGame::getPlayer(const std::string& id) const { return lookUp(playersById_, id); }

void XJGame::addEdge(std::shared_ptr<XJWorldEdge> edge) {
    if (!edge) return;
    const std::string key = edge->getKey();
    file(edges_, edgesByKey_, key, std::move(edge));
}

std::shared_ptr<XJWorldEdge> XJGame::getEdge(const std::string& key) const { return lookUp(edgesByKey_, key); }

void XJGame::addStaticBody(std::shared_ptr<XJWorldStaticBody> body) {
    if (!body) return;
    const std::string key = body->getKey();
    file(staticBodies_, staticBodiesByKey_, key, std::move(body));
}

std::shared_ptr<XJWorldStaticBody> XJGame::getStaticBody(const std::string& key) const {
    return lookUp(staticBodiesByKey_, key);
}

std::shared_ptr<XJWorldStaticBody> XJGame::requireStaticBody(const std::string& key) const {
    auto body = getStaticBody(key);
    if (!body) throw XJMissingWorldElement("the field has no static body \"" + key + "\"");
    return body;
}

void XJGame::addSensor(std::shared_ptr<XJWorldSensor> sensor) {
    if (!sensor) return;
    const std::string name = sensor->getName();
    file(sensors_, sensorsByName_, name, std::move(sensor));
}

std::shared_ptr<XJWorldSensor> XJGame::getSensor(const std::string& name) const { return lookUp(sensorsByName_, name); }

void XJGame::addForce(std::shared_ptr<XJWorldForce> force) {
    if (!force) return;
    const std::string key = force->getKey();
    file(forces_, forcesByKey_, key, std::move(force));
}

std::shared_ptr<XJWorldForce> XJGame::getForce(const std::string& key) const { return lookUp(forcesByKey_, key); }

void XJGame::addObstacle(dk::RefPtr<XJObstacle> obstacle) {
    // Obstacles have no key, so they are only listed; a null one is dropped.
    if (obstacle) obstacles_.push_back(std::move(obstacle));
}

std::shared_ptr<XJPlayer> XJGame::getLocalPlayer() const {
    std::shared_ptr<XJPlayer> found;
    // The loop runs to the end, so with two local players the later one is returned.
    for (const auto& p : players_) {
        auto model = p->getModel();
        // A player without a model matches neither query.
        if (model && model->kind == XJPlayerKind::local) found = p;
    }
    return found;
}

std::shared_ptr<XJPlayer> XJGame::getOpponentPlayer() const {
    std::shared_ptr<XJPlayer> found;
    for (const auto& p : players_) {
        auto model = p->getModel();
        if (model && model->kind != XJPlayerKind::local) found = p;
    }
    return found;
}

bool XJGame::isCleanShot() const { return context_ && context_->model.field.cleanShot; }

bool XJGame::isWeirdBalls() const { return context_ && isWeirdBallsKey(context_->model.field.key); }

bool XJGame::isLevel() const { return context_ && isLevelKey(context_->model.field.key); }

void XJGame::markWinner() {
    // Only the first two players count; a third player's score is never compared.
    if (players_.size() < 2) return;
    const auto& a = players_[0];
    const auto& b = players_[1];
    const auto sa = a->getScoreModel();
    const auto sb = b->getScoreModel();
    // A player without a score model counts as 0, so a score of 5 against a player with no model
    // flags the first player.
    const int scoreA = sa ? sa->getScore() : 0;
    const int scoreB = sb ? sb->getScore() : 0;
    // Only sets a flag: a flag set by an earlier call is never cleared, and a 12 to 12 tie flags
    // no one.
    if (scoreA > scoreB) {
        a->setWinner(true);
    } else if (scoreB > scoreA) {
        b->setWinner(true);
    }
}

int XJGame::getBallsInFlight() const {
    int total = 0;
    // Sums each player's own count; with no players the result is 0.
    for (const auto& p : players_) total += p->getBallsInFlight();
    return total;
}

void XJGame::clear() {
    // Balls are removed while the players are still held; once the lists below are cleared, no
    // player could be reached.
    for (const auto& p : players_) p->removeBalls();
    players_.clear();
    playersById_.clear();
    edges_.clear();
    edgesByKey_.clear();
    staticBodies_.clear();
    staticBodiesByKey_.clear();
    sensors_.clear();
    sensorsByName_.clear();
    forces_.clear();
    forcesByKey_.clear();
    obstacles_.clear();
    nodeTimer_ = nullptr;
}
