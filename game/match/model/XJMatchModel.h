#pragma once
// The part of a match that the online handshake carries: physics constants, world lists, field.
#include <rapidjson/document.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/match/model/XJBodyModel.h"
#include "game/match/model/XJEdgeModel.h"
#include "game/match/model/XJFieldModel.h"
#include "game/match/model/XJForceModel.h"
#include "game/match/model/XJObstacleModel.h"
#include "game/match/model/XJSensorModel.h"
#include "game/match/model/XJStaticBodyModel.h"

// What kind of match is played.
enum class XJMatchMode : int {
    local = 0,
    online = 1,
    onlineSubstitute = 2,  // online, against a substitute opponent
    computer = 3,  // against the computer
    challenge = 4,
    tutorial = 5,
};

struct XJMatchModel {
    XJMatchMode mode = XJMatchMode::local;  // set by the match handler
    float maxSimulation = 10.0f;
    float timestep = 0.02f;
    float ptm = 113.0f;
    std::map<std::string, std::string> definitions;
    std::vector<std::shared_ptr<XJBodyModel>> bodies;
    std::vector<XJStaticBodyModel> staticBodies;
    std::vector<XJObstacleModel> obstacles;
    std::vector<XJSensorModel> sensors;
    std::vector<XJForceModel> forces;
    std::vector<XJEdgeModel> edges;
    XJFieldModel field;
    bool tutorial = false;

    // False for a malformed document (a required member missing, a wrong type); the model is then
    // unchanged, so a half-read peer model is never used.
    bool fromJson(const rapidjson::Value& obj);
    void toJson(rapidjson::Value& obj, rapidjson::Document::AllocatorType& alloc) const;
};
