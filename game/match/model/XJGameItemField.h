#pragma once
#include <memory>
#include <vector>

#include "game/match/model/XJEdgeModel.h"
#include "game/match/model/XJFieldModel.h"
#include "game/match/model/XJForceModel.h"
#include "game/match/model/XJGameItem.h"
#include "game/match/model/XJObstacleModel.h"
#include "game/match/model/XJSensorModel.h"
#include "game/match/model/XJStaticBodyModel.h"

// A field or a challenge, with the world lists its layout file last gave it.
class XJGameItemField : public XJGameItem {
public:
    // The type is 0 for "classic", 1 "street", 2 "jupiter", 3 "storm" (exact text), else 0.
    static std::shared_ptr<XJGameItemField> create(const std::string& key, const std::string& fieldType,
                                                   const std::string& image, bool rewardedVideo);

    XJFieldModel field;
    std::vector<XJEdgeModel> edges;
    std::vector<XJForceModel> forces;
    std::vector<XJSensorModel> sensors;
    std::vector<XJStaticBodyModel> staticBodies;
    std::vector<XJObstacleModel> obstacles;
    std::vector<std::vector<dk::Vec2>> spawnAreas;
};
