#pragma once
// The registry of one match: players, the world's edges, static bodies, sensors, forces and
// obstacles, the clock node and the match model, and the questions several parts of the match ask
// of them. Main thread only.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/base/RefPtr.h"

class XJGameContext;
class XJMatchClock;
class XJObstacle;
class XJPlayer;
class XJWorldEdge;
class XJWorldForce;
class XJWorldSensor;
class XJWorldStaticBody;

// A world element the match cannot be built without is missing (a field layout or peer model
// without the hoop's static body). The match handler reports `what()` and abandons the match.
class XJMissingWorldElement : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class XJGame {
public:
    XJGame();
    ~XJGame();
    XJGame(const XJGame&) = delete;
    XJGame& operator=(const XJGame&) = delete;

    void setContext(std::shared_ptr<XJGameContext> context) { context_ = std::move(context); }
    std::shared_ptr<XJGameContext> getContext() const { return context_; }

    // Every add appends to the list and then files the element under its key; a key already
    // filed now answers the newer element while the list keeps both. Lookups of absent keys
    // answer empty and insert nothing.
    void addPlayer(std::shared_ptr<XJPlayer> player);
    std::shared_ptr<XJPlayer> getPlayer(const std::string& id) const;
    const std::vector<std::shared_ptr<XJPlayer>>& getPlayers() const { return players_; }

    void addEdge(std::shared_ptr<XJWorldEdge> edge);
    std::shared_ptr<XJWorldEdge> getEdge(const std::string& key) const;
    const std::vector<std::shared_ptr<XJWorldEdge>>& getEdges() const { return edges_; }

    void addStaticBody(std::shared_ptr<XJWorldStaticBody> body);
    std::shared_ptr<XJWorldStaticBody> getStaticBody(const std::string& key) const;
    const std::vector<std::shared_ptr<XJWorldStaticBody>>& getStaticBodies() const { return staticBodies_; }
    // The static body filed under `key`, for elements the match is built from (the hoop
    // "SBBasketHoop"): throws XJMissingWorldElement naming the key when there is none.
    std::shared_ptr<XJWorldStaticBody> requireStaticBody(const std::string& key) const;

    void addSensor(std::shared_ptr<XJWorldSensor> sensor);
    std::shared_ptr<XJWorldSensor> getSensor(const std::string& name) const;
    const std::vector<std::shared_ptr<XJWorldSensor>>& getSensors() const { return sensors_; }

    void addForce(std::shared_ptr<XJWorldForce> force);
    std::shared_ptr<XJWorldForce> getForce(const std::string& key) const;
    const std::vector<std::shared_ptr<XJWorldForce>>& getForces() const { return forces_; }

    void addObstacle(dk::RefPtr<XJObstacle> obstacle);
    const std::vector<dk::RefPtr<XJObstacle>>& getObstacles() const { return obstacles_; }

    // Not retained: the head-up display owns the clock node.
    void setNodeTimer(XJMatchClock* timer) { nodeTimer_ = timer; }
    XJMatchClock* getNodeTimer() const { return nodeTimer_; }

    // The last player whose model's kind is 0 (local) / is not 0 (computer or remote); empty if none.
    std::shared_ptr<XJPlayer> getLocalPlayer() const;
    std::shared_ptr<XJPlayer> getOpponentPlayer() const;

    // Field questions, answered from the context's field model (false without a context).
    bool isCleanShot() const;
    bool isWeirdBalls() const;
    bool isLevel() const;
    // The rules behind isWeirdBalls and isLevel, for callers that hold only the field's key.
    static bool isWeirdBallsKey(const std::string& fieldKey) { return fieldKey == "weirdBalls"; }
    static bool isLevelKey(const std::string& fieldKey) { return fieldKey.find("level") != std::string::npos; }

    // Of the first two players, the one with the strictly higher score is flagged the winner; a
    // tie, or fewer than two players, flags no one.
    void markWinner();
    int getBallsInFlight() const;

    // Every player's balls leave the scene; every list and index is emptied and the clock node
    // forgotten. The context stays.
    void clear();

private:
    std::vector<std::shared_ptr<XJPlayer>> players_;
    std::map<std::string, std::shared_ptr<XJPlayer>> playersById_;
    std::vector<std::shared_ptr<XJWorldEdge>> edges_;
    std::map<std::string, std::shared_ptr<XJWorldEdge>> edgesByKey_;
    std::vector<std::shared_ptr<XJWorldStaticBody>> staticBodies_;
    std::map<std::string, std::shared_ptr<XJWorldStaticBody>> staticBodiesByKey_;
    std::vector<std::shared_ptr<XJWorldSensor>> sensors_;
    std::map<std::string, std::shared_ptr<XJWorldSensor>> sensorsByName_;
    std::vector<std::shared_ptr<XJWorldForce>> forces_;
    std::map<std::string, std::shared_ptr<XJWorldForce>> forcesByKey_;
    std::vector<dk::RefPtr<XJObstacle>> obstacles_;
    XJMatchClock* nodeTimer_ = nullptr;
    std::shared_ptr<XJGameContext> context_;
};
